#!/usr/bin/env python3
"""Draws the benchmark's picture from the samples behind its figures.

Usage: plot.py ROOT OUT.png

Left, the pace: every Enter-to-Enter period of lines of 1, 10 and 100 units at Low, Medium and
High, against the design's lines (interval + 10 ms + 8 ms a unit). Right, the reactions with the
session's sound device on: F5 to the first unit typed and F5 to the click's first sample in the
sink, on the first press of a fresh program and on later presses, and F4 to "Paused", against the
floors. Each build beside the other, both under Wine 8 (Wine 10's figures are in the table). The samples come from the files that
tapwell-bench wrote for each build (ROOT/build/bench-samples-win64.csv and -win32.csv), the floors
from the table's CSV (ROOT/build/bench.csv).
"""

import csv
import os
import random
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)
from matplotlib.ticker import FixedFormatter, FixedLocator, NullFormatter, NullLocator  # noqa: E402

BUILDS = [("win64", "64-bit build (wine64)", "tab:blue"), ("win32", "32-bit deliverable (qemu-i386)", "tab:orange")]
SPEEDS = [("Low", 1000), ("Medium", 200), ("High", 50)]  # each speed's wait after a line, in ms
UNITS = [1, 10, 100]

# What the right side shows: the samples of one row, and the floors that rows with those samples
# are measured against.
REACTIONS = [
    ("F5 to first unit,\nfirst press", "F5 to first unit, first press",
     [("F5 to first unit, first press", "reaction"), ("F5 to first unit, first press (clicking floor)", "clicking"),
      ("F5 to first unit, first press (sound floor)", "sound")]),
    ("F5 to click heard,\nfirst press", "F5 to click heard, first press",
     [("F5 to click heard, first press", "heard")]),
    ("F5 to first unit,\nlater presses", "F5 to first unit, later presses",
     [("F5 to first unit, later presses", "reaction"), ("F5 to first unit, later presses (clicking floor)", "clicking"),
      ("F5 to first unit, later presses (sound floor)", "sound")]),
    ("F5 to click heard,\nlater presses", "F5 to click heard, later presses",
     [("F5 to click heard, later presses", "heard")]),
    ("F4 to \"Paused\",\nlater presses", "F4 to Paused, later presses", [("F4 to Paused, later presses", "reaction")]),
]
FLOORS = {
    "reaction": ("reaction floor: a bare window that polls F5 and F4 as the program does", "black", "-"),
    "clicking": ("clicking floor: the same, asking a thread of its own for the click as it types", "tab:red", "-."),
    "sound": ("sound floor: the same, playing the click sound before it types", "tab:purple", "--"),
    "heard": ("sound floor's click: its first sample in the sink", "tab:green", ":"),
}


def read_samples(root):
    samples = {}
    for build, _, _ in BUILDS:
        path = os.path.join(root, "build", "bench-samples-%s.csv" % build)
        if not os.path.exists(path):
            continue
        with open(path, newline="", encoding="utf-8") as handle:
            for row in csv.DictReader(handle):
                samples.setdefault((row["row"], build), []).append(float(row["sample"]))
    return samples


def read_floors(root):
    floors = {}
    with open(os.path.join(root, "build", "bench.csv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle):
            if row["floor"]:
                floors[(row["row"], row["build"])] = float(row["floor"])
    return floors


def milliseconds_axis(axes, ticks):
    axes.set_yscale("log")
    axes.yaxis.set_major_locator(FixedLocator(ticks))
    axes.yaxis.set_major_formatter(FixedFormatter(["%g" % tick for tick in ticks]))
    axes.yaxis.set_minor_formatter(NullFormatter())
    axes.grid(True, which="major", axis="y", color="0.9")


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def draw_pace(axes, samples):
    lines = [1 + 99 * i / 200 for i in range(201)]
    for speed, interval in SPEEDS:
        axes.plot(lines, [interval + 10 + 8 * units for units in lines], color="0.55", linewidth=1.2, zorder=1)
        axes.annotate("%s (%d ms wait)" % (speed, interval), (1.5, interval + 10 + 8 * 1.5),
                      xytext=(0, -12), textcoords="offset points", fontsize=9, color="0.3")
    for index, (build, _, colour) in enumerate(BUILDS):
        shift = 0.88 if index == 0 else 1.12  # the builds side by side at each length
        for speed, interval in SPEEDS:
            for units in UNITS:
                periods = samples.get(("Enter to Enter, %d unit%s, %s" % (units, "" if units == 1 else "s", speed), build))
                if not periods:
                    continue
                axes.scatter([units * shift] * len(periods), periods, s=14, color=colour, alpha=0.6,
                             linewidths=0, zorder=2)
                if units == 100:  # where the figures stray furthest from the design: 64-bit left, 32-bit right
                    percent = 100 * (median(periods) / (interval + 10 + 8 * units) - 1)
                    axes.annotate("%+.0f %%" % percent, (units * shift, median(periods)), fontsize=8, color=colour,
                                  xytext=(-7 if index == 0 else 7, 0), textcoords="offset points", va="center",
                                  ha="right" if index == 0 else "left")
    axes.set_xscale("log")
    axes.set_xlim(0.7, 300)
    axes.xaxis.set_major_locator(FixedLocator(UNITS))
    axes.xaxis.set_major_formatter(FixedFormatter([str(units) for units in UNITS]))
    axes.xaxis.set_minor_locator(NullLocator())
    milliseconds_axis(axes, [50, 100, 200, 500, 1000, 2000])
    axes.set_ylim(50, 2500)
    axes.set_xlabel("units in each line")
    axes.text(0.99, 0.02, "+n %: the median of lines of 100 units above the design", transform=axes.transAxes,
              ha="right", fontsize=8, color="0.3")
    axes.set_ylabel("Enter to Enter, ms (log scale)")
    axes.set_title("Pace: every cycle, against the design's lines\n(the wait + 10 ms + 8 ms a unit)",
                   fontsize=11)


def draw_reactions(axes, samples, floors):
    jitter = random.Random(1)
    drawn = set()
    for position, (words, row, floor_rows) in enumerate(REACTIONS):
        for index, (build, _, colour) in enumerate(BUILDS):
            centre = position + (-0.2 if index == 0 else 0.2)
            values = samples.get((row, build), [])
            axes.scatter([centre + jitter.uniform(-0.08, 0.08) for _ in values], values, s=14, color=colour,
                         alpha=0.6, linewidths=0, zorder=2)
            if values:
                axes.plot([centre - 0.1, centre + 0.1], [median(values)] * 2, color=colour, linewidth=2.5, zorder=3)
            for floor_row, kind in floor_rows:
                if (floor_row, build) not in floors:
                    continue
                label, floor_colour, style = FLOORS[kind]
                axes.plot([centre - 0.16, centre + 0.16], [floors[(floor_row, build)]] * 2, color=floor_colour,
                          linestyle=style, linewidth=1.5, zorder=4, label=None if kind in drawn else label)
                drawn.add(kind)
    axes.set_xticks(range(len(REACTIONS)))
    axes.set_xticklabels([words for words, _, _ in REACTIONS], fontsize=8)
    axes.set_xlim(-0.5, len(REACTIONS) - 0.5)
    milliseconds_axis(axes, [5, 10, 20, 50, 100, 200, 500, 1000, 2000])
    axes.set_ylim(5, 3000)
    axes.set_ylabel("ms after the key went down (log scale)")
    axes.set_title("Reaction, the sound device on: every press, against the floors\n"
                   "(a bar is the median; a line the floor's median)", fontsize=11)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, out = sys.argv[1], sys.argv[2]
    samples = read_samples(root)
    figure, (pace, reactions) = plt.subplots(1, 2, figsize=(14, 5.6), gridspec_kw={"width_ratios": [1, 1.35]})
    draw_pace(pace, samples)
    draw_reactions(reactions, samples, read_floors(root))
    for build, words, colour in BUILDS:
        if any(key[1] == build for key in samples):
            for axes in (pace, reactions):
                axes.scatter([], [], s=14, color=colour, label=words)
    if samples:
        pace.legend(loc="upper left", fontsize=9, frameon=False)
    reactions.legend(loc="lower left", fontsize=8, frameon=False)
    figure.tight_layout()
    figure.savefig(out, dpi=100)
    print("The picture: %s" % os.path.relpath(out, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
