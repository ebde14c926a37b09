// The programs' own windows and parts, found and read as a user would see them.
#include "tapwell.h"

#include "input.h"
#include "limits.h"
#include "pump.h"
#include "remote_windows.h"
#include "screen.h"

// Finds the parts of the program's main window and exit popup by their position among the
// children, drives them with messages and keys, and reads them back from window text and screen
// pixels. Waiting functions such as FocusWithin and StatusWithin repeat a single reading through
// ReadUntilEqual, with AnswerLimitMs as the limit, and return a value for the caller to check.
// Starting a run needs an order: set the controls, focus the target, then press the key.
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
    // All four parts or none: a popup whose children are still being made gives only null handles,
    // so one non-null part vouches for the rest.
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

std::string ButtonBodyOf(const Capture& shown)
{
    const int normal = shown.Count(ButtonBody);
    const int pressed = shown.Count(PressedBody);
    // Text and outline may take up to half of the button, but one pixel of the other body colour
    // rules a state out. Of 1000 pixels, 600 normal and 0 pressed read as "normal"; 600 and 1 give
    // the counts instead, as does an empty capture.
    if (normal > shown.Size() / 2 && pressed == 0)
        return "normal";
    if (pressed > shown.Size() / 2 && normal == 0)
        return "pressed";
    return std::to_string(normal) + " normal and " + std::to_string(pressed) + " pressed pixels of " +
           std::to_string(shown.Size());
}

std::string ButtonBodyWithin(HWND button, const std::string& due)
{
    // Describes the last capture even if the limit ran out, so a failed check can print what the
    // button looked like.
    return ButtonBodyOf(CaptureWhen(ScreenRectOf(button), [&](const Capture& c) { return ButtonBodyOf(c) == due; },
                                    AnswerLimitMs));
}

bool ButtonShown(HWND button)
{
    return ButtonBodyOf(CaptureScreen(ScreenRectOf(button))) == "normal";
}

int PortraitDifferences(const Capture& shown, const Capture& portrait)
{
    int different = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 237; ++x) {
            const bool inCorner = (x < 13 && (y < 13 || y >= 237)) || y == 249;
            different += !inCorner && shown.At(x, y) != portrait.At(x, y);
        }
    return different;
}

bool PopupPainted(const Capture& shown, const Capture& portrait)
{
    const RECT labels[] = {{260, 70, 500, 98}, {260, 105, 500, 133}};
    const RECT buttons[] = {{270, 150, 355, 188}, {380, 150, 465, 188}};
    bool painted = shown.At(500, 20) == PopupBackground && PortraitDifferences(shown, portrait) == 0;
    for (const RECT& label : labels)
        painted = painted && shown.CountIn(label, PopupText) > 10;
    for (const RECT& button : buttons)
        painted = painted && shown.CountIn(button, ButtonBody) > 85 * 38 / 2 && shown.CountIn(button, PressedBody) == 0;
    return painted;
}

Capture BeneathThePopup(const ProgramRun& run, RECT area)
{
    const RECT panel = ScreenRectOf(MainPartOf(run, TipsPanelPart));
    const Capture picture = StretchedProgramBitmap(TipsBitmap, panel.right - panel.left, panel.bottom - panel.top);
    CaptureWhen(panel, [&picture](const Capture& c) { return c.Matching(picture) == c.Size(); });
    return SteadyCaptureWhen(area, [](const Capture&) { return true; });
}

HWND OpenExitPopup(const ProgramRun& run)
{
    // Posted, not sent, so that this thread does not wait inside the program's handling of the
    // close.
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
            // PartsOf fills all parts or none, so testing `no` covers `yes` too. Both buttons must
            // show their normal body, not merely exist.
            return parts.no && ButtonShown(parts.yes) && ButtonShown(parts.no);
        },
        AnswerLimitMs);
    // Null only if the last look found no popup; one whose buttons were not painted in time is
    // still returned.
    return popup;
}

int PostedMessagesHandled(const ProgramRun& run, int marker)
{
    const HWND speed = MainPartOf(run, SpeedPart);
    // Messages posted from one thread to another are taken in order, so once the box reports
    // `marker`, those this thread posted to it earlier have been taken too. The marker must be a
    // valid index other than the current selection, or the answer proves nothing. CB_GETCURSEL is
    // sent and can overtake the posted message, hence the repeated reading.
    PostMessageW(speed, CB_SETCURSEL, marker, 0);
    return static_cast<int>(
        ReadUntilEqual([&] { return SendToProgram(speed, CB_GETCURSEL, 0, 0); }, LRESULT{marker}, AnswerLimitMs));
}

int ExitPopupsWithin(const ProgramRun& run, int count)
{
    return ReadUntilEqual([&] { return CountExitPopups(run); }, count, AnswerLimitMs);
}

HWND FocusOf(const ProgramRun& run)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the size is set beforehand.
    info.cbSize = sizeof(info);
    // Asks about the program's thread, because GetFocus would tell only of the calling thread's
    // own queue.
    return GetGUIThreadInfo(run.process.dwThreadId, &info) ? info.hwndFocus : nullptr;
}

HWND FocusWithin(const ProgramRun& run, HWND window)
{
    return ReadUntilEqual([&] { return FocusOf(run); }, window, AnswerLimitMs);
}

HWND MainPartOf(const ProgramRun& run, MainPart part)
{
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    // The enum's values are indexes in child order, so they must follow the order of the main
    // window's children. Too few children give null.
    return static_cast<size_t>(part) < children.size() ? children[part] : nullptr;
}

MainControls MainControlsOf(const ProgramRun& run)
{
    return {MainPartOf(run, StatusPart), MainPartOf(run, InputPart), MainPartOf(run, SpeedPart)};
}

std::wstring StatusWithin(const ProgramRun& run, const wchar_t* text)
{
    const HWND status = MainPartOf(run, StatusPart);
    return ReadUntilEqual([&] { return TextOf(status); }, std::wstring(text), AnswerLimitMs);
}

void SetTextAndSpeed(const ProgramRun& run, const std::wstring& text, int speed)
{
    const MainControls controls = MainControlsOf(run);
    SetTextOf(controls.input, text);
    // Both settings are sent and not posted, so the program has normally taken them before
    // StartSending goes on to the key.
    SendToProgram(controls.speed, CB_SETCURSEL, speed, 0);
}

std::wstring StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed)
{
    SetTextAndSpeed(run, text, speed);
    // Focused after the controls are set and just before the key, so that the target is what has
    // the focus when F5 goes down.
    FocusTarget(target);
    return PressUntilAnswered(run, VK_F5);
}

std::wstring SoundFolder(SoundFile sound)
{
    switch (sound) {
    case SoundMissing:
        // The folder is made without a button.mp3 in it. If it exists from an earlier run the call
        // merely fails, and the folder serves again.
        CreateDirectoryW(BuildPath(L"sound-missing").c_str(), nullptr);
        return L"sound-missing";
    case SoundUnreadable:
        CreateDirectoryW(BuildPath(L"sound-unreadable").c_str(), nullptr);
        // A folder by the name of button.mp3: the name exists, but it cannot be opened and read as
        // a file.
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
    // A colour counts with more than 10 pixels of it and none of the other: 40 green and 0 red is
    // green, while 40 and 1 is "?". "half shown" means that only one of the two controls is
    // visible.
    return TextOf(controls.status) + (green > 10 && red == 0 ? L", green" : red > 10 && green == 0 ? L", red" : L", ?") +
           (inputShown != speedShown ? L", half shown" : inputShown ? L", shown" : L", hidden");
}

std::wstring State(const wchar_t* status, bool running, bool controlsShown)
{
    // Must spell its parts exactly as ShownState does, since ShownStateWithin compares the whole
    // strings.
    return std::wstring(status) + (running ? L", green" : L", red") + (controlsShown ? L", shown" : L", hidden");
}

std::wstring ShownStateWithin(const ProgramRun& run, const std::wstring& state)
{
    return ReadUntilEqual([&] { return ShownState(run); }, state, AnswerLimitMs);
}

std::wstring PressUntilAnswered(const ProgramRun& run, WORD virtualKey)
{
    // F5 is expected to lead to Running, and any other key to Paused.
    const wchar_t* status = virtualKey == VK_F5 ? L"Running" : L"Paused";
    const HWND statusValue = MainPartOf(run, StatusPart);
    std::wstring shown;
    // The condition also stores the text it read, so the caller gets the last status seen and not
    // just whether it matched.
    HoldKeyUntil(virtualKey, [&] { return (shown = TextOf(statusValue)) == status; });
    return shown;
}
