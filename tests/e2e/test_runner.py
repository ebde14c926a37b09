"""tests/e2e/runner.py on made-up runs: which of the emulator's faults tell of a failure and so run
an entry again, a run and its rerun through a stand-in for wine-session.sh, what the summary
tells, and the resource file. Run by ctest in the host preset (host.runner)."""

import io
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import threading
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import runner  # noqa: E402

FAULT_LINE = "0124:err:seh:segv_handler Got unexpected trap 14"


def write_run(folder, name, steps, status=1, gtest=None, again=None):
    """Writes the files of a made-up run, RUN = folder/name, and returns RUN. Each step comes a
    tenth of a second after the one before: "run T", "ok T", "failed T", "skipped T", "timeout T"
    (the watchdog stopped T), or "fault"."""
    run = str(Path(folder) / name)
    events, faults = [], []
    for number, step in enumerate(steps):
        when = "%.6f" % (1700000000 + number / 10)
        word, _, test = step.partition(" ")
        if word == "fault":
            faults.append("%s %s" % (when, FAULT_LINE))
        elif word == "run":
            events.append("%s started %s" % (when, test))
        elif word == "timeout":
            events.append("%s stopped %s ran past 180 s" % (when, test))
        else:
            events.append("%s ended %s %s" % (when, test, {"ok": "passed"}.get(word, word)))
    Path(run + ".events").write_text("".join(line + "\n" for line in events))
    Path(run + ".faults").write_text("".join(line + "\n" for line in faults))
    record = {"entry": Path(folder).name, "session": "wine32-1", "arguments": [], "began": 1700000000,
              "ended": None if status is None else 1700000100, "status": status}
    if again:
        record["again"] = again
    Path(run + ".json").write_text(json.dumps(record))
    if gtest is not None:
        Path(run + ".gtest.json").write_text(json.dumps(gtest_results(gtest)))
    return run


def gtest_results(tests):
    """GoogleTest's JSON results of tests given as {"Suite.Name": [failure messages]}."""
    suites = {}
    for name, failures in tests.items():
        suite, test = name.split(".", 1)
        entry = {"name": test, "status": "RUN", "result": "COMPLETED", "classname": suite}
        if failures:
            entry["failures"] = [{"failure": failure, "type": ""} for failure in failures]
        suites.setdefault(suite, []).append(entry)
    return {"testsuites": [{"name": suite, "testsuite": tests} for suite, tests in suites.items()]}


# What the rule must make of each run: its steps, its exit status, the faults that tell of a
# failure, and whether the run is run again.
EVIDENCE = [
    ("a passing test's faults tell nothing", ["run A", "fault", "fault", "ok A"], 1, 0, False),
    ("faults while a test failed", ["run A", "fault", "fault", "failed A"], 1, 2, True),
    ("a fault after a failed test, before the next began", ["run A", "failed A", "fault", "run B", "ok B"], 1, 1,
     True),
    ("faults in the test after a failed one, which passed",
     ["run A", "failed A", "run B", "fault", "fault", "ok B"], 1, 2, True),
    ("once a test has passed after the failed one, faults tell nothing again",
     ["run A", "failed A", "run B", "ok B", "fault", "run C", "fault", "ok C", "fault"], 1, 0, False),
    ("a test that never ended, the run cut short", ["run A", "ok A", "run B", "fault", "fault", "fault"], 1, 3,
     True),
    ("a test the watchdog stopped never ended", ["run A", "fault", "timeout A", "fault"], 3, 2, True),
    ("faults before the first test", ["fault", "run A", "failed A"], 1, 0, False),
    ("faults of a passing test before a failed one count not",
     ["run A", "fault", "ok A", "run B", "fault", "failed B"], 1, 1, True),
    ("two failed tests, and the faults after each",
     ["run A", "fault", "failed A", "fault", "run B", "fault", "failed B", "fault"], 1, 4, True),
    ("a skipped test does not end what a failed one began",
     ["run A", "failed A", "run B", "fault", "skipped B", "fault", "run C", "fault", "ok C", "fault"], 1, 3, True),
    ("a skipped test's faults, with no failure before it", ["run A", "fault", "skipped A", "run B", "ok B"], 1, 0,
     False),
    ("a run that passed is never run again", ["run A", "fault", "ok A", "run B", "fault", "failed B"], 0, 1, False),
    ("a failed run without faults is not run again", ["run A", "failed A", "run B", "ok B"], 1, 0, False),
    ("no events: the driver never ran a test", ["fault", "fault"], 1, 0, False),
    ("faults after the last test, which passed", ["run A", "ok A", "fault", "fault"], 1, 0, False),
    ("faults after the last test, which failed", ["run A", "failed A", "fault", "fault"], 1, 2, True),
]


class Evidence(unittest.TestCase):
    def test_each_made_up_run(self):
        with tempfile.TemporaryDirectory() as folder:
            for number, (what, steps, status, counted, again) in enumerate(EVIDENCE):
                with self.subTest(what):
                    run = write_run(folder, "run-%d" % number, steps, status)
                    events, faults = runner.events_of(run), runner.faults_of(run)
                    self.assertEqual(runner.evidence(events, faults), counted)
                    record = json.loads(Path(run + ".json").read_text())
                    self.assertEqual(runner.rerun_due(record, events, faults) > 0, again)

    def test_a_fault_timed_as_an_event_came_before_it(self):
        events = [(1.0, "started", "A", ""), (2.0, "ended", "A", "failed"), (3.0, "started", "B", ""),
                  (4.0, "ended", "B", "passed")]
        self.assertEqual(runner.evidence(events, [4.0]), 1)
        self.assertEqual(runner.evidence(events, [4.000001]), 0)
        self.assertEqual(runner.evidence(events, [1.0]), 0)

    def test_lines_cut_short_and_other_lines_are_left_out(self):
        with tempfile.TemporaryDirectory() as folder:
            run = str(Path(folder) / "run-1")
            Path(run + ".events").write_text("1.0 started A\n2.0 ended A failed\n3.0 start")
            Path(run + ".faults").write_text("1.5 %s\n1.6 0124:err:seh:other\n1.7 %s" % (FAULT_LINE, FAULT_LINE[:20]))
            self.assertEqual(runner.events_of(run), [(1.0, "started", "A", ""), (2.0, "ended", "A", "failed")])
            self.assertEqual(runner.faults_of(run), [1.5])

    def test_missing_files_are_no_evidence(self):
        with tempfile.TemporaryDirectory() as folder:
            run = str(Path(folder) / "run-1")
            self.assertEqual(runner.evidence(runner.events_of(run), runner.faults_of(run)), 0)


class Relay(unittest.TestCase):
    def test_passes_everything_on_and_keeps_the_fault_lines_timed(self):
        written = [b"Wine says 0124:err:seh:segv_handler Got unex", b"pected trap 14\nplain line\n0130:err:seh:",
                   b"segv_handler Got unexpected trap 14\r\nlast ", FAULT_LINE.encode()]
        reading, writing = os.pipe()

        def feed():
            for chunk in written:
                os.write(writing, chunk)
            os.close(writing)

        feeder = threading.Thread(target=feed)
        feeder.start()
        out, faults = io.BytesIO(), io.BytesIO()
        with os.fdopen(reading, "rb") as stream:
            runner.relay(stream, out, faults)
        feeder.join()
        self.assertEqual(out.getvalue(), b"".join(written))
        lines = faults.getvalue().decode().splitlines()
        self.assertEqual([line.split(" ", 1)[1] for line in lines],
                         ["Wine says 0124:err:seh:segv_handler Got unexpected trap 14",
                          "0130:err:seh:segv_handler Got unexpected trap 14", "last " + FAULT_LINE])
        self.assertTrue(all(float(line.split(" ", 1)[0]) > 1700000000 for line in lines))


# A stand-in for wine-session.sh: "path DIR" names DIR as it is; "start" and "stop" are written to
# FOLDER/calls; "run FOLDER EXE --gtest_output=json:RESULTS ARGS..." plays the next run of
# FOLDER/plays.json, a list of {"steps": [...], "status": N, "gtest": {...} or null}: each
# event into the file TAPWELL_TEST_EVENTS names, each fault onto its standard error.
STAND_IN = textwrap.dedent('''\
    #!PYTHON
    import json, os, sys, time
    action, folder = sys.argv[1], sys.argv[2]
    if action == "path":
        sys.stdout.write(folder)
        sys.exit(0)
    if action in ("start", "stop"):
        with open(os.path.join(folder, "calls"), "a") as calls:
            calls.write(" ".join(sys.argv[1:2] + sys.argv[3:]) + "\\n")
        sys.exit(0)
    played = len(os.listdir(os.path.join(folder, "played")))
    open(os.path.join(folder, "played", str(played)), "w").close()
    play = json.load(open(os.path.join(folder, "plays.json")))[played]
    output = [argument for argument in sys.argv if argument.startswith("--gtest_output=json:")][0]
    results = output[len("--gtest_output=json:"):].replace("\\\\", "/")
    events = open(os.environ["TAPWELL_TEST_EVENTS"].replace("\\\\", "/"), "a")
    print("the driver runs", " ".join(sys.argv[3:]), flush=True)
    for step in play["steps"]:
        word, _, test = step.partition(" ")
        if word == "fault":
            sys.stderr.write(FAULT + "\\n")
            sys.stderr.flush()
        else:
            kind = {"run": "started"}.get(word, "ended")
            outcome = {"run": "", "ok": " passed"}.get(word, " " + word)
            events.write("%.6f %s %s%s\\n" % (time.time(), kind, test, outcome))
            events.flush()
        time.sleep(0.03)
    if play.get("gtest") is not None:
        open(results, "w").write(json.dumps(play["gtest"]))
    sys.exit(play["status"])
''').replace("PYTHON", sys.executable).replace("FAULT", repr(FAULT_LINE))


class RunAndRerun(unittest.TestCase):
    def play(self, plays, rerun=True, entry="e2e32.ExitPopup"):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        top = Path(self.folder.name)
        self.pool = top / "pool"
        session = self.pool / "wine32-1"
        (session / "played").mkdir(parents=True)
        (session / "plays.json").write_text(json.dumps(
            [dict(play, gtest=gtest_results(play["gtest"]) if play.get("gtest") is not None else None)
             for play in plays]))
        script = top / "wine-session.sh"
        script.write_text(STAND_IN)
        script.chmod(0o755)
        options = self.pool / "wine32.options"
        options.write_text("--wine\n/opt/wine64\n--programs\n/build/win32\n")
        command = [sys.executable, str(HERE / "runner.py"), "run", "--pool", str(self.pool), "--session",
                   str(session), "--script", str(script), "--options", str(options), "--entry", entry,
                   "--trace", "gdi"] + (["--rerun-on-emulator-faults"] if rerun else []) + \
            ["--", "tapwell-e2e.exe", "--gtest_filter=ExitPopup.*"]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        calls = session / "calls"
        self.calls = calls.read_text().splitlines() if calls.exists() else []
        self.runs = [json.loads(line) for line in (self.pool / "runs.log").read_text().splitlines()]
        self.results = self.pool / "results" / entry
        return done

    FAILED_WITH_FAULTS = {"steps": ["run ExitPopup.A", "ok ExitPopup.A", "run ExitPopup.B", "fault", "fault",
                                    "fault", "failed ExitPopup.B"], "status": 1,
                          "gtest": {"ExitPopup.A": [], "ExitPopup.B": ["exit_popup_test.cpp:12\nThe popup stayed"]}}
    PASSED = {"steps": ["run ExitPopup.A", "ok ExitPopup.A", "run ExitPopup.B", "ok ExitPopup.B"], "status": 0,
              "gtest": {"ExitPopup.A": [], "ExitPopup.B": []}}

    def test_a_run_that_failed_with_faults_runs_again_in_a_fresh_session(self):
        done = self.play([self.FAILED_WITH_FAULTS, self.PASSED])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("== run again in a fresh session: the first run failed (exit status 1) and the emulator "
                      "faulted in a thread of Wine 3 times (\"Got unexpected trap\")", done.stdout)
        self.assertEqual(done.stdout.count("the driver runs --trace gdi tapwell-e2e.exe --gtest_output=json:"), 2)
        self.assertEqual(done.stderr.count(FAULT_LINE), 3)
        self.assertEqual(self.calls, ["stop", "start --wine /opt/wine64 --programs /build/win32"])
        self.assertEqual([run["status"] for run in self.runs], [1, 0])
        self.assertEqual(self.runs[0]["arguments"], ["--trace", "gdi", "tapwell-e2e.exe", "--gtest_filter=ExitPopup.*"])
        first = json.loads((self.results / "run-1.json").read_text())
        self.assertEqual(first["again"], 3)
        self.assertEqual(runner.all_faults(self.pool), 3)
        self.assertEqual(runner.used(self.pool), "1 wine32 sessions")

    def test_the_second_run_stands(self):
        done = self.play([self.FAILED_WITH_FAULTS, dict(self.FAILED_WITH_FAULTS, status=5)])
        self.assertEqual(done.returncode, 5)
        self.assertEqual(len(self.calls), 2)
        self.assertEqual(runner.all_faults(self.pool), 6)

    def test_a_run_that_failed_without_faults_is_not_run_again(self):
        done = self.play([dict(self.FAILED_WITH_FAULTS, steps=["run ExitPopup.B", "failed ExitPopup.B"]),
                          self.PASSED])
        self.assertEqual(done.returncode, 1)
        self.assertNotIn("run again", done.stdout)
        self.assertEqual(self.calls, [])
        self.assertEqual(len(self.runs), 1)

    def test_faults_of_passing_tests_run_nothing_again(self):
        done = self.play([dict(self.FAILED_WITH_FAULTS, steps=["run ExitPopup.A", "fault", "ok ExitPopup.A",
                                                              "run ExitPopup.B", "failed ExitPopup.B"]),
                          self.PASSED])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(self.calls, [])

    def test_only_an_entry_that_asks_is_run_again(self):
        done = self.play([self.FAILED_WITH_FAULTS, self.PASSED], rerun=False)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(self.calls, [])

    def test_the_summary_tells_an_entry_run_again_that_then_passed(self):
        self.play([self.FAILED_WITH_FAULTS, self.PASSED])
        junit = Path(self.folder.name) / "results.xml"
        junit.write_text('<testsuite><testcase name="e2e32.ExitPopup" status="run"><system-out>long output'
                         '</system-out></testcase></testsuite>')
        self.assertEqual(runner.summary("win64", junit, [self.pool / "results"]), [
            "== win64: what failed",
            "-- e2e32.ExitPopup",
            "[  FAILED  ] ExitPopup.B",
            "   exit_popup_test.cpp:12",
            "   The popup stayed",
            "   and the emulator faulted in a thread of Wine 3 times (\"Got unexpected trap\")",
            "   run again in a fresh session: the first run failed (exit status 1) and the emulator faulted in a "
            "thread of Wine 3 times (\"Got unexpected trap\") while a test failed or as its programs were ended",
            "   the second run passed"])


class Summary(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.top = Path(self.folder.name)

    def junit(self, cases):
        """ctest's JUnit results of (name, status, output[, why it was not run])."""
        body = ""
        for name, status, output, *why in cases:
            skipped = '<skipped message="%s"/>' % why[0] if why else ""
            failure = '<failure message=""/>' if status == "fail" else ""
            body += '<testcase name="%s" status="%s">%s%s<system-out>%s</system-out></testcase>' % (
                name, status, failure, skipped, output)
        path = self.top / "results.xml"
        path.write_text("<testsuite>%s</testsuite>" % body)
        return path

    def test_nothing_failed_nothing_told(self):
        junit = self.junit([("host.Engine.Starts", "run", ""), ("static.pe_i386", "run", "")])
        self.assertEqual(runner.summary("win32", junit, []), [])

    def test_no_results_to_read(self):
        self.assertIsNone(runner.summary("host", self.top / "missing.xml", []))
        (self.top / "cut.xml").write_text("<testsuite><testcase")
        self.assertIsNone(runner.summary("host", self.top / "cut.xml", []))

    def test_host_entries_from_googletests_results_and_the_rest_by_their_output(self):
        results = self.top / "results"
        results.mkdir()
        (results / "engine_tests_7.json").write_text(json.dumps(gtest_results(
            {"Engine.Pauses": ["engine_test.cpp:40\nExpected equality of these values:\n  paused\n    Which is: false"
                               "\n  true"]})))
        (results / "engine_tests_8.json").write_text(json.dumps(gtest_results({"Engine.Starts": []})))
        (results / "host.engine_under_asan_ubsan.json").write_text(json.dumps(gtest_results(
            {"Engine.Starts": [], "Engine.Pauses": ["engine_test.cpp:40\nunder the sanitizers"]})))
        long_message = "\n".join("line %d" % n for n in range(1, 31))
        (results / "click_matching_tests.json").write_text(json.dumps(gtest_results(
            {"ClickMatching.Finds": [long_message] * 7})))
        output = "\n".join("output line %d" % n for n in range(1, 21)) + "\nFAILED (failures=1)\n\n"
        junit = self.junit([
            ("host.Engine.Starts", "run", ""),
            ("host.Engine.Pauses", "fail", "console text"),
            ("host.engine_under_asan_ubsan", "fail", ""),
            ("host.ClickMatching.Finds", "fail", ""),
            ("host.static_checker_selftest", "fail", output),
            ("host.Engine.Crashes", "fail", "Segmentation fault"),
            ("host.runner", "notrun", "Unable to find executable: python3", "Unable to find executable"),
        ])
        told = runner.summary("host", junit, [results])
        self.assertEqual(told[:11], [
            "== host: what failed",
            "-- host.Engine.Pauses",
            "[  FAILED  ] Engine.Pauses",
            "   engine_test.cpp:40",
            "   Expected equality of these values:",
            "     paused",
            "       Which is: false",
            "     true",
            "-- host.engine_under_asan_ubsan",
            "[  FAILED  ] Engine.Pauses",
            "   engine_test.cpp:40"])
        finds = told.index("-- host.ClickMatching.Finds")
        self.assertEqual(told[finds + 17], "   ... 15 more lines")
        self.assertEqual(told[told.index("-- host.static_checker_selftest") - 1],
                         "   ... and 2 more failures of this test")
        selftest = told.index("-- host.static_checker_selftest")
        self.assertEqual(told[selftest + 1:selftest + 13],
                         ["   it left no results of its own; the end of its output:"] +
                         ["   | output line %d" % n for n in range(12, 21)] + ["   | FAILED (failures=1)",
                                                                                 "-- host.Engine.Crashes"])
        self.assertEqual(told[-3:], ["   | Segmentation fault", "-- host.runner", "   not run: Unable to find executable"])
        self.assertNotIn("-- host.Engine.Starts", told)

    def test_a_test_run_more_than_once_is_told_by_its_failed_run(self):
        results = self.top / "results"
        results.mkdir()
        (results / "a_tests.json").write_text(json.dumps(gtest_results({"Log.Reads": ["log_test.cpp:3\nbroken"]})))
        (results / "z_tests.json").write_text(json.dumps(gtest_results({"Log.Reads": []})))
        junit = self.junit([("host.Log.Reads", "fail", "")])
        self.assertEqual(runner.summary("host", junit, [results]),
                         ["== host: what failed", "-- host.Log.Reads", "[  FAILED  ] Log.Reads", "   log_test.cpp:3",
                          "   broken"])

    def test_end_to_end_entries_from_their_runs(self):
        results = self.top / "results"
        crashed = results / "e2e64.Closing"
        crashed.mkdir(parents=True)
        write_run(crashed, "run-1", ["run Closing.A", "ok Closing.A", "run Closing.B", "failed Closing.B",
                                     "run Closing.C"], status=3)
        timed_out = results / "e2e10.TipsPanel"
        timed_out.mkdir()
        write_run(timed_out, "run-1", ["run TipsPanel.A", "timeout TipsPanel.A"], status=3)
        killed = results / "e2e32.SoakSending"
        killed.mkdir()
        write_run(killed, "run-1", ["run SoakSending.A", "fault"], status=None)
        both_failed = results / "e2e32.Recorder"
        both_failed.mkdir()
        write_run(both_failed, "run-1", ["run Recorder.A", "fault", "failed Recorder.A"], status=1,
                  gtest={"Recorder.A": ["recorder_test.cpp:9\nfirst"]}, again=1)
        write_run(both_failed, "run-2", ["run Recorder.A", "failed Recorder.A"], status=1,
                  gtest={"Recorder.A": ["recorder_test.cpp:9\nsecond"]})
        no_test_failed = results / "e2e64.StartUp"
        no_test_failed.mkdir()
        write_run(no_test_failed, "run-1", [], status=1, gtest={})
        listed = results / "e2e.suites"
        listed.mkdir()
        write_run(listed, "run-1", [], status=0, gtest={})
        passed = results / "e2e64.Sending"
        passed.mkdir()
        write_run(passed, "run-1", ["run Sending.A", "fault", "ok Sending.A"], status=0, gtest={"Sending.A": []})
        junit = self.junit([("e2e64.Sending", "run", ""), ("e2e64.Closing", "fail", ""),
                            ("e2e10.TipsPanel", "fail", ""), ("e2e32.SoakSending", "fail", ""),
                            ("e2e32.Recorder", "fail", ""), ("e2e64.StartUp", "fail", ""),
                            ("e2e.suites", "fail", "suite Extra of the driver has no ctest entry")])
        self.assertEqual(runner.summary("win64", junit, [results]), [
            "== win64: what failed",
            "-- e2e64.Closing",
            "[  FAILED  ] Closing.B (the driver wrote no results: no message)",
            "   Closing.C never ended: the driver ended in it",
            "   the driver wrote no results (run-1.gtest.json)",
            "-- e2e10.TipsPanel",
            "[ TIMEOUT  ] TipsPanel.A ran past 180 s",
            "   the driver wrote no results (run-1.gtest.json)",
            "-- e2e32.SoakSending",
            "   the run never ended: it was stopped from outside (ctest's time limit?)",
            "   SoakSending.A never ended: the driver ended in it",
            "   the driver wrote no results (run-1.gtest.json)",
            "   and the emulator faulted in a thread of Wine 1 times (\"Got unexpected trap\")",
            "-- e2e32.Recorder",
            "[  FAILED  ] Recorder.A",
            "   recorder_test.cpp:9",
            "   first",
            "   and the emulator faulted in a thread of Wine 1 times (\"Got unexpected trap\")",
            "   run again in a fresh session: the first run failed (exit status 1) and the emulator faulted in a "
            "thread of Wine 1 times (\"Got unexpected trap\") while a test failed or as its programs were ended",
            "   the second run failed:",
            "[  FAILED  ] Recorder.A",
            "   recorder_test.cpp:9",
            "   second",
            "-- e2e64.StartUp",
            "   no test failed, and the run ended with exit status 1",
            "-- e2e.suites",
            "   its runs passed; the end of its output:",
            "   | suite Extra of the driver has no ctest entry"])
        self.assertEqual(runner.all_faults(self.top), 3)


class Resources(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.pool = Path(self.folder.name) / "pool"
        self.environment = dict(os.environ)
        os.environ.pop("TAPWELL_SESSIONS", None)
        self.addCleanup(lambda: (os.environ.clear(), os.environ.update(self.environment)))

    def test_a_plan_is_what_ctest_reads(self):
        self.assertEqual(runner.plan(self.pool, ["wine64=3", "wine32=2", "wine10=0", "cpus=25"]),
                         "3 wine64, 2 wine32 sessions, a budget of 25 cpu slots")
        self.assertEqual(json.loads((self.pool / "resources.json").read_text()), {
            "version": {"major": 1, "minor": 0},
            "local": [{"wine64": [{"id": "1"}, {"id": "2"}, {"id": "3"}], "wine32": [{"id": "1"}, {"id": "2"}],
                       "wine10": [], "cpus": [{"id": "0", "slots": 25}]}]})
        self.assertEqual(runner.ids(self.pool, "wine32"), ["1", "2"])
        self.assertEqual(runner.ids(self.pool, "wine10"), [])

    def test_the_defaults_and_the_variable_that_overrides_the_words(self):
        os.environ["TAPWELL_SESSIONS"] = "wine32=4 cpus=7"
        self.assertEqual(runner.plan(self.pool, ["wine32=2"]), "1 wine64, 4 wine32, 1 wine10 sessions, a budget of 7 "
                                                               "cpu slots")
        del os.environ["TAPWELL_SESSIONS"]
        processors = len(os.sched_getaffinity(0))
        self.assertEqual(runner.plan(self.pool, []), "1 wine64, 1 wine32, 1 wine10 sessions, a budget of %d cpu "
                                                     "slots" % (10 * processors))

    def test_what_is_no_plan(self):
        for word in ("wine64", "wine11=2", "cpus=many", "wine32=-1"):
            with self.subTest(word), self.assertRaises(runner.Trouble):
                runner.plan(self.pool, [word])
        with self.assertRaises(runner.Trouble):
            runner.ids(self.pool / "elsewhere", "wine64")
        self.pool.mkdir()
        (self.pool / "resources.json").write_text('{"local": "none"}')
        with self.assertRaises(runner.Trouble):
            runner.ids(self.pool, "wine64")


class Figures(unittest.TestCase):
    def test_each_entry_its_seconds_and_its_share_of_a_processor(self):
        with tempfile.TemporaryDirectory() as folder:
            runs, processor = Path(folder) / "runs.log", Path(folder) / "processor.txt"
            runs.write_text("100.0 110.0 wine64-1 0 an old line\n" + "".join(json.dumps(run) + "\n" for run in [
                {"began": 100.0, "ended": 120.0, "session": "wine64-1", "entry": "e2e64.Sending", "status": 0},
                {"began": 130.0, "ended": 140.0, "session": "wine32-1", "entry": "e2e32.Sending", "status": 0},
                {"began": 150.0, "ended": None, "session": "wine10-1", "entry": "e2e10.Sending", "status": None}]))
            processor.write_text("105.00 /pool/wine64-1/wineprefix 6.00\n119.00 /pool/wine64-1/wineprefix/ 6.00\n"
                                 "135.00 /pool/wine32-1/wineprefix 2.50\n125.00 /pool/wine64-1/wineprefix 9.00\n")
            self.assertEqual(runner.figures(runs, processor), [
                "#                                  wine64 wine32 wine10",
                "add_e2e_suite(Sending        SECONDS  20  10   -  CPU  6  2  -)"])


if __name__ == "__main__":
    unittest.main()
