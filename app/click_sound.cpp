// The click sound: button.mp3 from the working directory, restarted on every call.
#include "tapwell.h"

#include <mmsystem.h>

#include "platform.h"

// Every result is ignored on purpose: with no file or no sound device the click is silent.
// MCI keeps a device with the thread that opened it, and refuses the stop and the close of any
// other: so only the GUI thread calls this, and each click stops the one before.
void PlayClickSound()
{
    mciSendStringA("stop mp3", nullptr, 0, nullptr);
    mciSendStringA("close mp3", nullptr, 0, nullptr);
    mciSendStringA("open \"button.mp3\" alias mp3", nullptr, 0, nullptr);
    mciSendStringA("play mp3", nullptr, 0, nullptr);
}

// The device the clicks keep open goes with the program, closed by the thread that opened it: a
// process that ends with it open leaves Wine's sound threads to be torn down mid-stream, which
// under an emulated 32-bit Wine faults one of them at every exit.
void CloseClickSound()
{
    mciSendStringA("close mp3", nullptr, 0, nullptr);
}

// Posted, not sent: the watcher must not wait through an open that a starved machine stretches
// to seconds. Once MainWindow is gone the message goes nowhere and the click is silent.
void AskForClickSound()
{
    PostMessageW(MainWindow, ClickSoundMessage, 0, 0);
}
