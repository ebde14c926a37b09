// Listening to the Wine session's sound device. wine-session.sh gives each session a private
// PulseAudio server with one null sink, which plays exact zeros between sounds; parec, a Unix
// program started from here, records the sink's monitor sample for sample (44.1 kHz, two
// channels), and each burst of sound is compared with the click as the same decoder makes it of
// button.mp3.
//
//   SoundRecording recording;
//   if (!StartRecording(recording)) ...            // WhyNoSoundDevice() says why
//   ... press F5 ...
//   PumpUntil([&] { return ClicksSoFar(recording).size() == 1; }, 10000);
//   std::vector<HeardClick> clicks = StopRecording(recording);
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "click_matching.h"
#include "pump.h"

// Why this session has no sound device to listen to (wine-session.sh's TAPWELL_SOUND_MISSING, or
// a setting it lacks), or empty when it has one.
std::string WhyNoSoundDevice();
// Whether the Wine under test is one whose MCI can hold a string for good: Wine 10's, now and then
// in a play of a clip that still plays (docs/wine10.md).
bool MciMayHang();

// The click as the session decoded it (mpg123 -s of the programs' button.mp3); empty if it has none.
const Samples& ClickClip();

struct SoundRecording {
    std::string unixFile;       // parec's output, raw
    std::wstring file;          // the same, as Wine sees it
    Samples samples;            // what has been read of it so far
    size_t analysed = 0;        // frames of `samples` whose bursts are in `clicks`
    std::vector<HeardClick> clicks;
    HANDLE watcher = nullptr;   // times the file's growth, to place it on the driver's clock
    struct SoundClock* clock = nullptr;
};

// Starts recording the sink and returns once the first frames have arrived; false if the session
// has no sound device or parec did not start within the answer's limit.
bool StartRecording(SoundRecording& recording);
// The clicks heard so far that have ended; one that is still playing is left for a later call.
const std::vector<HeardClick>& ClicksSoFar(SoundRecording& recording);
// Stops parec and returns every click the recording holds; the file is deleted unless `keep`.
std::vector<HeardClick> StopRecording(SoundRecording& recording, bool keep = false);
