// Finding the click in a recording of the session's sink. The null sink plays exact zeros between
// sounds and passes the samples unchanged, so each burst of sound can be laid against the clip as
// the same decoder makes it of button.mp3, sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

const int SoundRate = 44100;  // frames a second; each frame is a left and a right sample

// Interleaved 16-bit frames (left, right) as the sink plays them.
typedef std::vector<int16_t> Samples;

// One burst of sound in a recording, matched against the click.
struct HeardClick {
    double onsetMs = 0;       // the clip's first audible frame (or where it would be, had it been
                              // lost), from the recording's first frame
    double driverMs = 0;      // that frame's arrival in the sink, on NowMs, to a few ms
    double correlation = 0;   // normalised, over the click and the burst together: 1 is the clip
    double match = 0;         // the same over the frames of the clip that arrived: 1 when all that
                              // arrived is the clip's, however much a late stream lost
    double gain = 0;          // the level of what arrived against the clip's: 1 is unchanged
    long missingFrames = 0;   // audible frames of the clip (beyond 2 LSB) that never arrived
    int holes = 0;            // silences inside the click, where its stream ran late
    double holesMs = 0;       // their length together
    int skips = 0;            // jumps ahead in the click or at its start, with no silence:
                              // frames that reached Wine too late, which it dropped
    double heardUntilMs = 0;  // how far into the clip its last frame that arrived lies
    bool endArrived = false;  // the clip's last audible frame arrived: Wine did not stop it early
    bool whole = false;       // every audible frame of the clip arrived, in order
    double pieceFit = 0;      // the burst, up to its first parting silence, against the stretch of
                              // the clip as long as it that fits it best, wherever in the clip:
                              // normalised, 1 for a piece of the clip
    double pieceGain = 0;     // its level against that stretch's: 1 is unchanged
};

// The bursts of sound in `recording` from frame `from` on, in order, each matched against `clip`:
// laid where it fits best near the burst's start, then followed frame by frame, through holes of
// silence and jumps ahead where its stream ran late. With `ended` false, a click that may still be playing is left
// out, not reported cut short; `next` is the frame where a later call goes on. driverMs is left 0.
std::vector<HeardClick> FindClicks(const Samples& recording, const Samples& clip, bool ended, size_t from,
                                   size_t& next);
