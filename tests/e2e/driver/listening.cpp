// The click as the suites listen for it.
#include "listening.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "limits.h"
#include "pump.h"

// A Listener records from its construction to its destruction, and its reads take the clicks found
// in that recording so far. Some reads return once a count is reached; others listen on through a
// silence, so that a click too many can show itself. The free functions then judge those clicks
// against what the program is known to have played, excusing losses only where its own part was
// done.
Listener::Listener()
{
    listening = StartRecording(recording);
}

Listener::~Listener()
{
    if (listening)
        StopRecording(recording, testing::Test::HasFailure());
}

size_t Listener::Heard()
{
    return ClicksSoFar(recording).size();
}

std::vector<HeardClick> Listener::HeardWhen(size_t count)
{
    // The count is dropped here: if too few came, the list returned after the silence shows it.
    HeardWithin(count);
    return HeardAfterSilence();
}

size_t Listener::HeardWithin(size_t count)
{
    return ReadUntilAtLeast([&] { return Heard(); }, count, SoundLimitMs);
}

size_t Listener::HeardToTheEndWithin(size_t count)
{
    return ReadUntil([&] { return ClicksSoFar(recording); },
                     [count](const std::vector<HeardClick>& seen) {
                         // One click more than asked for ends the wait at once, while the exact
                         // number waits until the last one's end has arrived.
                         return seen.size() > count || (seen.size() == count && seen.back().endArrived);
                     },
                     SoundLimitMs)
        .size();
}

std::vector<HeardClick> Listener::HeardAfterSilence()
{
    PumpFor(SilenceMs);
    return ClicksSoFar(recording);
}

void ExpectWhole(const HeardClick& click, const PlayedClick* sent, bool endMayBeLost)
{
    // Match and level are checked before the early return, so they bind damaged clicks as well as
    // whole ones.
    EXPECT_GT(click.match, 0.99);
    EXPECT_NEAR(click.gain, 1.0, 0.01);
    if (click.whole)
        return;
    const bool programsPartDone = sent && sent->played;
    const std::string programsPart = sent ? "the program's click: " + Described(*sent) : "no click of the program's";
    if (click.holes > 0 || click.skips > 0) {
        EXPECT_TRUE(programsPartDone) << click.holes << " holes and " << click.skips << " jumps ahead in a click, where "
                                      << programsPart;
        std::printf("  a busy machine: %d holes in a click, %.0f ms together, and %d jumps ahead; %ld frames lost,"
                    " correlation with the whole clip %.6f\n",
                    click.holes, click.holesMs, click.skips, click.missingFrames, click.correlation);
    }
    // A lost end is excused only with the caller's leave and a click the program did play;
    // otherwise the check below fails.
    if (!click.endArrived && endMayBeLost && programsPartDone) {
        std::printf("  a busy machine: a click stopped %.0f ms into it, %ld frames missing\n", click.heardUntilMs,
                    click.missingFrames);
        return;
    }
    EXPECT_TRUE(click.endArrived) << "the clip was stopped " << click.heardUntilMs << " ms into it; " << programsPart;
    EXPECT_TRUE(click.holes > 0 || click.skips > 0 || !click.endArrived)
        << click.missingFrames << " frames missing, with neither a hole nor a jump ahead";
}

bool PieceOfTheClipBetweenPlays(const HeardClick& burst, const PlayedClick& first, const PlayedClick& second)
{
    // A piece may be quieter than the clip but hardly louder, and a whole click is never taken for
    // one.
    if (!first.played || !second.played || burst.whole || burst.pieceFit < 0.95 || burst.pieceGain > 1.01)
        return false;
    std::printf("  a piece of the clip between two plays, not counted: fit %.4f, level %.2f\n", burst.pieceFit,
                burst.pieceGain);
    return true;
}

void ExpectWhole(const std::vector<HeardClick>& clicks, const std::vector<PlayedClick>& sent, size_t endsMayBeLost)
{
    size_t endsLost = 0;
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1));
        const bool mayBeLost = endsLost < endsMayBeLost;
        // Each lost end uses up one allowance: with endsMayBeLost at 1, the first is excused and a
        // second is not.
        endsLost += mayBeLost && !clicks[i].endArrived;
        // Clicks and plays are paired by position, and a click beyond the last play gets null, so
        // nothing excuses its holes.
        ExpectWhole(clicks[i], i < sent.size() ? &sent[i] : nullptr, mayBeLost);
    }
}
