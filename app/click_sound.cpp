// The click sound: button.mp3 from the working directory, restarted on every call.
#include "tapwell.h"

#include <mmsystem.h>

// Every result is ignored on purpose: with no file or no sound device the click is silent.
void PlayClickSound()
{
    mciSendStringA("stop mp3", nullptr, 0, nullptr);
    mciSendStringA("close mp3", nullptr, 0, nullptr);
    mciSendStringA("open \"button.mp3\" alias mp3", nullptr, 0, nullptr);
    mciSendStringA("play mp3", nullptr, 0, nullptr);
}
