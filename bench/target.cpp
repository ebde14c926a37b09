// What is typed, and the target window where it arrives.
#include "target.h"

#include <algorithm>

#include "clock.h"
#include "driver/targets.h"

namespace {

std::vector<Arrival> arrivals;
HWND target = nullptr;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        arrivals.push_back({NowMs(), static_cast<wchar_t>(wParam)});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string Units(const std::wstring& text)
{
    return std::to_string(text.size()) + (text.size() == 1 ? " unit" : " units");
}

const std::vector<Arrival>& Arrivals()
{
    return arrivals;
}

void ClearArrivals()
{
    arrivals.clear();
}

std::wstring Arrived()
{
    std::wstring text;
    for (const Arrival& arrival : arrivals)
        text += arrival.unit;
    return text;
}

size_t UnitsSince(size_t from)
{
    size_t units = 0;
    for (size_t i = from; i < arrivals.size(); ++i)
        units += arrivals[i].unit != L'\r';
    return units;
}

size_t Enters()
{
    return static_cast<size_t>(std::count_if(arrivals.begin(), arrivals.end(),
                                             [](const Arrival& arrival) { return arrival.unit == L'\r'; }));
}

void CreateTarget()
{
    target = CreateDriverWindow(L"TapwellBenchSink", TargetProc, L"Target", 720, 100, nullptr);
}

void DestroyTarget()
{
    DestroyWindow(target);
    target = nullptr;
}

void FocusTarget()
{
    if (GetFocus() != target || GetForegroundWindow() != target)
        FocusDriverWindow(target, target);
}

void WaitUntilQuiet(double quietMs, size_t enough, double timeoutMs)
{
    size_t seen = arrivals.size();
    double quietSince = NowMs();
    MsUntil(
        [&] {
            if (arrivals.size() != seen) {
                seen = arrivals.size();
                quietSince = NowMs();
            }
            return arrivals.size() >= enough || NowMs() - quietSince > quietMs;
        },
        timeoutMs);
}
