// The click as the suites listen for it: the session's sink recorded for the length of a test, and
// each click heard held to the clip. Checks on GoogleTest, so they are the suites' alone; the
// benchmark, which asserts nothing, times clicks with sound.h itself.
#pragma once

#include <cstddef>
#include <vector>

#include "recorded_calls.h"
#include "sound.h"

// A recording of the session's sink that lasts as long as the test. A failed test keeps its
// recording, in the session's sound folder, to be looked into.
struct Listener {
    SoundRecording recording;
    bool listening = false;
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    size_t Heard();
    // Waits until `count` clicks have been heard in all, then as long as a stray one would take to
    // come; every click heard so far.
    std::vector<HeardClick> HeardWhen(size_t count);
    // Waits until `count` clicks have been heard in all, and gives how many were.
    size_t HeardWithin(size_t count);
    // Waits until `count` clicks have been heard, the last of them to its end, as a user holding a
    // button hears it before letting go; gives how many were heard.
    size_t HeardToTheEndWithin(size_t count);
    std::vector<HeardClick> HeardAfterSilence();
};

// A click heard is the clip, all of it and unchanged. A hole of silence inside it, or a jump ahead,
// is the machine starving Wine's stream, which then drops what it missed, up to most of the click;
// and when a starved stream stalls near a click's end, Wine drops the late rest, which the
// recording cannot tell from a clip stopped early. Those are the channel's, and forgiven only where
// the program did its part: `sent`, the click it sent for this one, played: its play answered 0,
// after an open that did where there was one. A clip played from elsewhere than its start, or stopped early by
// the program (too little silence after the click loses the end of every click), is the program's.
// So a long run may let a few ends go, when `endMayBeLost`; what did arrive must be the clip's.
void ExpectWhole(const HeardClick& click, const PlayedClick* sent, bool endMayBeLost = false);
// Whether a burst heard before the click of `second` is a piece of the clip, no louder, where
// `first` and `second`, the program's two plays with none between, both played: the first's start
// cut by the second, or what Wine 10 can replay between two plays milliseconds apart, a stale
// stretch of the clip's end. Says so where it is.
bool PieceOfTheClipBetweenPlays(const HeardClick& burst, const PlayedClick& first, const PlayedClick& second);
// Each click heard whole, the program's click of the same place in `sent` its evidence, but for up
// to `endsMayBeLost` whose end never arrived.
void ExpectWhole(const std::vector<HeardClick>& clicks, const std::vector<PlayedClick>& sent, size_t endsMayBeLost = 0);
