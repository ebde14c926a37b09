// What typing costs: CPU for each unit typed at High, and the private bytes after typing, beside
// a floor that plays the same click sound and then types the same text with the same waits: the
// stream that Wine keeps running after a click costs both alike.
#include "driver/tapwell.h"
#include "figures.h"
#include "driver/linux_proc.h"
#include "measurements.h"
#include "target.h"

namespace {

const int seconds = 8;

// CPU for each unit typed over each of eight seconds, and the private bytes after them.
void MeasureWhileTyping(const Program& program, std::vector<double>& perUnit, std::vector<double>& memory)
{
    PumpFinely(500);
    for (int second = 0; second < seconds; ++second) {
        const size_t before = RecordedArrivals(Target()).size();
        const double cpu = CpuMs(program.unixPid);
        PumpFinely(1000, 10);
        const size_t typed = UnitsSince(before);
        if (typed > 0)
            perUnit.push_back(1000 * (CpuMs(program.unixPid) - cpu) / static_cast<double>(typed));
    }
    memory.push_back(PrivateMiB(program.unixPid));
}

}  // namespace

void MeasureTypingCost(const Program& tapwell)
{
    std::vector<double> perUnit, memory;
    std::string why = !tapwell.run.main ? notStarted : !tapwell.unixPid ? notFound : "";
    if (why.empty()) {
        const HWND status = StatusOf(tapwell, true);
        SetTextAndSpeed(tapwell.run, texts[2], High);
        ClearTarget(Target());
        FocusTarget(Target());
        double toUnit, toRunning, toLast, toPaused;
        PressStart(status, toUnit, toRunning);
        MeasureWhileTyping(tapwell, perUnit, memory);
        PressPause(status, toLast, toPaused);
        if (perUnit.empty())
            why = "the program typed nothing";
    }

    ClearTarget(Target());
    FocusTarget(Target());
    Program typing;
    std::vector<double> floorPerUnit, floorMemory;
    if (Launch(L"tapwell-floor.exe", L"typing sound 50 " + texts[2], nullptr, typing) && typing.unixPid &&
        MsUntil([] { return !RecordedArrivals(Target()).empty(); }, 10000) >= 0)
        MeasureWhileTyping(typing, floorPerUnit, floorMemory);
    End(typing);
    PumpFinely(300);
    const std::string floorWhy = floorPerUnit.empty() ? "the typing floor typed nothing" : "";
    Row("Typing", "CPU per typed unit at High, " + Units(texts[2]), "us", perUnit, MedianOr(floorPerUnit, -1),
        "typing floor: same click, text and waits", why.empty() ? floorWhy : why);
    Row("Typing", "private bytes after typing", "MiB", memory, MedianOr(floorMemory, -1), "typing floor",
        why.empty() ? floorWhy : why);
}
