// The driver's own windows that receive what the program types.
#include "targets.h"

#include <cstdio>

#include "limits.h"
#include "pump.h"
#include "remote_windows.h"
#include "text.h"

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

// What a target holds, shared by its window and its EDIT: the EDIT's own procedure, which
// handles all it gets once it is recorded.
struct Target {
    Recording recording;
    WNDPROC editProcedure = nullptr;
};

Target& TargetOf(HWND window)
{
    return *reinterpret_cast<Target*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Recording& RecordingOf(const TypingTarget& target)
{
    return TargetOf(target.frame).recording;
}

// Records what the message brings of the typing to the window with the focus.
void Record(Recording& recording, UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        recording.keyMessages.push_back({message, wParam});
        break;
    case WM_CHAR:
        recording.arrivals.push_back({NowMs(), static_cast<wchar_t>(wParam)});
        recording.keyMessages.push_back({message, wParam});
        ++recording.units;
        if (wParam == L'\r') {
            recording.lines.push_back(recording.unfinished);
            recording.unfinished.clear();
        } else {
            recording.unfinished += static_cast<wchar_t>(wParam);
        }
        break;
    case WM_KILLFOCUS:
        ++recording.focusLosses;
        break;
    }
}

LRESULT CALLBACK EditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    Target& target = TargetOf(edit);
    Record(target.recording, message, wParam);
    return CallWindowProcW(target.editProcedure, edit, message, wParam, lParam);
}

// The window records the typing only where it takes the focus itself: with an EDIT in it, it
// loses the focus to the EDIT each time it is brought to the front, and that loss is no part of
// the typing.
LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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
    case WM_CHAR:
    case WM_KILLFOCUS: {
        Target& target = TargetOf(window);
        if (target.editProcedure)
            break;
        Record(target.recording, message, wParam);
        if (message == WM_CHAR)
            return 0;
        break;
    }
    case WM_ACTIVATEAPP:
        // Wine names no thread here (lParam is 0), but by now the foreground is the new one's.
        if (!wParam) {
            Recording& recording = TargetOf(window).recording;
            const HWND foreground = GetForegroundWindow();
            recording.activationLosses += (recording.activationLosses.empty() ? "" : "; ") +
                                          Narrow(OwnerName(foreground) + L", " + WindowName(foreground)) +
                                          " in front, after " + std::to_string(recording.units) + " units";
        }
        break;
    case WM_NCDESTROY:
        delete &TargetOf(window);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles the keystrokes already queued for this thread, so that the target holds all that the
// program has typed so far: on a loaded machine they can wait there a while. That includes the
// characters that TranslateMessage has posted for key presses already handled: a pump that ran
// out of time just after a key press leaves its WM_CHAR in the queue, where it would reach the
// target after a clear.
void HandlePendingInput()
{
    PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) == 0; }, InputLimitMs);
}

}  // namespace

TypingTarget::TypingTarget(Editor editor, int x, int y, const wchar_t* title)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"TapwellDriverTarget";
    RegisterClassW(&windowClass);
    Target* target = new Target;
    frame = CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 290, 300,
                            nullptr, nullptr, GetModuleHandleW(nullptr), target);
    if (editor == NoEditor)
        return;
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                           0, 0, 270, 260, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
    target->editProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc)));
}

TypingTarget::~TypingTarget()
{
    DestroyTarget(*this);
}

HWND FocusTarget(const TypingTarget& target)
{
    const HWND focus = target.edit ? target.edit : target.frame;
    PumpUntil(
        [&] {
            if (GetForegroundWindow() != target.frame) {
                SetForegroundWindow(target.frame);
                SetActiveWindow(target.frame);
            }
            if (GetFocus() != focus)
                SetFocus(focus);
            return GetForegroundWindow() == target.frame && GetFocus() == focus;
        },
        AnswerLimitMs);
    return GetFocus();
}

const std::vector<std::wstring>& RecordedLines(const TypingTarget& target)
{
    return RecordingOf(target).lines;
}

const std::wstring& UnfinishedLine(const TypingTarget& target)
{
    return RecordingOf(target).unfinished;
}

size_t RecordedUnits(const TypingTarget& target)
{
    return RecordingOf(target).units;
}

size_t FocusLosses(const TypingTarget& target)
{
    return RecordingOf(target).focusLosses;
}

std::string ActivationLosses(const TypingTarget& target)
{
    const std::string& losses = RecordingOf(target).activationLosses;
    return "the target's losses of the activation: " + (losses.empty() ? std::string("none") : losses);
}

const std::vector<KeyMessage>& RecordedKeyMessages(const TypingTarget& target)
{
    return RecordingOf(target).keyMessages;
}

// Both system key messages read "system key", so the text does not tell press from release.
std::string Described(const KeyMessage& key)
{
    const char* kind = key.message == WM_CHAR ? "char" : key.message == WM_KEYDOWN ? "down"
                       : key.message == WM_KEYUP ? "up" : "system key";
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%02X", kind, static_cast<unsigned>(key.value));
    return text;
}

const std::vector<Arrival>& RecordedArrivals(const TypingTarget& target)
{
    return RecordingOf(target).arrivals;
}

std::wstring Received(const TypingTarget& target)
{
    HandlePendingInput();
    std::wstring received;
    for (const std::wstring& line : RecordedLines(target))
        received += line + L'\r';
    return received + UnfinishedLine(target);
}

std::vector<std::wstring> EditorLines(const TypingTarget& target)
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

void WaitForQuiet(const TypingTarget& target, TypingEnd end, double quietMs, size_t enough, double limitMs)
{
    size_t seen = RecordedUnits(target);
    double quietSince = NowMs();
    MsUntil(
        [&] {
            if (RecordedUnits(target) != seen) {
                seen = RecordedUnits(target);
                quietSince = NowMs();
            }
            return seen >= enough ||
                   (NowMs() - quietSince > quietMs && (end == EndsAnywhere || UnfinishedLine(target).empty()));
        },
        limitMs + quietMs);
}

size_t LinesWithin(const TypingTarget& target, size_t count, size_t units)
{
    const size_t before = RecordedLines(target).size();
    size_t lines = 0;
    DWORD inFrontTick = GetTickCount();
    PumpUntil(
        [&] {
            lines = RecordedLines(target).size() - before;
            if (GetForegroundWindow() == target.frame)
                inFrontTick = GetTickCount();
            return lines >= count || GetTickCount() - inFrontTick > AnswerLimitMs;
        },
        TypingLimitMs(count * units, count));
    return lines;
}

size_t UnitsTypedWhilePaused(const TypingTarget& target, TypingEnd end)
{
    WaitForQuiet(target, end);
    HandlePendingInput();
    const size_t quiet = RecordedUnits(target);
    PumpFor(PausedWatchMs);
    HandlePendingInput();
    return RecordedUnits(target) - quiet;
}

void ClearTarget(const TypingTarget& target)
{
    HandlePendingInput();
    RecordingOf(target) = Recording();
    if (target.edit)
        SetWindowTextW(target.edit, L"");
}

// Destroying the frame destroys its child EDIT too. With both handles null, the destructor does
// nothing after an earlier call.
void DestroyTarget(TypingTarget& target)
{
    if (target.frame)
        DestroyWindow(target.frame);
    target.frame = target.edit = nullptr;
}
