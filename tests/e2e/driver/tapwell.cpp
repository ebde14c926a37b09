// The programs' own windows and parts, found and read as a user would see them.
#include "tapwell.h"

#include "input.h"
#include "limits.h"
#include "pump.h"
#include "remote_windows.h"
#include "screen.h"

LOGFONTW UiFontRequest()
{
    LOGFONTW font = {};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    lstrcpyW(font.lfFaceName, L"Segoe UI");
    return font;
}

static std::vector<HWND> ExitPopupsOf(const ProgramRun& run)
{
    return VisibleWindowsOf(run.process.dwProcessId, L"CutePopupClass");
}

PopupParts PartsOf(HWND popup)
{
    const std::vector<HWND> children = ChildrenInOrder(popup);
    if (children.size() != 4)
        return {};
    return {children[0], children[1], children[2], children[3]};
}

HWND FindExitPopup(const ProgramRun& run)
{
    const std::vector<HWND> popups = ExitPopupsOf(run);
    return popups.empty() ? nullptr : popups.front();
}

int CountExitPopups(const ProgramRun& run)
{
    return static_cast<int>(ExitPopupsOf(run).size());
}

// A button as it shows when neither pressed nor covered: its body over most of it.
static bool ButtonShown(HWND button)
{
    const Capture shown = CaptureScreen(ScreenRectOf(button));
    return shown.Count(ButtonBody) > shown.Size() / 2;
}

HWND OpenExitPopup(const ProgramRun& run)
{
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    return WaitForExitPopup(run);
}

HWND WaitForExitPopup(const ProgramRun& run)
{
    HWND popup = nullptr;
    // The popup shows before its children are made, and a busy machine under emulation can keep
    // them from the screen for seconds: a click aimed at a button must find it painted.
    PumpUntil(
        [&] {
            popup = FindExitPopup(run);
            const PopupParts parts = popup ? PartsOf(popup) : PopupParts{};
            return parts.no && ButtonShown(parts.yes) && ButtonShown(parts.no);
        },
        10000);
    return popup;
}

bool PostedMessagesHandled(const ProgramRun& run, int marker)
{
    const HWND speed = MainControlsOf(run).speed;
    PostMessageW(speed, CB_SETCURSEL, marker, 0);
    return PumpUntil([&] { return SendToProgram(speed, CB_GETCURSEL, 0, 0) == marker; }, 10000);
}

bool ExitPopupGone(const ProgramRun& run)
{
    return PumpUntil([&] { return FindExitPopup(run) == nullptr; }, 10000);
}

MainControls MainControlsOf(const ProgramRun& run)
{
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    if (children.size() < 9)
        return {};
    return {children[4], children[6], children[8]};
}

std::wstring StatusWithin(const ProgramRun& run, const wchar_t* text)
{
    const HWND status = MainControlsOf(run).status;
    std::wstring shown;
    PumpUntil([&] { return (shown = TextOf(status)) == text; }, AnswerLimitMs);
    return shown;
}

bool StatusReads(const ProgramRun& run, const wchar_t* text)
{
    const HWND status = MainControlsOf(run).status;
    return PumpUntil([&] { return TextOf(status) == text; }, 5000);
}

void SetTextAndSpeed(const ProgramRun& run, const std::wstring& text, int speed)
{
    const MainControls controls = MainControlsOf(run);
    SetTextOf(controls.input, text);
    SendToProgram(controls.speed, CB_SETCURSEL, speed, 0);
}

bool StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed)
{
    SetTextAndSpeed(run, text, speed);
    FocusTarget(target);
    HoldKey(VK_F5, 300);
    return StatusReads(run, L"Running");
}

std::wstring SoundFolder(SoundFile sound)
{
    switch (sound) {
    case SoundMissing:
        CreateDirectoryW(BuildPath(L"sound-missing").c_str(), nullptr);
        return L"sound-missing";
    case SoundUnreadable:
        CreateDirectoryW(BuildPath(L"sound-unreadable").c_str(), nullptr);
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
    return TextOf(controls.status) + (green > 10 && red == 0 ? L", green" : red > 10 && green == 0 ? L", red" : L", ?") +
           (inputShown != speedShown ? L", half shown" : inputShown ? L", shown" : L", hidden");
}

std::wstring State(const wchar_t* status, bool running, bool controlsShown)
{
    return std::wstring(status) + (running ? L", green" : L", red") + (controlsShown ? L", shown" : L", hidden");
}

std::wstring ShownStateWithin(const ProgramRun& run, const std::wstring& state)
{
    std::wstring shown;
    PumpUntil([&] { return (shown = ShownState(run)) == state; }, AnswerLimitMs);
    return shown;
}

bool PressUntilAnswered(const ProgramRun& run, WORD virtualKey)
{
    const wchar_t* status = virtualKey == VK_F5 ? L"Running" : L"Paused";
    const HWND statusValue = MainControlsOf(run).status;
    return HoldKeyUntil(virtualKey, [&] { return TextOf(statusValue) == status; });
}
