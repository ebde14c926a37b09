// The soak suites' recording target and working folders.
#include "soak_support.h"

namespace {

// A hidden-state pattern ties each recording window to its data: the window owns a heap Recording,
// fills it from WM_CHAR and frees it when destroyed, while the accessors reach it through the
// window handle. The state functions at the end read the program's controls into one string and
// build the expected string in the same format, so a check is a plain comparison.
struct Recording {
    std::vector<std::wstring> lines;
    std::wstring unfinished;
    size_t units = 0;
};

Recording& RecordingOf(HWND window)
{
    // The window must be alive: the pointer is set in WM_NCCREATE and freed in WM_NCDESTROY.
    return *reinterpret_cast<Recording*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // Stored this early so that later messages find it; DefWindowProcW must still run, since
        // its result lets creation go on.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_CHAR: {
        Recording& recording = RecordingOf(window);
        ++recording.units;
        // Enter arrives as a carriage return. It counts as a unit but is kept out of the line:
        // "ab" and Enter give the line "ab" and 3 units.
        if (wParam == L'\r') {
            recording.lines.push_back(recording.unfinished);
            recording.unfinished.clear();
        } else {
            recording.unfinished += static_cast<wchar_t>(wParam);
        }
        return 0;
    }
    case WM_NCDESTROY:
        delete &RecordingOf(window);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

RecordingTarget CreateRecordingTarget(int x, int y)
{
    RecordingTarget target;
    target.window = CreateBenchWindow(L"TapwellBenchRecording", RecordingProc, L"Recording", x, y, new Recording);
    PumpFor(100);
    return target;
}

void FocusRecording(const RecordingTarget& target)
{
    FocusBenchWindow(target.window, target.window);
}

const std::vector<std::wstring>& RecordedLines(const RecordingTarget& target)
{
    // The reference points into the window's own Recording: it changes as characters arrive and
    // dies with the window.
    return RecordingOf(target.window).lines;
}

const std::wstring& UnfinishedLine(const RecordingTarget& target)
{
    return RecordingOf(target.window).unfinished;
}

size_t RecordedUnits(const RecordingTarget& target)
{
    return RecordingOf(target.window).units;
}

void ClearRecording(const RecordingTarget& target)
{
    // Assigns in place, so the window keeps the same pointer.
    RecordingOf(target.window) = Recording();
}

void DestroyRecording(RecordingTarget& target)
{
    if (target.window)
        DestroyWindow(target.window);
    // Clears the handle, so a second call destroys nothing.
    target = RecordingTarget();
}

std::wstring SoundFolder(SoundFile sound)
{
    switch (sound) {
    case SoundMissing:
        CreateDirectoryW(BuildPath(L"sound-missing").c_str(), nullptr);
        return L"sound-missing";
    case SoundUnreadable:
        CreateDirectoryW(BuildPath(L"sound-unreadable").c_str(), nullptr);
        // A folder under the file's name exists but can't be opened as a file. Its parent must be
        // created first.
        CreateDirectoryW(BuildPath(L"sound-unreadable\\button.mp3").c_str(), nullptr);
        return L"sound-unreadable";
    default:
        return L"";
    }
}

const char* SoundName(SoundFile sound)
{
    return sound == SoundMissing ? "button.mp3 missing" : sound == SoundUnreadable ? "button.mp3 unreadable"
                                                                                   : "button.mp3 present";
}

std::wstring ShownState(const ProgramRun& run)
{
    const MainControls controls = MainControlsOf(run);
    const Capture status = CaptureScreen(ScreenRectOf(controls.status));
    const int green = status.Count(Green);
    const int red = status.Count(Red);
    const bool inputShown = IsWindowVisible(controls.input) != FALSE;
    const bool speedShown = IsWindowVisible(controls.speed) != FALSE;
    // A colour counts only with more than 10 pixels and none of the other: 40 green and 1 red give
    // "?". State never produces "?" or "half shown", so either one fails a comparison.
    return TextOf(controls.status) + (green > 10 && red == 0 ? L", green" : red > 10 && green == 0 ? L", red" : L", ?") +
           (inputShown != speedShown ? L", half shown" : inputShown ? L", shown" : L", hidden");
}

std::wstring State(const wchar_t* status, bool running, bool controlsShown)
{
    return std::wstring(status) + (running ? L", green" : L", red") + (controlsShown ? L", shown" : L", hidden");
}

bool PressUntilAnswered(const ProgramRun& run, WORD virtualKey)
{
    const wchar_t* status = virtualKey == VK_F5 ? L"Running" : L"Paused";
    const HWND statusValue = MainControlsOf(run).status;
    return HoldKeyUntil(virtualKey, [&] { return TextOf(statusValue) == status; });
}
