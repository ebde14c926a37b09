#!/usr/bin/env python3
"""Prints the benchmark's one table and writes it as CSV, and as Markdown if asked.

Usage: table.py ROOT OUT.csv [--win32 NOTE] [--wine10 NOTE] [--markdown OUT.md]

Reads the figures that tapwell-bench wrote for each run (ROOT/build/bench-win64.csv and, when
they exist, ROOT/build/bench-win32.csv and ROOT/build/bench-wine10.csv, the 64-bit build under
Wine 10), adds the sizes of the 32-bit deliverables and what the machine is, prints the table with
each run's figures beside the others', and writes every row to OUT.csv. Each NOTE says what ran
that run, or why it did not run. OUT.md gets the headline ratios, the whole table in the README's
columns and the machine: docs/benchmark.md and the README show one run's.
"""

import csv
import os
import sys

from machine import machine_rows
from sizes import size_rows

BUILDS = ["win64", "win32", "wine10"]
# Each run's heading, and the name of its ratio to the 64-bit build under Wine 8.
HEADINGS = {"win64": "64-bit build, wine64", "win32": "32-bit deliverable, qemu-i386",
            "wine10": "64-bit build, Wine 10"}
AGAINST_64 = {"win32": "32/64", "wine10": "10/8"}
FIELDS = ["section", "row", "build", "unit", "median", "p95", "samples", "floor", "floor_is", "ratio",
          "note"]

# What each section measured, printed under its heading.
SECTIONS = {
    "Start": "5 runs of a fresh program; the floor is the reaction floor, a bare window with a watcher",
    "Reaction": "the first press of each of the 5 runs, then 30 presses at High with 100 units, "
                "wandering over the 50 ms polling period; the sound floor also plays a click before it types "
                "(the older program's order), the clicking floor asks a thread of its own for the program's click "
                "as it starts typing; a click is heard at its first sample in the session's sink, which is "
                "recorded throughout",
    "Held": "20 presses on SpeedList, each closed again with Escape, while the bench asks the window again and "
            "again whether its thread is free (WM_NULL); the longest wait for an answer in the 2.5 s from each press, "
            "beside the same presses on the speedlist floor: a window with one drop-down list and no click",
    "Sound file": "F5 to the first unit of the program started in a folder without button.mp3, beside "
                  "the reaction floor, and with it beside without: 5 runs and 30 later presses each, in the same run",
    "Pace": "10 cycles each; the floor is the design: interval + 10 ms + 8 ms a unit",
    "Typing": "CPU over each of 8 s at High with 100 units, memory after them, beside the typing floor: the same "
              "click sound, then the same text and waits, with nothing else",
    "Cost per click": "100 presses on SpeedList in one process, the recorder in it timing each click's MCI "
                      "strings, and 100 clicks of a bare program sending the same strings from a thread of its "
                      "own, by turns, each every 800 ms; memory, threads and descriptors read 800 ms after a click",
    "Idle": "30 s in Ready, beside the floors, all started together; then 30 s in Paused after a start, "
            "beside the clicks floor after a click of its own",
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
        # A growth below zero (memory given back) has no ratio worth reading to one above it.
        row["ratio"] = "%.3f" % (median / floor) if median is not None and median >= 0 and floor else ""
    return rows


# ---------------------------------------------------------------- printing

def by_figure(rows):
    """The figures in their order, each with its row for each build that has one."""
    figures = {}
    for row in rows:
        figures.setdefault((row["section"], row["row"]), {})[row.get("build") or "win64"] = row
    return figures


def digits_of(section, unit):
    if unit == "count":
        return 0
    return 3 if unit in ("s/min", "ms") and section in ("Idle", "Typing") else 1


def ratio_digits(section):
    return 3 if section == "Size" else 2


def ratio_to_64(by_build, build):
    """A run's median over the 64-bit build's under Wine 8; none where the run had no sound device
    and Wine 8's had one, since a failed open and a played click are not the same work."""
    if "win64" in by_build and build in by_build:
        if "no sound device" in by_build[build].get("note", "") and \
                "no sound device" not in by_build["win64"].get("note", ""):
            return None
        m64, other = number(by_build["win64"]["median"]), number(by_build[build]["median"])
        if m64 and other is not None:
            return "%.2f" % (other / m64)
    return None


def notes_of(by_build):
    """One note when every build says the same, else each build's own."""
    notes = {build: row["note"] for build, row in by_build.items() if row.get("note")}
    if len(set(notes.values())) == 1 and len(notes) == len(by_build):
        return [next(iter(notes.values()))]
    return ["%s: %s" % (build, note) for build, note in sorted(notes.items())]


def cell(value, width, digits=1):
    return ("%.*f" % (digits, value) if value is not None else "-").rjust(width)


def print_table(rows, missing):
    """missing: for each run that did not run, why."""
    group = "  median     p95   floor  ratio"
    heads = ["%-31s" % HEADINGS[build].center(31) + ("        " if build in AGAINST_64 else "")
             for build in BUILDS]
    print("%-50s %-5s %s" % ("", "", "  ".join(heads)))
    print("%-50s %-5s %s  %s" % ("", "unit", "  ".join(
        group + ("  %6s" % AGAINST_64[build] if build in AGAINST_64 else "") for build in BUILDS), "floor is"))
    section = None
    for key, by_build in by_figure(rows).items():
        if key[0] != section:
            section = key[0]
            print("\n%s%s" % (section, (": " + SECTIONS[section]) if SECTIONS.get(section) else ""))
        any_row = next(iter(by_build.values()))
        if section == "Machine":
            print("  %-48s %s" % (key[1], any_row["note"]))
            continue
        digits = digits_of(section, any_row.get("unit"))
        cells = []
        for build in BUILDS:
            row = by_build.get(build)
            if row is None:
                cells.append("%31s" % ("not run" if build in missing else "-"))
            else:
                cells.append("%s %s %s %s" % (cell(number(row["median"]), 8, digits),
                                              cell(number(row["p95"]), 7, digits),
                                              cell(number(row["floor"]), 7, digits),
                                              cell(number(row["ratio"]), 6, ratio_digits(section))))
            if build in AGAINST_64:
                cells[-1] += "  %6s" % (ratio_to_64(by_build, build) or "-")
        print("  %-48s %-5s %s  %s" % (key[1], any_row.get("unit", ""), "  ".join(cells),
                                      any_row.get("floor_is", "")))
        for note in notes_of(by_build):
            print("  %-48s   (%s)" % ("", note))
    for build, why in missing.items():
        print("\n%s: %s" % (HEADINGS[build], why))


# ---------------------------------------------------------------- Markdown

# The few figures that the README shows, with the words it shows them in.
HEADLINES = [
    ("Start", "process created to window shown", "process created to window shown"),
    ("Reaction", "F5 to Running, first press", "F5 to \"Running\" shown, first press"),
    ("Reaction", "F5 to Running, later presses", "F5 to \"Running\" shown, later presses"),
    ("Reaction", "F5 to first unit, first press", "F5 to the first unit typed, first press"),
    ("Reaction", "F5 to first unit, later presses", "F5 to the first unit typed, later presses"),
    ("Reaction", "F5 to first unit, later presses (clicking floor)", "F5 to the first unit typed"),
    ("Reaction", "clicking floor: F5 to first unit, later presses", "the clicking floor's first unit"),
    ("Reaction", "F5 to click heard, first press", "F5 to the click's first sample in the sink, first press"),
    ("Reaction", "F5 to click heard, later presses", "F5 to the click's first sample in the sink"),
    ("Held", "longest wait for the window, first click", "the window's thread held by the first click"),
    ("Held", "longest wait for the window, later clicks", "the window's thread held by a click"),
    ("Reaction", "F4 to Paused, later presses", "F4 to \"Paused\" shown"),
    ("Pace", "Enter to Enter, 100 units, High", "Enter to Enter, lines of 100 units at High"),
    ("Typing", "CPU per typed unit at High, 100 units", "CPU for each unit typed"),
    ("Cost per click", "private bytes per click, clicks 11-100", "memory each click leaves"),
    ("Cost per click", "a click's MCI strings, clicks 91-100", "the click's MCI strings, after 90 clicks"),
    ("Idle", "CPU in Ready, vs polling loops", "CPU in Ready"),
    ("Idle", "CPU in Paused after a start", "CPU in Paused, after a start and its click"),
    ("Size", "tapwell.exe, whole file", "tapwell.exe, the whole file"),
]


def figure_text(value, digits):
    return "%.*f" % (digits, value) if value is not None else ""


def markdown_row(cells):
    return "| " + " | ".join(cells) + " |"


def ratio_and_median(row, section):
    median = number(row["median"]) if row else None
    if median is None:
        return ""
    ratio = number(row["ratio"])
    return "%s (%s %s)" % ("-" if ratio is None else figure_text(ratio, ratio_digits(section)),
                           figure_text(median, digits_of(section, row["unit"])), row["unit"])


def headline_table(figures):
    lines = ["| | | measured against | 64-bit: ratio (median) | 32-bit: ratio (median) "
             "| 64-bit, Wine 10: ratio (median) | Wine 10 / Wine 8 |", "|---|---|---|--:|--:|--:|--:|"]
    for section, label, words in HEADLINES:
        by_build = figures.get((section, label))
        if not by_build:
            continue
        cells = [ratio_and_median(by_build.get(build), section) for build in BUILDS]
        cells.append(ratio_to_64(by_build, "wine10") or "")
        lines.append(markdown_row(["**%s**" % section, words, next(iter(by_build.values()))["floor_is"]] + cells))
    return lines


# The same columns as the printed table, less Wine 10's p95; a note follows its row's label in
# brackets.
def full_table(figures):
    lines = ["| | unit | 64-bit median | p95 | floor | ratio | 32-bit median | p95 | floor | ratio | 32/64 "
             "| Wine 10 median | floor | ratio | 10/8 | floor |",
             "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|"]
    section = None
    for (row_section, label), by_build in figures.items():
        if row_section == "Machine":
            continue
        if row_section != section:
            section = row_section
            lines.append("| **%s** |%s" % (section, " |" * 15))
        any_row = next(iter(by_build.values()))
        digits = digits_of(section, any_row.get("unit"))
        notes = notes_of(by_build)
        words = ("&nbsp;&nbsp;" + label[2:] if label.startswith("  ") else label) + (
            " (%s)" % "; ".join(notes) if notes else "")
        cells = [words, any_row.get("unit", "")]
        for build in BUILDS:
            row = by_build.get(build, {})
            fields = ("median", "floor") if build == "wine10" else ("median", "p95", "floor")
            cells += [figure_text(number(row.get(field)), digits) for field in fields]
            cells.append(figure_text(number(row.get("ratio")), ratio_digits(section)))
            if build in AGAINST_64:
                cells.append(ratio_to_64(by_build, build) or "")
        cells.append(any_row.get("floor_is", ""))
        lines.append(markdown_row(cells))
    return lines


def write_markdown(path, rows):
    figures = by_figure(rows)
    machine = ["- %s: %s" % (key[1], by_build[next(iter(by_build))]["note"])
               for key, by_build in figures.items() if key[0] == "Machine"]
    parts = [["The headline ratios:", ""] + headline_table(figures),
             ["Every figure:", ""] + full_table(figures),
             ["The machine:", ""] + machine]
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n\n".join("\n".join(part) for part in parts) + "\n")


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, out = sys.argv[1], sys.argv[2]
    options = dict(zip(sys.argv[3::2], sys.argv[4::2]))
    notes = {"win32": options.get("--win32", "not set up"), "wine10": options.get("--wine10", "not set up")}
    rows = read_runs(root)
    ran = set(row["build"] for row in rows)
    rows += size_rows(root) + machine_rows(notes["win32"], notes["wine10"])
    sections = list(SECTIONS)
    rows.sort(key=lambda row: sections.index(row["section"]) if row["section"] in sections else len(sections))
    print_table(rows, {build: why for build, why in notes.items() if build not in ran})
    with open(out, "w", newline="", encoding="utf-8") as handle:
        writer = csv.DictWriter(handle, FIELDS, extrasaction="ignore")
        writer.writeheader()
        for row in rows:
            writer.writerow({field: row.get(field, "") for field in FIELDS})
    print("\nThe same as CSV: %s" % os.path.relpath(out, root))
    if "--markdown" in options:
        write_markdown(options["--markdown"], rows)
        print("As Markdown: %s" % os.path.relpath(options["--markdown"], root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
