// Listening to the Wine session's sound device. wine-session.sh gives each session a private
// PulseAudio server with one null sink, which plays exact zeros between sounds; parec, a Unix
// program started from here, records the sink's monitor sample for sample (44.1 kHz, two
// channels), and each burst of sound is compared with the click as the same decoder makes it of
// button.mp3.
//
//   SoundRecording recording;
//   if (!StartRecording(recording)) ...            // SoundMissing() says why
//   ... press F5 ...
//   PumpUntil([&] { return ClicksSoFar(recording).size() == 1; }, 10000);
//   std::vector<HeardClick> clicks = StopRecording(recording);
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

const int SoundRate = 44100;  // frames a second; each frame is a left and a right sample

// Why this session has no sound device to listen to (wine-session.sh's TAPWELL_SOUND_MISSING, or
// a setting it lacks), or empty when it has one.
std::string SoundMissing();

// The driver's clock that HeardClick::driverMs is on: QueryPerformanceCounter in milliseconds,
// which Wine's processes share.
double SoundClockMs();

// One burst of sound in a recording, matched against the click.
struct HeardClick {
    double onsetMs = 0;       // the clip's first audible frame (or where it would be, had it been
                              // lost), from the recording's first frame
    double driverMs = 0;      // that frame's arrival in the sink, on SoundClockMs, to a few ms
    double correlation = 0;   // normalised, over the click and the burst together: 1 is the clip
    double gain = 0;          // the level of what arrived against the clip's: 1 is unchanged
    long missingFrames = 0;   // audible frames of the clip (beyond 2 LSB) that never arrived
    int holes = 0;            // silences inside the click, where its stream ran late
    double holesMs = 0;       // their length together
    double heardUntilMs = 0;  // how far into the clip its last frame that arrived lies
    bool endArrived = false;  // the clip's last audible frame arrived: Wine did not stop it early
    bool whole = false;       // every audible frame of the clip arrived, in order
};

// Interleaved 16-bit frames (left, right) as the sink plays them.
typedef std::vector<int16_t> Samples;

// The click as the session decoded it (mpg123 -s of the programs' button.mp3); empty if it has none.
const Samples& ClickClip();

// The bursts of sound in `recording`, in order, each matched against `clip`: laid where it fits
// best near the burst's start, then followed frame by frame, through holes of silence where its
// stream ran late. With `ended` false, a click that may still be playing is left out, not
// reported cut short. driverMs is left 0.
std::vector<HeardClick> FindClicks(const Samples& recording, const Samples& clip, bool ended);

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
// has no sound device or parec did not start within 10 s.
bool StartRecording(SoundRecording& recording);
// The clicks heard so far that have ended; one that is still playing is left for a later call.
const std::vector<HeardClick>& ClicksSoFar(SoundRecording& recording);
// Stops parec and returns every click the recording holds; the file is deleted unless `keep`.
std::vector<HeardClick> StopRecording(SoundRecording& recording, bool keep = false);
