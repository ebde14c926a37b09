#!/usr/bin/env python3
"""Prints the benchmark's one table and writes it as CSV.

Usage: table.py ROOT OUT.csv [--win32 NOTE]

Reads the figures that tapwell-bench wrote for each build (ROOT/build/bench-win64.csv and, when
it exists, ROOT/build/bench-win32.csv), adds the sizes of the 32-bit deliverables and what the
machine is, prints the table with each build's figures beside the other's, and writes every row
to OUT.csv. NOTE says what ran the 32-bit build, or why it did not run.
"""

import csv
import datetime
import glob
import os
import platform
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "static"))
import check_pe  # noqa: E402  (the PE reader of the static checks)

BUILDS = ["win64", "win32"]
FIELDS = ["section", "row", "build", "unit", "median", "p95", "samples", "floor", "floor_is", "ratio",
          "note"]

# What each section measured, printed under its heading.
SECTIONS = {
    "Start": "5 runs of a fresh program; the floor is the reaction floor, a bare window with a watcher",
    "Reaction": "the first press of each of the 5 runs, then 30 presses at High with 100 units, "
                "wandering over the 50 ms polling period; the sound floor also plays the click sound",
    "Sound file": "F5 to the first unit of the program started in a folder without button.mp3, beside "
                  "the same with it: 5 runs and 30 later presses each, in the same run",
    "Pace": "10 cycles each; the floor is the design: interval + 10 ms + 8 ms a unit",
    "Typing": "CPU over each of 8 s at High with 100 units, memory after them, beside the typing floor: the same text and waits, "
              "with nothing else",
    "Idle": "30 s in Ready, beside the floors, all started together",
    "Peer": "xdotool types the same texts into the same target, 8 ms between keys, 10 lines each; "
            "a key is Enter to Enter over the keys sent",
    "Size": "the 32-bit deliverables; the parts of tapwell.exe against the whole file",
    "Machine": "",
}


def number(text):
    return float(text) if text not in ("", None) else None


def read_runs(root):
    rows = []
    for build in BUILDS:
        path = os.path.join(root, "build", "bench-%s.csv" % build)
        if os.path.exists(path):
            with open(path, newline="", encoding="utf-8") as handle:
                rows += list(csv.DictReader(handle))
    for row in rows:
        median, floor = number(row["median"]), number(row["floor"])
        row["ratio"] = "%.3f" % (median / floor) if median is not None and floor else ""
    return rows


# ---------------------------------------------------------------- sizes

def pe_sections(data):
    """(name, virtual size, raw size) of each section; long names come from the string table."""
    pe_offset = struct.unpack_from("<I", data, 0x3C)[0]
    coff = pe_offset + 4
    _, count, _, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
    strings_at = symbols_at + 18 * symbol_count
    sections = []
    for i in range(count):
        at = coff + 20 + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii")
        if name.startswith("/") and symbols_at:
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("ascii")
        vsize, _, raw_size = struct.unpack_from("<III", data, at + 8)
        sections.append((name, vsize, raw_size))
    symbols = (len(data) - symbols_at) if symbols_at else 0
    return sections, symbols


def object_sections(path):
    """(name, size) of each section of a COFF object file."""
    with open(path, "rb") as handle:
        data = handle.read()
    _, count, _, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, 0)
    strings_at = symbols_at + 18 * symbol_count
    sections = []
    for i in range(count):
        at = 20 + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii")
        if name.startswith("/"):
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("ascii")
        sections.append((name, struct.unpack_from("<I", data, at + 16)[0]))
    return sections


def own_sizes(build_dir, target):
    """Bytes of code, data and unwind tables that the program's own objects bring."""
    objects = glob.glob(os.path.join(build_dir, "CMakeFiles", target + ".dir", "**", "*.obj"), recursive=True)
    objects += glob.glob(os.path.join(build_dir, "CMakeFiles", "engine.dir", "**", "*.obj"), recursive=True)
    sizes = {"code": 0, "data": 0, "unwind": 0}
    for path in objects:
        for name, size in object_sections(path):
            base = name.split("$")[0]
            if base == ".text":
                sizes["code"] += size
            elif base in (".data", ".rdata"):
                sizes["data"] += size
            elif base == ".eh_frame":
                sizes["unwind"] += size
    return sizes


def resource_bytes(path):
    with open(path, "rb") as handle:
        image = check_pe.PEImage(handle.read())
    rva, _ = image.data_dir(check_pe.DIR_RESOURCE)
    return sum(len(resource.data) for resource in check_pe.walk_resources(image.read, rva))


def size_rows(root):
    build_dir = os.path.join(root, "build", "win32")
    rows = []

    def add(label, value, floor, floor_is, note=""):
        rows.append({"section": "Size", "row": label, "build": "win32", "unit": "KiB",
                     "median": "%.1f" % (value / 1024), "p95": "", "samples": "1",
                     "floor": "%.1f" % (floor / 1024), "floor_is": floor_is,
                     "ratio": "%.3f" % (value / floor), "note": note})

    for program in ("tapwell", "tapwell-msg"):
        path = os.path.join(build_dir, program + ".exe")
        if not os.path.exists(path):
            rows.append({"section": "Size", "row": program + ".exe, whole file", "build": "win32",
                         "note": "not built"})
            continue
        add(program + ".exe, whole file", os.path.getsize(path), resource_bytes(path), "its resources")

    path = os.path.join(build_dir, "tapwell.exe")
    if not os.path.exists(path):
        return rows
    with open(path, "rb") as handle:
        data = handle.read()
    sections, symbols = pe_sections(data)
    # A stripped file has no string table, so its long section names are cut to eight characters.
    vsize = {name[:8]: size for name, size, _ in sections}
    own = own_sizes(build_dir, "tapwell")
    resources = resource_bytes(path)
    parts = [
        ("resources", resources, "icon, two bitmaps, MP3 clip"),
        ("resource directory", vsize.get(".rsrc", 0) - resources, ""),
        ("program code", own["code"], "the program's own objects"),
        ("runtime code", vsize.get(".text", 0) - own["code"], "MinGW start-up, libgcc, C runtime glue"),
        ("program data", own["data"], "the program's own objects"),
        ("runtime data", vsize.get(".data", 0) + vsize.get(".rdata", 0) + vsize.get(".CRT", 0) +
         vsize.get(".tls", 0) - own["data"], ""),
        ("unwind tables", vsize.get(".eh_fram", 0), "%d bytes from the program's objects" % own["unwind"]),
        ("import tables", vsize.get(".idata", 0), "five system DLLs"),
        ("relocations", vsize.get(".reloc", 0), ""),
        ("debug sections and symbols", sum(raw for name, _, raw in sections if name.startswith(".debug")) + symbols,
         "none: the file is stripped" if not symbols else "the file is not stripped"),
    ]
    for label, value, note in parts:
        add("  " + label, value, len(data), "the whole file", note)
    add("  headers and alignment", len(data) - sum(value for _, value, _ in parts), len(data), "the whole file")
    return rows


# ---------------------------------------------------------------- the machine

def command_output(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=30).stdout.strip()
    except OSError:
        return ""


def cores():
    """The cores the bench ran on: all of the machine's, or those that taskset left it."""
    usable, total = len(os.sched_getaffinity(0)), os.cpu_count()
    return "%d" % total if usable == total else "%d of %d" % (usable, total)


def machine_rows(win32_note):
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
        ("date", datetime.datetime.now().strftime("%Y-%m-%d %H:%M")),
    ]
    return [{"section": "Machine", "row": label, "build": "", "note": value} for label, value in facts]


# ---------------------------------------------------------------- printing

def cell(value, width, digits=1):
    return ("%.*f" % (digits, value) if value is not None else "-").rjust(width)


def print_table(rows, win32_ran, win32_note):
    figures = {}
    order = []
    for row in rows:
        key = (row["section"], row["row"])
        if key not in figures:
            figures[key] = {}
            order.append(key)
        figures[key][row.get("build") or "win64"] = row

    group = "  median     p95   floor  ratio"
    print("%-50s %-5s %-31s  %-31s" % ("", "", "64-bit build, wine64".center(31),
                                       "32-bit deliverable, qemu-i386".center(31)))
    print("%-50s %-5s %s  %s  %6s  %s" % ("", "unit", group, group, "32/64", "floor is"))
    section = None
    for key in order:
        if key[0] != section:
            section = key[0]
            print("\n%s%s" % (section, (": " + SECTIONS[section]) if SECTIONS.get(section) else ""))
        by_build = figures[key]
        any_row = next(iter(by_build.values()))
        if section == "Machine":
            print("  %-48s %s" % (key[1], any_row["note"]))
            continue
        digits = 3 if any_row.get("unit") in ("s/min", "ms") and section in ("Idle", "Typing") else 1
        cells = []
        for build in BUILDS:
            row = by_build.get(build)
            if row is None:
                cells.append("%31s" % ("-" if build == "win64" or win32_ran else "not run"))
                continue
            cells.append("%s %s %s %s" % (cell(number(row["median"]), 8, digits), cell(number(row["p95"]), 7, digits),
                                          cell(number(row["floor"]), 7, digits),
                                          cell(number(row["ratio"]), 6, 3 if section == "Size" else 2)))
        ratio = "-"
        if "win64" in by_build and "win32" in by_build:
            m64, m32 = number(by_build["win64"]["median"]), number(by_build["win32"]["median"])
            if m64 and m32 is not None:
                ratio = "%.2f" % (m32 / m64)
        print("  %-48s %-5s %s  %s  %6s  %s" % (key[1], any_row.get("unit", ""), cells[0], cells[1], ratio,
                                               any_row.get("floor_is", "")))
        notes = {build: row["note"] for build, row in by_build.items() if row.get("note")}
        if len(set(notes.values())) == 1 and len(notes) == len(by_build):
            notes = {"": next(iter(notes.values()))}
        notes = ["%s: %s" % (build, note) if build else note for build, note in sorted(notes.items())]
        for note in notes:
            print("  %-48s   (%s)" % ("", note))
    if not win32_ran:
        print("\n32-bit deliverable: %s" % win32_note)


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, out = sys.argv[1], sys.argv[2]
    win32_note = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--win32" else "not set up"
    rows = read_runs(root)
    win32_ran = any(row["build"] == "win32" for row in rows)
    rows += size_rows(root) + machine_rows(win32_note)
    sections = list(SECTIONS)
    rows.sort(key=lambda row: sections.index(row["section"]) if row["section"] in sections else len(sections))
    print_table(rows, win32_ran, win32_note)
    with open(out, "w", newline="", encoding="utf-8") as handle:
        writer = csv.DictWriter(handle, FIELDS, extrasaction="ignore")
        writer.writeheader()
        for row in rows:
            writer.writerow({field: row.get(field, "") for field in FIELDS})
    print("\nThe same as CSV: %s" % os.path.relpath(out, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
