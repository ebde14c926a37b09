// Measures the real program under Wine beside its floors, in one run on one display and prefix,
// and writes one CSV row per figure; tools/bench runs it once per build and prints the table.
//   tapwell-bench.exe --build NAME --csv FILE [--samples FILE] [--peer XDOTOOL|none] [--only PARTS]
// The folder that TAPWELL_DIR names holds tapwell.exe, tapwell-floor.exe, hooked-start.exe,
// recorder.dll and button.mp3. The samples file gets every sample behind the figures, for the
// picture. XDOTOOL is the Windows path of the Unix xdotool, which types the same texts as a peer,
// and none says that it is absent. PARTS, separated by commas, limits the run to some of start,
// reaction, pace, typing, held, clicks, idle and peer (the peer still needs --peer).
#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/text.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

struct Options {
    std::string build = "win64";
    std::wstring csv, samples;
    bool peer = false;  // only one build's run measures the peer, which does not depend on it
    std::wstring xdotool;
    std::string only;   // ",start,pace," or empty for every part
};

bool Runs(const Options& options, const char* part)
{
    return options.only.empty() || options.only.find("," + std::string(part) + ",") != std::string::npos;
}

bool ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--build")
            options.build = value;
        else if (name == "--csv")
            options.csv = Widen(value);
        else if (name == "--samples")
            options.samples = Widen(value);
        else if (name == "--peer")
            options.xdotool = value == "none" ? L"" : Widen(value);
        else if (name == "--only")
            options.only = "," + value + ",";
        else
            return false;
        options.peer = options.peer || name == "--peer";
    }
    return !options.csv.empty();
}

void Stage(const char* what)
{
    static const double start = NowMs();
    std::printf("[%4.0f s] %s\n", (NowMs() - start) / 1000, what);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tapwell-bench --build NAME --csv FILE [--samples FILE] [--peer XDOTOOL|none] "
                     "[--only PARTS]\n");
        return 2;
    }
    if (!OpenFigures(options.csv, options.samples, options.build)) {
        std::fprintf(stderr, "tapwell-bench: cannot write the CSV files\n");
        return 1;
    }
    Target();

    if (Runs(options, "start")) {
        Stage("runs of a fresh program");
        const FreshRuns runs = MeasureFreshRuns();
        StartRows(runs);
        FirstPressRows(runs);
    }
    Reactions program, withoutSound;
    if (Runs(options, "reaction")) {
        Stage("presses of F5 and F4");
        program = Press(Tapwell);
        Stage("presses of F5 and F4 without button.mp3");
        withoutSound = Press(TapwellWithoutSound);
    }
    if (Runs(options, "pace") || Runs(options, "typing")) {
        Program tapwell;
        if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", tapwell))
            End(tapwell);
        PumpFinely(300);
        if (Runs(options, "pace")) {
            Stage("pace");
            MeasurePace(tapwell);
        }
        if (Runs(options, "typing")) {
            Stage("cost of typing");
            MeasureTypingCost(tapwell);
        }
        End(tapwell);
    }
    if (Runs(options, "reaction")) {
        Stage("presses of F5 and F4 for the floors");
        const Reactions floor = Press(ReactionFloor);
        const Reactions soundFloor = Press(SoundFloor);
        LaterPressRows(program, withoutSound, floor, soundFloor, Press(ClickingFloor));
    }
    if (Runs(options, "held")) {
        Stage("the window's thread during a click");
        MeasureHeldThread();
    }
    if (Runs(options, "clicks")) {
        Stage("cost per click");
        MeasureCostPerClick();
    }
    if (Runs(options, "idle")) {
        Stage("idle");
        MeasureIdle();
    }
    if (options.peer && Runs(options, "peer")) {
        Stage("the peer");
        MeasurePeer(options.xdotool);
    }
    Stage("done");
    DestroyTarget(Target());
    CloseFigures();
    return 0;
}
