// What the soak suites share: a target window that keeps every unit it receives, and working
// folders in which the click sound's file is missing or cannot be read.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "bench.h"

// A top-level window of the bench's own that records each character message it gets, unfiltered
// (an EDIT drops control characters and grows slow with tens of thousands of them): Enter ends a
// line. It only sees what arrives while the bench handles its messages.
struct RecordingTarget {
    HWND window = nullptr;
};
RecordingTarget CreateRecordingTarget(int x = 720, int y = 100);
void FocusRecording(const RecordingTarget& target);
const std::vector<std::wstring>& RecordedLines(const RecordingTarget& target);  // ended by Enter
const std::wstring& UnfinishedLine(const RecordingTarget& target);
size_t RecordedUnits(const RecordingTarget& target);  // every unit so far, Enter included
void ClearRecording(const RecordingTarget& target);
void DestroyRecording(RecordingTarget& target);

// Where the program is started, relative to its own folder: there the click sound is present;
// "sound-missing" has no button.mp3; in "sound-unreadable" button.mp3 is a folder.
enum SoundFile { SoundPresent, SoundMissing, SoundUnreadable };
std::wstring SoundFolder(SoundFile sound);
const char* SoundName(SoundFile sound);

// Holds the key until the condition holds (or 10 s pass), then lets it go. It is pressed again
// every 100 ms, as a held key repeats; that matters under Wine, which lines its key state up with
// the X keyboard's whenever one of its windows takes the focus, and the X keyboard knows nothing
// of injected keys, so a key held by a single press may be let go behind the test's back.
template <typename Condition>
bool HoldKeyUntil(WORD virtualKey, Condition condition)
{
    DWORD pressed = GetTickCount() - 100;
    const bool held = PumpUntil(
        [&] {
            if (GetTickCount() - pressed >= 100) {
                PressKey(virtualKey);
                pressed = GetTickCount();
            }
            return condition();
        },
        10000);
    ReleaseKey(virtualKey);
    PumpFor(30);
    return held;
}

// What MainWindow shows of the state: StatusValue's text and colour (green while `running` is
// set, red otherwise), and whether InputBox and SpeedList are shown, as in "Ready, red, shown";
// State spells out the same for what a check expects.
std::wstring ShownState(const ProgramRun& run);
std::wstring State(const wchar_t* status, bool running, bool controlsShown);

// F5 or F4 held until the watcher has answered: StatusValue reads "Running" or "Paused".
bool PressUntilAnswered(const ProgramRun& run, WORD virtualKey);
