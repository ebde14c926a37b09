// Finding the click in a recording of the sink: each burst of sound laid against the clip.
#include "click_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int Loudness(const Samples& samples, size_t frame)
{
    return std::max(std::abs(static_cast<int>(samples[2 * frame])), std::abs(static_cast<int>(samples[2 * frame + 1])));
}

double Energy(const Samples& samples, size_t frame)
{
    const double left = samples[2 * frame], right = samples[2 * frame + 1];
    return left * left + right * right;
}

// A frame that can be heard: beyond the decoders' rounding.
bool Audible(const Samples& samples, size_t frame)
{
    return Loudness(samples, frame) > 2;
}

bool AudibleWithin(const Samples& samples, size_t from, size_t to)
{
    for (size_t frame = from; frame < to; ++frame)
        if (Audible(samples, frame))
            return true;
    return false;
}

// The clip reduced to what sounds of it: from its first frame that is not zero to its last, and
// its last audible frame, counted from the first.
struct ClipShape {
    size_t first = 0, frames = 0, lastAudible = 0;
    double energy = 0;
};

ClipShape ShapeOf(const Samples& clip)
{
    ClipShape shape;
    const size_t frames = clip.size() / 2;
    while (shape.first < frames && Loudness(clip, shape.first) == 0)
        ++shape.first;
    size_t end = frames;
    while (end > shape.first && Loudness(clip, end - 1) == 0)
        --end;
    shape.frames = end - shape.first;
    for (size_t i = shape.first; i < end; ++i) {
        shape.energy += Energy(clip, i);
        if (Audible(clip, i))
            shape.lastAudible = i - shape.first;
    }
    return shape;
}

// Silence that ends a burst: the clip holds none this long, and no click follows another so soon.
const size_t Parting = SoundRate / 100;
// The longest hole a late stream may leave in a click before it goes on.
const size_t LongestHole = SoundRate / 2;
// Frames that must agree with the clip where a stream goes on after a hole somewhere else than
// where the sink's clock has got to: enough to reach beyond the clip's faint first frames.
const size_t Confirmation = 1024;

// Whether a recorded sample is the clip's, within the decoders' rounding.
bool Same(int heard, int played)
{
    return std::abs(heard - played) <= 2 + std::abs(played) / 32;
}

bool SameFrame(const Samples& recording, size_t at, const Samples& clip, size_t c)
{
    return Same(recording[2 * at], clip[2 * c]) && Same(recording[2 * at + 1], clip[2 * c + 1]);
}

// How many frames from the recording's frame `at` on are the audible clip's from `from` on, up to
// `limit`, and the loudest clip sample among them.
size_t Agreeing(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t at, size_t from,
                size_t limit, int& peak)
{
    const size_t frames = recording.size() / 2;
    size_t n = 0;
    peak = 0;
    for (; n < limit && at + n < frames && from + n < shape.frames; ++n) {
        if (!SameFrame(recording, at + n, clip, shape.first + from + n))
            break;
        peak = std::max(peak, Loudness(clip, shape.first + from + n));
    }
    return n;
}

// The audible clip's frame that the recording's frame `at` is, searched from `from` on: the one
// that agrees longest, up to `enough` frames, and at least `least` frames with a clip sample of
// `loudest` or more among them; the clip's length if none does.
size_t Locate(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t at, size_t from,
              size_t least, size_t enough, int loudest)
{
    size_t best = shape.frames, bestLength = 0;
    for (size_t k = from; k < shape.frames && bestLength < enough; ++k) {
        int peak = 0;
        const size_t length = Agreeing(recording, clip, shape, at, k, enough, peak);
        if (length >= std::min(least, shape.frames - k) && length > bestLength && peak >= loudest) {
            best = k;
            bestLength = length;
        }
    }
    return best;
}

// The audible clip's frame where a stream goes on at the recording's frame `at`, searched from
// `from` on: confirmed over a stretch with a sample of 16 or more in it, or, in the clip's faint
// end, where no sample is that loud, with one that can be heard; the clip's length if none fits.
size_t Resume(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t at, size_t from)
{
    const size_t next = Locate(recording, clip, shape, at, from, 64, Confirmation, 16);
    return next < shape.frames ? next : Locate(recording, clip, shape, at, from, 64, Confirmation, 3);
}

// Where the audible clip fits a burst that starts at `start` when its samples are not the clip's
// (another level, another sound): the offset near it with the largest product.
size_t BestPlace(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t start)
{
    const size_t frames = recording.size() / 2;
    const size_t reach = SoundRate / 100;
    size_t best = start;
    double bestProduct = -1e300;
    for (size_t at = start > reach ? start - reach : 0; at <= start + reach; ++at) {
        double product = 0;
        for (size_t j = 0; j < shape.frames && at + j < frames; ++j)
            for (int channel = 0; channel < 2; ++channel)
                product += static_cast<double>(recording[2 * (at + j) + channel]) * clip[2 * (shape.first + j) + channel];
        if (product > bestProduct) {
            bestProduct = product;
            best = at;
        }
    }
    return best;
}

// Follows the clip through the burst that starts at `start`. Where its samples are the clip's it
// goes frame by frame, and a stream that Wine fed late shows as holes of silence, after which the
// clip goes on where the sink's clock has got to, or as a jump ahead with no silence, where Wine
// dropped what reached it too late: the frames in between count as missing, as do frames lost
// before the start. Where they are not the clip's, the clip is laid where it fits best. Sound that
// the clip does not explain counts against the correlation and the match. False while the
// recording ends before the click does; else `end` is the frame after the burst.
bool Follow(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t start, bool ended,
            HeardClick& heard, size_t& end)
{
    const size_t frames = recording.size() / 2;
    const size_t sure = 16;
    size_t k = Locate(recording, clip, shape, start, 0, sure, 256, 0);
    const bool exact = k < shape.frames;
    // A stream that reached Wine late loses its first frames as it loses later ones: a jump ahead.
    heard.skips += exact && k > 0;
    size_t i = start;
    if (!exact) {
        const size_t at = BestPlace(recording, clip, shape, start);
        k = at < start ? start - at : 0;
        i = at + k;
    }
    double product = 0, recorded = 0, paired = 0;
    bool lost = false;  // the recording left the clip and no jump ahead explains it
    for (size_t n = start; n < std::min(i, frames); ++n)
        recorded += Energy(recording, n);
    for (size_t n = 0; n < k; ++n)
        heard.missingFrames += Audible(clip, shape.first + n);
    heard.onsetMs = 1000.0 * (static_cast<double>(i) - static_cast<double>(k)) / SoundRate;
    while (k < shape.frames) {
        if (i >= frames) {
            if (!ended)
                return false;
            break;
        }
        const size_t c = shape.first + k;
        if (exact && Loudness(recording, i) == 0 && Audible(clip, c)) {
            size_t resume = i;
            while (resume < frames && resume - i < LongestHole && Loudness(recording, resume) == 0)
                ++resume;
            if (resume - i == LongestHole || (resume == frames && ended))
                break;
            if (resume + Confirmation > frames && !ended)
                return false;
            int peak = 0;
            size_t next = k + (resume - i);
            if (next >= shape.frames ||
                Agreeing(recording, clip, shape, resume, next, sure, peak) < std::min(sure, shape.frames - next))
                next = Resume(recording, clip, shape, resume, k);
            if (next == shape.frames)
                break;
            ++heard.holes;
            heard.holesMs += 1000.0 * static_cast<double>(resume - i) / SoundRate;
            for (; k < next; ++k)
                heard.missingFrames += Audible(clip, shape.first + k);
            i = resume;
            continue;
        }
        const bool agrees = SameFrame(recording, i, clip, c);
        if (exact && !agrees && !lost && Loudness(recording, i) != 0) {
            if (i + Confirmation > frames && !ended)
                return false;
            const size_t next = Resume(recording, clip, shape, i, k + 1);
            if (next < shape.frames) {
                ++heard.skips;
                for (; k < next; ++k)
                    heard.missingFrames += Audible(clip, shape.first + k);
                continue;
            }
            lost = true;
        }
        lost = lost && !agrees;
        for (int channel = 0; channel < 2; ++channel) {
            const double x = recording[2 * i + channel], y = clip[2 * c + channel];
            product += x * y;
            recorded += x * x;
            paired += y * y;
        }
        if (Loudness(recording, i) != 0) {
            heard.heardUntilMs = 1000.0 * static_cast<double>(c + 1) / SoundRate;
            heard.endArrived = heard.endArrived || k >= shape.lastAudible;
        } else if (Audible(clip, c)) {
            ++heard.missingFrames;
        }
        ++i;
        ++k;
    }
    for (; k < shape.frames; ++k)
        heard.missingFrames += Audible(clip, shape.first + k);
    size_t silence = 0;
    for (; i < frames && silence < Parting; ++i) {
        if (Loudness(recording, i) == 0) {
            ++silence;
        } else {
            silence = 0;
            recorded += Energy(recording, i);
        }
    }
    if (silence < Parting && !ended)
        return false;
    end = i - silence;
    heard.correlation = recorded > 0 ? product / std::sqrt(recorded * shape.energy) : 0;
    heard.match = recorded > 0 && paired > 0 ? product / std::sqrt(recorded * paired) : 0;
    heard.gain = paired > 0 ? product / paired : 0;
    heard.whole = heard.missingFrames == 0;
    return true;
}

// Lays the burst at `start`, up to its first parting silence and no longer than the clip, against
// each stretch of the clip as long as it: the sound of a piece from elsewhere than the clip's
// start, as a stale buffer of an earlier stream, is told from another sound.
void FitAnywhere(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t start,
                 HeardClick& heard)
{
    const size_t frames = recording.size() / 2;
    size_t end = start, silence = 0;
    for (size_t i = start; i < frames && silence < Parting && i - start < shape.frames; ++i) {
        silence = Loudness(recording, i) == 0 ? silence + 1 : 0;
        if (silence == 0)
            end = i + 1;
    }
    double recorded = 0;
    for (size_t i = start; i < end; ++i)
        recorded += Energy(recording, i);
    const size_t length = end - start;
    for (size_t at = 0; at + length <= shape.frames; ++at) {
        double product = 0, paired = 0;
        for (size_t j = 0; j < length; ++j) {
            const size_t c = shape.first + at + j;
            for (int channel = 0; channel < 2; ++channel) {
                product += static_cast<double>(recording[2 * (start + j) + channel]) * clip[2 * c + channel];
                paired += static_cast<double>(clip[2 * c + channel]) * clip[2 * c + channel];
            }
        }
        const double fit = recorded > 0 && paired > 0 ? product / std::sqrt(recorded * paired) : 0;
        if (fit > heard.pieceFit) {
            heard.pieceFit = fit;
            heard.pieceGain = product / paired;
        }
    }
}

}  // namespace

std::vector<HeardClick> FindClicks(const Samples& recording, const Samples& clip, bool ended, size_t from,
                                   size_t& next)
{
    std::vector<HeardClick> clicks;
    const ClipShape shape = ShapeOf(clip);
    const size_t frames = recording.size() / 2;
    next = from;
    while (next < frames) {
        size_t start = next;
        while (start < frames && Loudness(recording, start) == 0)
            ++start;
        if (start == frames || shape.frames == 0) {
            next = frames;
            break;
        }
        HeardClick heard;
        size_t end = start;
        if (!Follow(recording, clip, shape, start, ended, heard, end)) {
            next = start;
            break;
        }
        // Sound that cannot be heard is no click: the clip's last frames are that faint, and a
        // stream that stalls just before them parts them from the click as a burst of their own.
        if (AudibleWithin(recording, start, end)) {
            FitAnywhere(recording, clip, shape, start, heard);
            clicks.push_back(heard);
        }
        next = end;
    }
    return clicks;
}
