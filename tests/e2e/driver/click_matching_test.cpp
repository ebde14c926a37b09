// The click matcher on made-up recordings: a clip that arrives whole, and the ways a busy machine,
// a wrong file or an early stop change what reaches the sink.
#include "click_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

const size_t Lead = 174, Sound = 4435, Tail = 1000;
const double Pi = 3.14159265358979323846;

// A decaying chord with a little noise in it, between silences, like the decoded click: no stretch
// of it repeats, so each place in it can be told from the others, and its last 5 ms are faint
// (below 16), yet can be heard.
Samples MakeClip()
{
    Samples clip(2 * (Lead + Sound + Tail), 0);
    unsigned noise = 12345;
    for (size_t n = 0; n < Sound; ++n) {
        noise = noise * 1103515245u + 12345u;
        const double t = static_cast<double>(n) / SoundRate;
        const double level = 9000 * std::exp(-t / 0.015);
        const double left = std::cos(2 * Pi * 440 * t) + 0.5 * std::sin(2 * Pi * 1330 * t) +
                            0.2 * (static_cast<double>((noise >> 16) & 0x7fff) / 16384.0 - 1.0);
        const double right = std::sin(2 * Pi * 660 * t) + 0.3 * std::sin(2 * Pi * 2010 * t);
        clip[2 * (Lead + n)] = static_cast<int16_t>(level * left / 1.7);
        clip[2 * (Lead + n) + 1] = static_cast<int16_t>(level * right / 1.3);
    }
    return clip;
}

const Samples& Clip()
{
    static const Samples clip = MakeClip();
    return clip;
}

// A recording built piece by piece, as the sink would have played it.
struct Recording {
    Samples samples;
    Recording& Silence(size_t frames)
    {
        samples.insert(samples.end(), 2 * frames, 0);
        return *this;
    }
    // The sounding part of the clip, frames [from, to), at `gain`.
    Recording& Part(size_t from, size_t to, double gain = 1.0)
    {
        for (size_t n = 2 * (Lead + from); n < 2 * (Lead + to); ++n)
            samples.push_back(static_cast<int16_t>(std::lround(Clip()[n] * gain)));
        return *this;
    }
    Recording& Click() { return Part(0, Sound); }
    // Sound below what can be heard, as the decoded clip's last frames are.
    Recording& Faint(size_t frames)
    {
        for (size_t n = 0; n < 2 * frames; ++n)
            samples.push_back(n % 3 == 0 ? 1 : -2);
        return *this;
    }
    Recording& Noise(size_t frames)
    {
        unsigned state = 777;
        for (size_t n = 0; n < 2 * frames; ++n) {
            state = state * 22695477u + 1u;
            samples.push_back(static_cast<int16_t>(static_cast<int>((state >> 16) & 0xfff) - 2048));
        }
        return *this;
    }
};

std::vector<HeardClick> Find(const Recording& recording, bool ended = true)
{
    size_t next = 0;
    return FindClicks(recording.samples, Clip(), ended, 0, next);
}

struct Case {
    const char* name;
    Recording recording;
    bool whole, endArrived;
    int holes, skips;
    long missingAtLeast, missingAtMost;
    double correlationAbove, matchAbove, gain;
};

const Case Cases[] = {
    {"Unchanged", Recording().Silence(3000).Click().Silence(3000), true, true, 0, 0, 0, 0, 0.999999, 0.999999, 1.0},
    // The stream ran late: a hole of silence, then on from where the sink's clock got to.
    {"HoleOfSilence",
     Recording().Silence(3000).Part(0, 1000).Silence(200).Part(1200, Sound).Silence(3000), false, true, 1, 0, 150,
     200, 0.9, 0.999999, 1.0},
    // Wine dropped frames that reached it late, with no silence between.
    {"JumpAhead",
     Recording().Silence(3000).Part(0, 1000).Part(1005, Sound).Silence(3000), false, true, 0, 1, 1, 5, 0.99, 0.999999,
     1.0},
    {"TwoJumpsAhead", Recording().Silence(3000).Part(0, 800).Part(810, 2500).Part(2540, Sound).Silence(3000), false,
     true, 0, 2, 1, 50, 0.98, 0.999999, 1.0},
    {"LateStart", Recording().Silence(3040).Part(40, Sound).Silence(3000), false, true, 0, 1, 1, 40, 0.9, 0.999999,
     1.0},
    // So much dropped that little of the clip's sound arrived: all of what did is the clip's.
    {"JumpOverTheLoudPart", Recording().Silence(3000).Part(0, 100).Part(2500, Sound).Silence(3000), false, true, 0, 1,
     2300, 2400, 0.0, 0.999999, 1.0},
    // The same where what is left of the clip is faint.
    {"HoleIntoTheFaintEnd", Recording().Silence(3000).Part(0, 3970).Silence(661).Part(4200, Sound).Silence(3000),
     false, true, 1, 0, 200, 230, 0.99, 0.999999, 1.0},
    {"JumpIntoTheFaintEnd", Recording().Silence(3000).Part(0, 3970).Part(4200, Sound).Silence(3000), false, true, 0,
     1, 200, 230, 0.99, 0.999999, 1.0},
    {"StoppedBeforeItsEnd", Recording().Silence(3000).Part(0, 2000).Silence(3000), false, false, 0, 0, 1000, Sound,
     0.5, 0.999999, 1.0},
    {"AtHalfItsLevel", Recording().Silence(3000).Part(0, Sound, 0.5).Silence(3000), true, true, 0, 0, 0, 0, 0.999,
     0.999, 0.5},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class Matching : public testing::TestWithParam<Case> {};

TEST_P(Matching, SaysWhatArrivedOfTheClip)
{
    const Case& c = GetParam();
    const std::vector<HeardClick> clicks = Find(c.recording);
    ASSERT_EQ(clicks.size(), 1u);
    const HeardClick& click = clicks[0];
    EXPECT_EQ(click.whole, c.whole);
    EXPECT_EQ(click.endArrived, c.endArrived);
    EXPECT_EQ(click.holes, c.holes);
    EXPECT_EQ(click.skips, c.skips);
    EXPECT_GE(click.missingFrames, c.missingAtLeast);
    EXPECT_LE(click.missingFrames, c.missingAtMost);
    EXPECT_GT(click.correlation, c.correlationAbove);
    EXPECT_GT(click.match, c.matchAbove);
    EXPECT_NEAR(click.gain, c.gain, 0.01);
    EXPECT_NEAR(click.onsetMs, 1000.0 * 3000 / SoundRate, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Recordings, Matching, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Matching, AnotherSoundIsNotTheClip)
{
    const std::vector<HeardClick> clicks = Find(Recording().Silence(3000).Noise(Sound).Silence(3000));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_LT(clicks[0].correlation, 0.2);
    EXPECT_LT(clicks[0].match, 0.2);
}

// Laid anywhere in the clip, a burst that is a piece of it, from wherever in it and at whatever
// level, fits it; another sound of the same length does not.
TEST(Matching, APieceOfTheClipFromAnywhereInItFits)
{
    const struct {
        const char* name;
        Recording recording;
        bool fits;
        double gain;
    } pieces[] = {
        {"the whole clip", Recording().Silence(3000).Click().Silence(3000), true, 1.0},
        {"its faint end, fainter", Recording().Silence(3000).Part(3400, Sound, 0.7).Silence(3000), true, 0.7},
        {"a stretch of its middle", Recording().Silence(3000).Part(1500, 2600).Silence(3000), true, 1.0},
        {"noise", Recording().Silence(3000).Noise(1100).Silence(3000), false, 0},
    };
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const std::vector<HeardClick> clicks = Find(piece.recording);
        ASSERT_EQ(clicks.size(), 1u);
        if (piece.fits) {
            EXPECT_GT(clicks[0].pieceFit, 0.99);
            EXPECT_NEAR(clicks[0].pieceGain, piece.gain, 0.02);
        } else {
            EXPECT_LT(clicks[0].pieceFit, 0.3);
        }
    }
}

TEST(Matching, ClicksApartAreCountedApart)
{
    const std::vector<HeardClick> clicks = Find(Recording().Silence(3000).Click().Silence(5000).Click().Silence(100));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NEAR(clicks[1].onsetMs - clicks[0].onsetMs, 1000.0 * (Sound + 5000) / SoundRate, 0.1);
    EXPECT_TRUE(clicks[0].whole && clicks[1].whole);
}

// A stall of the stream just before the clip's last, faint frames parts them from the click: they
// are no click of their own.
TEST(Matching, FaintFramesOnTheirOwnAreNoClick)
{
    const std::vector<HeardClick> clicks = Find(Recording().Silence(3000).Click().Silence(1500).Faint(22).Silence(3000));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0].whole);
    EXPECT_TRUE(Find(Recording().Silence(3000).Faint(22).Silence(3000)).empty());
}

// While the recording goes on, a click it has not yet seen the end of is left for later, whether
// it is still sounding or its last frame is not yet followed by enough silence.
TEST(Matching, AClickStillPlayingIsLeftForLater)
{
    const Recording playing = Recording().Silence(3000).Part(0, 3000);
    size_t next = 0;
    EXPECT_TRUE(FindClicks(playing.samples, Clip(), false, 0, next).empty());
    EXPECT_EQ(next, 3000u);
    const std::vector<HeardClick> ended = FindClicks(playing.samples, Clip(), true, 0, next);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].endArrived);
    EXPECT_EQ(next, playing.samples.size() / 2);

    const Recording justEnded = Recording().Silence(3000).Click().Silence(10);
    EXPECT_TRUE(FindClicks(justEnded.samples, Clip(), false, 0, next).empty());
}

}  // namespace
