// The click sound: button.mp3 from the working directory, played by a thread of its own.
#include "tapwell.h"

#include <mmsystem.h>

#include <atomic>

#include "platform.h"

// How long the end of the program waits for the click's thread to let the device go. A first
// open on a slow machine takes seconds; a device that never answers is left to the process's end.
constexpr DWORD ClickPlayerEndLimitMs = 3000;

// Auto-reset: asks that come while a click is being sent wake the thread once more, and merge.
static HANDLE ClickAsked;
static HANDLE ClickPlayer;
static HANDLE ClickPlayerDone;
static std::atomic<bool> ClickPlayerEnding{false};

// MCI keeps a device with the thread that opened it, so one thread sends every string, and a
// call that blocks (an open can take seconds, and some MCI stops never return) holds up no
// window and no key. The device stays open, and each click plays it again from its start, which
// stops the click before: a stop, a close or a second open of a clip that still plays can hang
// for good in some MCI implementations, and a play from a position stops nothing. A play that
// fails finds no device open: the file or the sound device was missing at the last try, and is
// looked for again. Results are otherwise ignored: with no file or no device the click is silent.
static void SendClickStrings()
{
    if (mciSendStringA("play mp3 from 0", nullptr, 0, nullptr) == 0)
        return;
    if (mciSendStringA("open \"button.mp3\" alias mp3", nullptr, 0, nullptr) == 0)
        mciSendStringA("play mp3 from 0", nullptr, 0, nullptr);
}

// The device goes with the program, closed by the thread that opened it: a process that ends with
// it open leaves the sound threads to be torn down mid-stream, which under an emulated 32-bit Wine
// faults one of them at every exit. Once it is closed the thread says so and waits for the process
// to end it: a thread that ends its own life as its process ends can fault that Wine too (about a
// quarter of the exits, measured, against one in fifty with the thread left waiting).
static DWORD WINAPI ClickPlayerThread(LPVOID)
{
    for (;;) {
        WaitForSingleObject(ClickAsked, INFINITE);
        if (ClickPlayerEnding.load())
            break;
        SendClickStrings();
    }
    mciSendStringA("close mp3", nullptr, 0, nullptr);
    SetEvent(ClickPlayerDone);
    Sleep(INFINITE);
    return 0;
}

void StartClickPlayer()
{
    ClickAsked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ClickPlayerDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ClickPlayer = CreateThread(nullptr, 0, ClickPlayerThread, nullptr, 0, nullptr);
}

// Returns at once, from any thread: the click's thread does the rest.
void PlayClickSound()
{
    SetEvent(ClickAsked);
}

void AskForClickSound()
{
    PlayClickSound();
}

// The same wake as a click's, with the end raised first; what the thread is still sending, and
// the close, get the limit and no more.
void EndClickPlayer()
{
    if (!ClickPlayer)
        return;
    ClickPlayerEnding.store(true);
    SetEvent(ClickAsked);
    WaitForSingleObject(ClickPlayerDone, ClickPlayerEndLimitMs);
}
