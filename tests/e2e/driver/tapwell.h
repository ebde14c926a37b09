// The programs' own windows and parts, found and read as a user would see them.
#pragma once

#include <windows.h>

#include <string>

#include "programs.h"
#include "targets.h"

// What several suites read of the design: StatusValue's two colours, the rounded buttons' body
// at rest and held down and their outline, SpeedList's entries by index, and the font the program
// asks for.
const COLORREF Red = RGB(255, 60, 60);
const COLORREF Green = RGB(0, 160, 0);
const COLORREF ButtonBody = RGB(255, 192, 203);
const COLORREF PressedBody = RGB(255, 105, 180);
const COLORREF Outline = RGB(200, 100, 150);
const COLORREF PopupBackground = RGB(240, 248, 255);
enum Speed { Low, Medium, High };
LOGFONTW UiFontRequest();

// The controls of the main window that sending changes, and a wait for the status text.
struct MainControls {
    HWND status, input, speed;
};
MainControls MainControlsOf(const ProgramRun& run);
bool StatusReads(const ProgramRun& run, const wchar_t* text);
// Waits until StatusValue reads the text, and gives what it read last.
std::wstring StatusWithin(const ProgramRun& run, const wchar_t* text);
// What a user types and picks before pressing F5: InputBox's text and SpeedList's entry.
void SetTextAndSpeed(const ProgramRun& run, const std::wstring& text, int speed);
// Sets the text and the speed, focuses the target and presses F5.
bool StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed);
// F5 or F4 held until the watcher has answered: StatusValue reads "Running" or "Paused".
bool PressUntilAnswered(const ProgramRun& run, WORD virtualKey);

// What MainWindow shows of the state: StatusValue's text and colour (green while `running` is
// set, red otherwise), and whether InputBox and SpeedList are shown, as in "Ready, red, shown";
// State spells out the same for what a check expects.
std::wstring ShownState(const ProgramRun& run);
std::wstring State(const wchar_t* status, bool running, bool controlsShown);
// Waits until the main window shows that state, and gives what it showed last.
std::wstring ShownStateWithin(const ProgramRun& run, const std::wstring& state);

// The exit popup of a running program, or null; OpenExitPopup closes the main window and waits
// until the popup's buttons show on the screen, as WaitForExitPopup does after a close sent some
// other way; both give the popup they found, painted or not, or null.
HWND FindExitPopup(const ProgramRun& run);
int CountExitPopups(const ProgramRun& run);
HWND OpenExitPopup(const ProgramRun& run);
HWND WaitForExitPopup(const ProgramRun& run);
bool ExitPopupGone(const ProgramRun& run);
// The popup's children in creation order; all null unless it has exactly those four.
struct PopupParts {
    HWND speaker, question, yes, no;
};
PopupParts PartsOf(HWND popup);

// Waits until the program has handled every message posted to its GUI thread before this call: a
// change of SpeedList's selection to marker, posted behind them, shows once they have all been
// dispatched. marker must differ from the selection at the time.
bool PostedMessagesHandled(const ProgramRun& run, int marker);

// Where the program is started, relative to its own folder: there the click sound is present;
// "sound-missing" has no button.mp3; in "sound-unreadable" button.mp3 is a folder.
enum SoundFile { SoundPresent, SoundMissing, SoundUnreadable };
std::wstring SoundFolder(SoundFile sound);
const char* SoundName(SoundFile sound);
