// The pace: Enter to Enter at each speed and length of text, beside the period that the design's
// fixed waits give.
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

const int cycles = 10;

// Types the text at the speed until more than `cycles` Enters have arrived.
void TypeCycles(const Program& tapwell, const std::wstring& text, const SpeedSetting& speed, double design)
{
    const HWND status = StatusOf(tapwell, true);
    SetTextAndSpeed(tapwell.run, text, speed.entry);
    FocusTarget(Target());
    PumpFinely(300);
    double toUnit, toRunning, toLast, toPaused;
    PressStart(status, toUnit, toRunning);
    MsUntil([&] { return Enters() > cycles; }, 3 * design * (cycles + 1) + 10000);
    PressPause(status, toLast, toPaused);
}

}  // namespace

// Enter to Enter over at least ten cycles of each text at each speed, and the time a unit takes
// inside the lines of the longest text: first unit to last over the gaps between them.
void MeasurePace(const Program& tapwell)
{
    std::vector<double> perUnit;
    for (const SpeedSetting& speed : speeds)
        for (const std::wstring& text : texts) {
            const bool longest = &text == &texts[2];
            const double design = speed.intervalMs + 10 + 8.0 * static_cast<double>(text.size());
            ClearTarget(Target());
            if (tapwell.run.main)
                TypeCycles(tapwell, text, speed, design);
            const std::vector<Arrival>& arrivals = RecordedArrivals(Target());
            std::vector<double> periods;
            double lastEnter = -1;
            size_t lineStart = 0;
            for (size_t i = 0; i < arrivals.size(); ++i) {
                if (arrivals[i].unit != L'\r')
                    continue;
                if (lastEnter >= 0 && periods.size() < cycles) {
                    periods.push_back(arrivals[i].ms - lastEnter);
                    if (longest && i - lineStart == text.size())
                        perUnit.push_back((arrivals[i - 1].ms - arrivals[lineStart].ms) /
                                          static_cast<double>(text.size() - 1));
                }
                lastEnter = arrivals[i].ms;
                lineStart = i + 1;
            }
            Row("Pace", "Enter to Enter, " + Units(text) + ", " + speed.name, "ms", periods, design,
                "design: interval + 10 ms + 8 ms a unit",
                !tapwell.run.main         ? notStarted
                : periods.size() < cycles ? "fewer cycles than asked arrived within the time allowed"
                                          : "");
        }
    Row("Pace", "a unit, lines of " + Units(texts[2]), "ms", perUnit, 8, "design: 8 ms a unit",
        !tapwell.run.main ? notStarted : perUnit.empty() ? "no whole line arrived" : "");
}
