#!/usr/bin/env python3
"""The bookkeeping of the end-to-end runs, read from the files the runs write, never from their
console: ctest's resource file of the sessions; each run of a driver, with the emulator's faults
it saw; the rule that runs an entry once more in a fresh session; what failed, told again in a
few lines; and the figures that tools/e2e-figures measures.

  runner.py plan POOL [WINE=N...] [cpus=SLOTS]
      writes POOL/resources.json, ctest's resource file: N sessions of each WINE (default 1) and a
      budget of SLOTS (default ten a processor this process may run on); the words in the variable
      TAPWELL_SESSIONS, of the same form, override them. Prints the plan as `sessions` does
  runner.py ids POOL WINE       the ids of WINE's sessions in POOL/resources.json, one a line
  runner.py sessions POOL       the sessions and the budget, in a few words
  runner.py count POOL          how many sessions there are, of every Wine
  runner.py run --pool POOL --session FOLDER --script WINE_SESSION --options FILE [--entry NAME]
                [--rerun-on-emulator-faults] [--trace CHANNEL] -- EXE ARGS...
      runs the driver EXE in the session FOLDER (WINE_SESSION run FOLDER [--trace CHANNEL] EXE
      ARGS), its files in POOL/results/NAME (default: the session's name), and adds a line to
      POOL/runs.log; with --rerun-on-emulator-faults, a run that tells of the emulator's faults
      (rerun_due) runs once more after the session is started afresh with the options of FILE,
      one a line, after a line that says so. Exits with the status of the run that stands
  runner.py faults POOL         the emulator's faults in all the runs of POOL/results
  runner.py used POOL           the sessions that the runs of POOL/runs.log ran in, in a few words
  runner.py summary PRESET JUNIT [RESULTS...]
      what failed in the ctest run whose results JUNIT holds (ctest --output-junit), or ran again,
      in a few lines each: for an entry with runs in a RESULTS folder, each run's failed tests
      with their messages and its faults of the emulator; for one whose GoogleTest results lie
      there (RESULTS/ENTRY.json, or a file holding the test the entry's name ends with), its
      failed tests; for any other, that it left no results, and the end of its output. Prints
      nothing where nothing failed; exits 1 where JUNIT cannot be read
  runner.py sample POOL OUT
      every quarter of a second, appends to OUT the processor time that the processes of each
      prefix of POOL took since the last look: the time, the prefix and the seconds, a line each
  runner.py figures RUNS PROCESSOR
      the figures SECONDS and CPU of each entry that the runs.log lines of RUNS ran, from the
      samples of PROCESSOR, as cmake/e2e.cmake's add_e2e_suite lines

A run's files, RUN = POOL/results/NAME/run-N (N = 2 for the run again):
  RUN.json         the run: entry, session, arguments, began, ended, status (null while it runs,
                   and where it was killed), and in a run that was run again, "again": the faults
                   that made it so
  RUN.gtest.json   GoogleTest's results (--gtest_output=json), written as the driver ends
  RUN.events       the driver's own lines (tests/e2e/main.cpp), as they happen: "TIME started
                   TEST", "TIME ended TEST passed|failed|skipped", "TIME stopped TEST WHY"
  RUN.faults       Wine's lines on the run's standard error that say the emulator faulted in a
                   thread of Wine, each after the TIME it came
TIME is seconds since the epoch; Wine's clock is the machine's.
"""

import argparse
import collections
import heapq
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

WINES = ["wine64", "wine32", "wine10"]
# qemu-user faulted in a thread of the emulated Wine: the one fault that the reruns weigh.
FAULT = ":err:seh:segv_handler Got unexpected trap"
FAULTED = 'the emulator faulted in a thread of Wine %d times ("Got unexpected trap")'
# How much of a failure the summary tells: the rest is in the entry's output.
MESSAGE_LINES = 15
FAILURES_TOLD = 5
OUTPUT_LINES = 10


class Trouble(Exception):
    """Something the runner was asked to read or do that it cannot: said, and exit status 2."""


# ---------------------------------------------------------------- the resource file

def resources_file(pool):
    return Path(pool) / "resources.json"


def resources(pool):
    path = resources_file(pool)
    try:
        local = json.loads(path.read_text())["local"][0]
    except FileNotFoundError:
        raise Trouble("no %s: sessions.sh %s plan writes it" % (path, pool))
    except (OSError, ValueError, KeyError, IndexError, TypeError) as error:
        raise Trouble("%s is no resource file of the sessions: %s" % (path, error))
    if not isinstance(local, dict):
        raise Trouble("%s is no resource file of the sessions: its local resources are no object" % path)
    return local


def plan(pool, words):
    counts = {"wine64": 1, "wine32": 1, "wine10": 1, "cpus": 10 * len(os.sched_getaffinity(0))}
    for word in words + os.environ.get("TAPWELL_SESSIONS", "").split():
        match = re.fullmatch(r"(wine64|wine32|wine10|cpus)=([0-9]+)", word)
        if not match:
            raise Trouble("plan: %s is not WINE=N or cpus=SLOTS" % word)
        counts[match.group(1)] = int(match.group(2))
    local = {wine: [{"id": str(n)} for n in range(1, counts[wine] + 1)] for wine in WINES}
    local["cpus"] = [{"id": "0", "slots": counts["cpus"]}]
    path = resources_file(pool)
    path.parent.mkdir(parents=True, exist_ok=True)
    written = path.with_name(path.name + ".new")
    # One resource type a line, for the reader.
    types = ",\n".join("  %s: %s" % (json.dumps(name), json.dumps(value)) for name, value in local.items())
    written.write_text('{"version": {"major": 1, "minor": 0}, "local": [{\n%s\n}]}\n' % types)
    written.replace(path)
    return describe(pool)


def ids(pool, wine):
    return [session["id"] for session in resources(pool).get(wine, [])]


def describe(pool):
    counts = ["%d %s" % (len(ids(pool, wine)), wine) for wine in WINES if ids(pool, wine)]
    try:
        budget = resources(pool)["cpus"][0]["slots"]
    except (KeyError, IndexError, TypeError):
        raise Trouble("%s gives no budget of the processor (cpus)" % resources_file(pool))
    return "%s sessions, a budget of %d cpu slots" % (", ".join(counts), budget)


# ---------------------------------------------------------------- a run, and the rule of the reruns

def read_json(path):
    """A JSON file's value, or None where it is missing or cut short."""
    try:
        return json.loads(Path(path).read_text(errors="replace"))
    except (OSError, ValueError):
        return None


def timed_lines(path):
    """The lines of an events or faults file as (time, rest); a line cut short is left out."""
    try:
        text = Path(path).read_text(errors="replace")
    except OSError:
        return None
    lines = []
    for line in text.splitlines():
        when, _, rest = line.partition(" ")
        try:
            lines.append((float(when), rest))
        except ValueError:
            continue
    return lines


def events_of(run):
    """The driver's events in order, as (time, kind, test, rest)."""
    events = []
    for when, line in timed_lines(run + ".events") or []:
        kind, _, line = line.partition(" ")
        test, _, rest = line.partition(" ")
        if kind in ("started", "ended", "stopped") and test:
            events.append((when, kind, test, rest))
    return events


def faults_of(run):
    """The times of the run's faults of the emulator."""
    return [when for when, line in timed_lines(run + ".faults") or [] if FAULT in line]


def evidence(events, faults):
    """How many of the emulator's faults tell of a test's failure: those that came while a test
    that failed ran; those after a failed test, until a test that passed has ended, so those of
    the test after it too (a program that hung in Wine's sound code is ended as its test fails,
    and its threads fault as they go while the next test runs); and those of a test that never
    ended, the run having been cut short. A young program's exit faults now and then in a test
    that passes, which tells nothing of another test's failure. A skipped test neither passes
    nor fails. The events keep the driver's order; a fault timed as an event came first, as a
    fault is timed once it has been read."""
    timeline = heapq.merge([(when, "fault", None) for when in sorted(faults)],
                           [(when, kind, rest) for when, kind, _, rest in events], key=lambda item: item[0])
    counted = within = 0
    running = after = False
    for _, kind, rest in timeline:
        if kind == "started":
            running, within = True, 0
        elif kind == "fault":
            if after:
                counted += 1
            elif running:
                within += 1
        elif kind == "ended":
            running = False
            if rest == "failed":
                counted, within, after = counted + within, 0, True
            elif rest == "passed":
                after = False
    return counted + (within if running else 0)


def rerun_due(record, events, faults):
    """The faults that run an entry again, or 0: a run that failed with faults that tell of a
    failure (evidence); any other failure stands."""
    if record.get("status") == 0:
        return 0
    return evidence(events, faults)


def again_line(record):
    return ("run again in a fresh session: the first run failed (exit status %s) and %s while a test "
            "failed or as its programs were ended" % (record["status"], FAULTED % record["again"]))


def write_json(path, value):
    written = Path(str(path) + ".new")
    written.write_text(json.dumps(value, indent=2) + "\n")
    written.replace(path)


def relay(stream, out, faults):
    """Passes the run's standard error on as it comes, and keeps its fault lines, timed."""
    pending = b""
    marker = FAULT.encode()
    while True:
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            break
        now = b"%.6f " % time.time()
        out.write(chunk)
        out.flush()
        *lines, pending = (pending + chunk).split(b"\n")
        for line in lines:
            if marker in line:
                faults.write(now + line.rstrip(b"\r") + b"\n")
        faults.flush()
    if marker in pending:
        faults.write(b"%.6f " % time.time() + pending.rstrip(b"\r") + b"\n")


# A process that outlived the run and still holds its standard error (none should) is not
# waited for longer than this once the run has ended.
STRAGGLER_SECONDS = 10


def exit_status(returncode):
    return 128 - returncode if returncode < 0 else returncode


class Run:
    def __init__(self, options):
        self.options = options
        self.folder = Path(options.session).resolve()
        self.entry = options.entry or self.folder.name
        self.results = Path(options.pool).resolve() / "results" / self.entry
        if not options.driver:
            raise Trouble("run: no driver to run")

    def script(self, *arguments, **how):
        return subprocess.run([self.options.script, *map(str, arguments)], **how)

    def once(self, number):
        run = str(self.results / ("run-%d" % number))
        windows = self.script("path", self.results, stdout=subprocess.PIPE, check=True).stdout.decode().strip()
        name = Path(run).name
        exe, *arguments = self.options.driver
        trace = ["--trace", self.options.trace] if self.options.trace else []
        record = {"entry": self.entry, "session": self.folder.name, "arguments": trace + self.options.driver,
                  "began": time.time(), "ended": None, "status": None}
        write_json(run + ".json", record)
        environment = dict(os.environ, TAPWELL_TEST_EVENTS="%s\\%s.events" % (windows, name))
        command = [self.options.script, "run", str(self.folder), *trace, exe,
                   "--gtest_output=json:%s\\%s.gtest.json" % (windows, name), *arguments]
        with open(run + ".faults", "wb") as faults:
            process = subprocess.Popen(command, stderr=subprocess.PIPE, env=environment)
            relaying = threading.Thread(target=relay, args=(process.stderr, sys.stderr.buffer, faults), daemon=True)
            relaying.start()
            record["status"] = exit_status(process.wait())
            relaying.join(STRAGGLER_SECONDS)
        record["ended"] = time.time()
        write_json(run + ".json", record)
        with open(Path(self.options.pool) / "runs.log", "a") as log:
            log.write(json.dumps({key: record[key] for key in
                                  ("began", "ended", "session", "entry", "status", "arguments")}) + "\n")
        return run, record

    def __call__(self):
        shutil.rmtree(self.results, ignore_errors=True)
        self.results.mkdir(parents=True)
        run, record = self.once(1)
        if not self.options.rerun_on_emulator_faults:
            return record["status"]
        faults = rerun_due(record, events_of(run), faults_of(run))
        if not faults:
            return record["status"]
        record["again"] = faults
        write_json(run + ".json", record)
        print("== " + again_line(record), flush=True)
        self.script("stop", self.folder, stdout=subprocess.DEVNULL)
        options = Path(self.options.options).read_text().split("\n")
        if self.script("start", self.folder, *[line for line in options if line], stdout=subprocess.DEVNULL).returncode:
            return record["status"]
        return self.once(2)[1]["status"]


def runs_of(folder):
    """The runs of one entry's results folder, in order, as (RUN, its record)."""
    runs = []
    for path in Path(folder).glob("run-*.json"):
        match = re.fullmatch(r"run-([0-9]+)\.json", path.name)
        record = read_json(path) if match else None
        if isinstance(record, dict):
            runs.append((int(match.group(1)), str(path)[:-len(".json")], record))
    return [(run, record) for _, run, record in sorted(runs)]


def all_faults(pool):
    return sum(len(faults_of(run)) for folder in (Path(pool) / "results").glob("*")
               for run, _ in runs_of(folder))


def runs_logged(path):
    runs = []
    try:
        lines = Path(path).read_text().splitlines()
    except FileNotFoundError:
        return runs
    for line in lines:
        try:
            run = json.loads(line)
        except ValueError:
            continue
        if isinstance(run, dict):
            runs.append(run)
    return runs


def used(pool):
    sessions = {run.get("session", "") for run in runs_logged(Path(pool) / "runs.log")}
    counts = collections.Counter(session.split("-")[0] for session in sessions if session)
    words = ["%d %s" % (counts[wine], wine) for wine in WINES if counts[wine]]
    return (", ".join(words) or "no") + " sessions"


# ---------------------------------------------------------------- what failed, told again

def gtest_tests(results):
    """Each test that GoogleTest's JSON results ran, as (full name, failure messages)."""
    tests = []
    for suite in (results or {}).get("testsuites", []):
        for test in suite.get("testsuite", []):
            if test.get("status") != "RUN":
                continue
            failures = [failure.get("failure", "") for failure in test.get("failures", [])]
            tests.append(("%s.%s" % (suite.get("name"), test.get("name")), failures))
    return tests


def told_failures(name, failures):
    lines = ["[  FAILED  ] " + name]
    for message in failures[:FAILURES_TOLD]:
        text = [line.rstrip() for line in message.splitlines() if line.strip()]
        lines += ["   " + line for line in text[:MESSAGE_LINES]]
        if len(text) > MESSAGE_LINES:
            lines.append("   ... %d more lines" % (len(text) - MESSAGE_LINES))
    if len(failures) > FAILURES_TOLD:
        lines.append("   ... and %d more failures of this test" % (len(failures) - FAILURES_TOLD))
    return lines


def told_run(run, record):
    """A run of an end-to-end entry in a few lines: its failed tests, where its driver's results
    are missing what its events say, and its faults of the emulator."""
    lines = []
    results = read_json(run + ".gtest.json")
    events = events_of(run)
    status = record.get("status")
    if status is None:
        lines.append("   the run never ended: it was stopped from outside (ctest's time limit?)")
    for name, failures in gtest_tests(results):
        if failures:
            lines += told_failures(name, failures)
    if results is None:
        ended, stopped, running = {}, {}, None
        for _, kind, test, rest in events:
            if kind == "started":
                running = test
            elif kind == "ended":
                ended[test], running = rest, None
            elif kind == "stopped":
                stopped[test] = rest
        lines += ["[  FAILED  ] %s (the driver wrote no results: no message)" % test
                  for test, outcome in ended.items() if outcome == "failed"]
        lines += ["[ TIMEOUT  ] %s %s" % (test, why) for test, why in stopped.items()]
        if running and running not in stopped:
            lines.append("   %s never ended: the driver ended in it" % running)
        if status != 0:
            lines.append("   the driver wrote no results (%s.gtest.json)" % Path(run).name)
    if not lines and status:
        lines.append("   no test failed, and the run ended with exit status %d" % status)
    faults = len(faults_of(run))
    if faults:
        lines.append("   and " + FAULTED % faults)
    if record.get("again"):
        lines.append("   " + again_line(record))
    return lines


def junit_entries(path):
    """ctest's entries in the order it ran them: name, status (run, fail, notrun), why it was not
    run, and its output."""
    root = ElementTree.parse(path).getroot()
    entries = []
    for case in root.iter("testcase"):
        skipped = case.find("skipped")
        entries.append((case.get("name", ""), case.get("status", ""),
                        skipped.get("message", "") if skipped is not None else "",
                        case.findtext("system-out") or ""))
    return entries


def output_end(output):
    lines = [line.rstrip() for line in output.splitlines() if line.strip()]
    return ["   | " + line for line in lines[-OUTPUT_LINES:]]


def summary(preset, junit, folders):
    """The lines that tell what failed, or None where ctest's results cannot be read."""
    try:
        entries = junit_entries(junit)
    except (OSError, ElementTree.ParseError):
        return None
    names = {name for name, _, _, _ in entries}
    recorded, by_entry, by_test = {}, {}, {}
    for folder in map(Path, folders):
        for path in sorted(folder.glob("*")):
            if path.is_dir():
                recorded[path.name] = runs_of(path)
            elif path.suffix == ".json" and path.stem in names:
                by_entry[path.stem] = gtest_tests(read_json(path))
            elif path.suffix == ".json":
                # Where a test ran more than once, a run that failed tells.
                for test in gtest_tests(read_json(path)):
                    if not by_test.get(test[0], (None, None))[1]:
                        by_test[test[0]] = test
    out = []
    for name, status, why, output in entries:
        runs = recorded.get(name) or []
        again = any(record.get("again") for _, record in runs)
        if status == "run" and not again:
            continue
        lines = []
        if status == "notrun":
            lines.append("   not run: " + why)
        elif runs:
            for number, (run, record) in enumerate(runs):
                if number:
                    lines.append("   the second run " + ("passed" if record.get("status") == 0 else "failed:"))
                lines += told_run(run, record)
            if status != "run" and all(record.get("status") == 0 for _, record in runs):
                lines.append("   its runs passed; the end of its output:")
                lines += output_end(output)
        else:
            tests = by_entry.get(name)
            if tests is None:
                tests = [test for test_name, test in by_test.items() if name.endswith("." + test_name)]
            failed = [test for test in tests if test[1]]
            for test_name, failures in failed:
                lines += told_failures(test_name, failures)
            if not failed:
                lines.append("   it left no results of its own%s; the end of its output:" %
                             (" that tell of a failure" if tests else ""))
                lines += output_end(output)
        if not out:
            out.append("== %s: what failed" % preset)
        out.append("-- " + name)
        out += lines
    return out


# ---------------------------------------------------------------- tools/e2e-figures

def sample(pool, out_path):
    """Never returns: tools/e2e-figures ends it."""
    pool = str(Path(pool).resolve()).encode()
    tick = os.sysconf("SC_CLK_TCK")
    seen = {}
    with open(out_path, "a") as out:
        while True:
            taken = collections.Counter()
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    key = (entry, fields[19])
                    if key not in seen:
                        prefix = None
                        with open("/proc/%s/environ" % entry, "rb") as environ:
                            for variable in environ.read().split(b"\0"):
                                if variable.startswith(b"WINEPREFIX=" + pool):
                                    prefix = variable[len(b"WINEPREFIX="):].decode()
                        seen[key] = [prefix, 0]
                    prefix, before = seen[key]
                    ticks = int(fields[11]) + int(fields[12])
                    seen[key][1] = ticks
                    if prefix and ticks > before:
                        taken[prefix] += ticks - before
                except (OSError, IndexError, ValueError):
                    continue
            now = time.time()
            for prefix, ticks in taken.items():
                out.write("%.2f %s %.2f\n" % (now, prefix, ticks / tick))
            out.flush()
            time.sleep(0.25)


def figures(runs_path, processor_path):
    taken = collections.defaultdict(list)
    for line in Path(processor_path).read_text().splitlines():
        when, prefix, seconds = line.split()
        taken[prefix.rstrip("/").split("/")[-2]].append((float(when), float(seconds)))
    columns = {wine: column for column, wine in enumerate(WINES)}
    measured = collections.defaultdict(lambda: [None, None, None])
    for run in runs_logged(runs_path):
        began, ended, session = run["began"], run["ended"], run["session"]
        if ended is None or "." not in run["entry"]:
            continue
        cpu = sum(seconds for when, seconds in taken[session] if began < when <= ended + 0.5)
        measured[run["entry"].split(".", 1)[1]][columns[session.split("-")[0]]] = (
            round(ended - began), round(10 * cpu / (ended - began)))
    lines = ["#                                  wine64 wine32 wine10"]
    for suite, figures in measured.items():
        seconds = " ".join("%3d" % figure[0] if figure else "  -" for figure in figures)
        cpu = " ".join("%2d" % figure[1] if figure else " -" for figure in figures)
        lines.append("add_e2e_suite(%-14s SECONDS %s  CPU %s)" % (suite, seconds, cpu))
    return lines


# ---------------------------------------------------------------- the commands

def arguments_parser():
    parser = argparse.ArgumentParser(prog="runner.py", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    command = commands.add_parser("plan")
    command.add_argument("pool")
    command.add_argument("words", nargs="*")
    command = commands.add_parser("ids")
    command.add_argument("pool")
    command.add_argument("wine", choices=WINES)
    for name in ("sessions", "count", "faults", "used"):
        commands.add_parser(name).add_argument("pool")
    command = commands.add_parser("run")
    command.add_argument("--pool", required=True)
    command.add_argument("--session", required=True)
    command.add_argument("--script", required=True)
    command.add_argument("--options", required=True)
    command.add_argument("--entry")
    command.add_argument("--rerun-on-emulator-faults", action="store_true")
    command.add_argument("--trace")
    command.add_argument("driver", nargs="*", metavar="EXE ARGS")
    command = commands.add_parser("summary")
    command.add_argument("preset")
    command.add_argument("junit")
    command.add_argument("results", nargs="*")
    command = commands.add_parser("sample")
    command.add_argument("pool")
    command.add_argument("out")
    command = commands.add_parser("figures")
    command.add_argument("runs")
    command.add_argument("processor")
    return parser


def main(argv):
    options = arguments_parser().parse_args(argv)
    if options.command == "plan":
        print(plan(options.pool, options.words))
    elif options.command == "ids":
        for session in ids(options.pool, options.wine):
            print(session)
    elif options.command == "sessions":
        print(describe(options.pool))
    elif options.command == "count":
        print(sum(len(ids(options.pool, wine)) for wine in WINES))
    elif options.command == "run":
        return Run(options)()
    elif options.command == "faults":
        print(all_faults(options.pool))
    elif options.command == "used":
        print(used(options.pool))
    elif options.command == "summary":
        lines = summary(options.preset, options.junit, options.results)
        if lines is None:
            print("== %s: what failed\n-- ctest left no results to read in %s" % (options.preset, options.junit))
            return 1
        if lines:
            print("\n".join(lines))
    elif options.command == "sample":
        sample(options.pool, options.out)
    elif options.command == "figures":
        print("\n".join(figures(options.runs, options.processor)))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Trouble as trouble:
        print("runner.py: %s" % trouble, file=sys.stderr)
        sys.exit(2)
    except subprocess.CalledProcessError as failed:
        print("runner.py: %s failed (exit status %d)" % (" ".join(failed.cmd), failed.returncode), file=sys.stderr)
        sys.exit(2)
