"""What the machine of a benchmark run is, as rows of the benchmark's table: its cores and
memory, the load at the end, the system, each Wine and the date.
"""

import datetime
import os
import platform
import subprocess


def command_output(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=30).stdout.strip()
    except OSError:
        return ""


def cores():
    """The cores the bench ran on: all of the machine's, or those that taskset left it."""
    usable, total = len(os.sched_getaffinity(0)), os.cpu_count()
    return "%d" % total if usable == total else "%d of %d" % (usable, total)


def machine_rows(win32_note, wine10_note):
    model = ""
    with open("/proc/cpuinfo") as handle:
        for line in handle:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    memory = ""
    with open("/proc/meminfo") as handle:
        for line in handle:
            if line.startswith("MemTotal"):
                memory = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
    facts = [
        ("cores", "%s (%s), %s of memory" % (cores(), model, memory)),
        ("load average at the end", "%.2f %.2f %.2f (1, 5, 15 min)" % os.getloadavg()),
        ("system", "%s, kernel %s" % (command_output(["sh", "-c", ". /etc/os-release; echo $PRETTY_NAME"]),
                                      platform.release())),
        ("Wine", "%s, package %s" % (command_output(["/usr/lib/wine/wine64", "--version"]),
                                     command_output(["dpkg-query", "-W", "-f=${Version}", "wine64"]))),
        ("32-bit Wine", win32_note),
        ("Wine 10", wine10_note),
        ("date", datetime.datetime.now().strftime("%Y-%m-%d %H:%M")),
    ]
    return [{"section": "Machine", "row": label, "build": "", "note": value} for label, value in facts]
