// The driver's own windows that receive what the program types.
#include "targets.h"

#include "limits.h"
#include "pump.h"
#include "remote_windows.h"
#include "text.h"

HWND CreateDriverWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, int x, int y,
                        void* parameter)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 290, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), parameter);
}

HWND FocusDriverWindow(HWND frame, HWND focus)
{
    PumpUntil(
        [&] {
            if (GetForegroundWindow() != frame) {
                SetForegroundWindow(frame);
                SetActiveWindow(frame);
            }
            if (GetFocus() != focus)
                SetFocus(focus);
            return GetForegroundWindow() == frame && GetFocus() == focus;
        },
        AnswerLimitMs);
    return GetFocus();
}

TypingTarget::TypingTarget()
{
    frame = CreateDriverWindow(L"TapwellDriverTarget", DefWindowProcW, L"Target", 720, 100, nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                           0, 0, 270, 260, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
}

TypingTarget::~TypingTarget()
{
    DestroyTarget(*this);
}

void FocusTarget(const TypingTarget& target)
{
    FocusDriverWindow(target.frame, target.edit);
}

// Handles the keystrokes already queued for this thread, so that the target holds all that the
// program has typed so far: on a loaded machine they can wait there a while. That includes the
// characters that TranslateMessage has posted for key presses already handled: a pump that ran
// out of time just after a key press leaves its WM_CHAR in the queue, where it would reach the
// target after a clear.
static void HandlePendingInput()
{
    const DWORD start = GetTickCount();
    while (HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) != 0 && GetTickCount() - start < InputLimitMs)
        PumpFor(10);
}

std::vector<std::wstring> CompletedLines(const TypingTarget& target)
{
    HandlePendingInput();
    const int length = GetWindowTextLengthW(target.edit);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(target.edit, &text[0], length + 1));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The sender presses Enter after the last unit it types before a pause, so typing that a loaded
// machine still holds up on its way, wherever that is, shows as a text that does not end a line.
static bool EndsALine(const TypingTarget& target)
{
    const int length = GetWindowTextLengthW(target.edit);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(target.edit, &text[0], length + 1));
    return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0);
}

// Quiet once the text has not changed over QuietMs and ends a line where the pause's Enter comes
// here, or at the limit of a whole line's typing.
void WaitForQuiet(const TypingTarget& target, PauseEnter enter)
{
    PumpUntilStill(
        [&] {
            HandlePendingInput();
            return GetWindowTextLengthW(target.edit);
        },
        [&] { return enter == EnterElsewhere || EndsALine(target); }, QuietMs, TypingLimitMs(1022, 1));
}

size_t LinesWithin(const TypingTarget& target, size_t count, size_t units)
{
    const size_t before = CompletedLines(target).size();
    return ReadUntilAtLeast([&] { return CompletedLines(target).size() - before; }, count,
                            TypingLimitMs(count * units, count));
}

static size_t UnitsIn(const TypingTarget& target)
{
    HandlePendingInput();
    return static_cast<size_t>(GetWindowTextLengthW(target.edit));
}

size_t UnitsTypedWhilePaused(const TypingTarget& target, PauseEnter enter)
{
    WaitForQuiet(target, enter);
    const size_t quiet = UnitsIn(target);
    PumpFor(PausedWatchMs);
    return UnitsIn(target) - quiet;
}

void ClearTarget(const TypingTarget& target)
{
    HandlePendingInput();
    SetWindowTextW(target.edit, L"");
}

void DestroyTarget(TypingTarget& target)
{
    if (target.frame)
        DestroyWindow(target.frame);
    target.frame = target.edit = nullptr;
}

namespace {

struct Recording {
    std::vector<std::wstring> lines;
    std::wstring unfinished;
    size_t units = 0;
    std::vector<KeyMessage> keyMessages;
    std::vector<Arrival> arrivals;
    size_t focusLosses = 0;
    std::string activationLosses;
};

Recording& RecordingOf(HWND window)
{
    return *reinterpret_cast<Recording*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        RecordingOf(window).keyMessages.push_back({message, wParam});
        break;
    case WM_CHAR: {
        Recording& recording = RecordingOf(window);
        recording.arrivals.push_back({NowMs(), static_cast<wchar_t>(wParam)});
        recording.keyMessages.push_back({message, wParam});
        ++recording.units;
        if (wParam == L'\r') {
            recording.lines.push_back(recording.unfinished);
            recording.unfinished.clear();
        } else {
            recording.unfinished += static_cast<wchar_t>(wParam);
        }
        return 0;
    }
    case WM_KILLFOCUS:
        ++RecordingOf(window).focusLosses;
        break;
    case WM_ACTIVATEAPP:
        // Wine names no thread here (lParam is 0), but by now the foreground is the new one's.
        if (!wParam) {
            Recording& recording = RecordingOf(window);
            const HWND foreground = GetForegroundWindow();
            recording.activationLosses += (recording.activationLosses.empty() ? "" : "; ") +
                                          Narrow(OwnerName(foreground) + L", " + WindowName(foreground)) +
                                          " in front, after " + std::to_string(recording.units) + " units";
        }
        break;
    case WM_NCDESTROY:
        delete &RecordingOf(window);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

RecordingTarget::RecordingTarget(int x, int y, const wchar_t* title)
{
    window = CreateDriverWindow(L"TapwellDriverRecording", RecordingProc, title, x, y, new Recording);
}

RecordingTarget::~RecordingTarget()
{
    DestroyRecording(*this);
}

HWND FocusRecording(const RecordingTarget& target)
{
    return FocusDriverWindow(target.window, target.window);
}

const std::vector<std::wstring>& RecordedLines(const RecordingTarget& target)
{
    return RecordingOf(target.window).lines;
}

const std::wstring& UnfinishedLine(const RecordingTarget& target)
{
    return RecordingOf(target.window).unfinished;
}

const std::vector<KeyMessage>& RecordedKeyMessages(const RecordingTarget& target)
{
    return RecordingOf(target.window).keyMessages;
}

std::string Described(const KeyMessage& key)
{
    const char* kind = key.message == WM_CHAR ? "char" : key.message == WM_KEYDOWN ? "down"
                       : key.message == WM_KEYUP ? "up" : "system key";
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%02X", kind, static_cast<unsigned>(key.value));
    return text;
}

size_t FocusLosses(const RecordingTarget& target)
{
    return RecordingOf(target.window).focusLosses;
}

std::string ActivationLosses(const RecordingTarget& target)
{
    const std::string& losses = RecordingOf(target.window).activationLosses;
    return "the target's losses of the activation: " + (losses.empty() ? std::string("none") : losses);
}

size_t RecordedUnits(const RecordingTarget& target)
{
    return RecordingOf(target.window).units;
}

const std::vector<Arrival>& RecordedArrivals(const RecordingTarget& target)
{
    return RecordingOf(target.window).arrivals;
}

void WaitForQuiet(const RecordingTarget& target, double quietMs, size_t enough, double limitMs)
{
    size_t seen = RecordedUnits(target);
    double quietSince = NowMs();
    MsUntil(
        [&] {
            if (RecordedUnits(target) != seen) {
                seen = RecordedUnits(target);
                quietSince = NowMs();
            }
            return seen >= enough || NowMs() - quietSince > quietMs;
        },
        limitMs + quietMs);
}

size_t LinesWithin(const RecordingTarget& target, size_t count, size_t units)
{
    const size_t before = RecordedLines(target).size();
    size_t lines = 0;
    DWORD inFrontTick = GetTickCount();
    PumpUntil(
        [&] {
            lines = RecordedLines(target).size() - before;
            if (GetForegroundWindow() == target.window)
                inFrontTick = GetTickCount();
            return lines >= count || GetTickCount() - inFrontTick > AnswerLimitMs;
        },
        TypingLimitMs(count * units, count));
    return lines;
}

size_t UnitsTypedWhilePaused(const RecordingTarget& target)
{
    WaitForQuiet(target);
    HandlePendingInput();
    const size_t quiet = RecordedUnits(target);
    PumpFor(PausedWatchMs);
    HandlePendingInput();
    return RecordedUnits(target) - quiet;
}

std::wstring Received(const RecordingTarget& target)
{
    HandlePendingInput();
    std::wstring received;
    for (const std::wstring& line : RecordedLines(target))
        received += line + L'\r';
    return received + UnfinishedLine(target);
}

void ClearRecording(const RecordingTarget& target)
{
    HandlePendingInput();
    RecordingOf(target.window) = Recording();
}

void DestroyRecording(RecordingTarget& target)
{
    if (target.window)
        DestroyWindow(target.window);
    target.window = nullptr;
}
