// The programs' own windows and parts, found and read as a user would see them.
#pragma once

#include <windows.h>

#include <string>

#include "programs.h"
#include "screen.h"
#include "targets.h"

// What several suites read of the design: StatusValue's two colours, the rounded buttons' body
// at rest and held down and their outline, the popup's background, the panel's picture,
// SpeedList's entries by index, and the font the program asks for.
const COLORREF Red = RGB(255, 60, 60);
const COLORREF Green = RGB(0, 160, 0);
const COLORREF ButtonBody = RGB(255, 192, 203);
const COLORREF PressedBody = RGB(255, 105, 180);
const COLORREF Outline = RGB(200, 100, 150);
const COLORREF PopupBackground = RGB(240, 248, 255);
const COLORREF PopupText = RGB(70, 60, 80);
const int PortraitBitmap = 102;  // the popup's portrait
const int TipsBitmap = 103;      // the tips picture of the panel
enum Speed { Low, Medium, High };
LOGFONTW UiFontRequest();

// A rounded button's body as a capture of it shows it: "normal" or "pressed" over most of it and
// none of the other, or else how many pixels of each. ButtonBodyWithin waits until the button on
// the screen shows the body due, and gives what it showed last.
std::string ButtonBodyOf(const Capture& shown);
std::string ButtonBodyWithin(HWND button, const std::string& due);
bool ButtonShown(HWND button);  // on the screen now with its normal body: neither pressed nor covered

// The main window's ten controls in the order the program makes them; MainPartOf gives null for
// one the main window lacks.
enum MainPart {
    BannerPart, TipsPart, TipsPanelPart, StatusCaptionPart, StatusPart,
    InputCaptionPart, InputPart, SpeedCaptionPart, SpeedPart, FooterPart, MainPartCount
};
HWND MainPartOf(const ProgramRun& run, MainPart part);
// The controls of the main window that sending changes, and a wait for the status text.
struct MainControls {
    HWND status, input, speed;
};
MainControls MainControlsOf(const ProgramRun& run);
// Waits until StatusValue reads the text, and gives what it read last.
std::wstring StatusWithin(const ProgramRun& run, const wchar_t* text);
// The window of the program that has the keyboard focus, or null; FocusWithin waits until it is
// that window, and gives the one it was last.
HWND FocusOf(const ProgramRun& run);
HWND FocusWithin(const ProgramRun& run, HWND window);
// What a user types and picks before pressing F5: InputBox's text and SpeedList's entry.
void SetTextAndSpeed(const ProgramRun& run, const std::wstring& text, int speed);
// Sets the text and the speed, focuses the target and presses F5 until the program answers; gives
// the status text read last, "Running" once it has.
std::wstring StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed);
// F5 or F4 held until the watcher has answered: StatusValue reads "Running" or "Paused"; gives the
// status text read last.
std::wstring PressUntilAnswered(const ProgramRun& run, WORD virtualKey);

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
// Waits until the program shows that many exit popups, and gives how many it showed last.
int ExitPopupsWithin(const ProgramRun& run, int count);
// The popup's children in creation order; all null unless it has exactly those four.
struct PopupParts {
    HWND speaker, question, yes, no;
};
PopupParts PartsOf(HWND popup);
// Pixels of a capture of the popup that differ from its portrait, bitmap 102 stretched the same
// way, but in the rounded corners and the bottom row that its region leaves out.
int PortraitDifferences(const Capture& shown, const Capture& portrait);
// A capture of the whole popup once it is painted: background, portrait, text in both labels,
// and both buttons' bodies as they are when neither is pressed.
bool PopupPainted(const Capture& shown, const Capture& portrait);
// What lies beneath the popup's place, the screen area given, once the main window has painted
// it: the tips panel paints its picture on its own, and on a loaded machine may do so well after
// the main window has shown.
Capture BeneathThePopup(const ProgramRun& run, RECT area);

// Waits until the program has handled every message posted to its GUI thread before this call: a
// change of SpeedList's selection to marker, posted behind them, shows once they have all been
// dispatched. marker must differ from the selection at the time. Gives the selection read last.
int PostedMessagesHandled(const ProgramRun& run, int marker);

// Where the program is started, relative to its own folder: there the click sound is present;
// "sound-missing" has no button.mp3; in "sound-unreadable" button.mp3 is a folder.
enum SoundFile { SoundPresent, SoundMissing, SoundUnreadable };
std::wstring SoundFolder(SoundFile sound);
const char* SoundName(SoundFile sound);
