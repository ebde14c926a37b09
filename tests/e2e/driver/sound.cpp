// Records the session's sink with parec and finds the click in what it recorded.
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace {

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

std::string Narrow(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
    return narrow;
}

std::wstring Widen(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// The session names its files on Wine's Z: drive, which is the Unix root.
std::string UnixPath(const std::wstring& windowsPath)
{
    if (windowsPath.size() < 3 || towupper(windowsPath[0]) != L'Z' || windowsPath[1] != L':')
        return std::string();
    std::string path = Narrow(windowsPath.substr(2));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Single quotes for sh; the session's paths hold none.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Runs a shell command line as a Unix program. Wine gives no handle to wait on for one, so its
// effects are waited for instead.
bool StartShell(const std::string& command)
{
    std::wstring commandLine = L"Z:\\bin\\sh -c \"" + Widen(command) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return true;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Appends what the file holds beyond `samples`, whole frames only.
void ReadMore(const std::wstring& path, Samples& samples)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size, offset;
    offset.QuadPart = static_cast<LONGLONG>(samples.size() * sizeof(int16_t));
    if (GetFileSizeEx(file, &size) && size.QuadPart > offset.QuadPart &&
        SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) {
        const size_t frames = static_cast<size_t>(size.QuadPart - offset.QuadPart) / 4;
        const size_t had = samples.size();
        samples.resize(had + frames * 2);
        DWORD read = 0;
        char* at = reinterpret_cast<char*>(&samples[had]);
        size_t wanted = frames * 4;
        while (wanted > 0 && ReadFile(file, at, static_cast<DWORD>(std::min<size_t>(wanted, 1 << 24)), &read, nullptr) &&
               read > 0) {
            at += read;
            wanted -= read;
        }
        samples.resize(had + (frames * 4 - wanted) / 4 * 2);
    }
    CloseHandle(file);
}

int Loudness(const Samples& samples, size_t frame)
{
    return std::max(std::abs(static_cast<int>(samples[2 * frame])), std::abs(static_cast<int>(samples[2 * frame + 1])));
}

double Energy(const Samples& samples, size_t frame)
{
    const double left = samples[2 * frame], right = samples[2 * frame + 1];
    return left * left + right * right;
}

// A frame of the clip that can be heard: beyond the decoders' rounding.
bool Audible(const Samples& clip, size_t frame)
{
    return Loudness(clip, frame) > 2;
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

// How many frames from the recording's frame `at` on are the audible clip's from `from` on, up to
// `limit`, and the loudest clip sample among them.
size_t Agreeing(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t at, size_t from,
                size_t limit, int& peak)
{
    const size_t frames = recording.size() / 2;
    size_t n = 0;
    peak = 0;
    for (; n < limit && at + n < frames && from + n < shape.frames; ++n) {
        const size_t i = 2 * (at + n), c = 2 * (shape.first + from + n);
        if (!Same(recording[i], clip[c]) || !Same(recording[i + 1], clip[c + 1]))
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
// clip goes on where the sink's clock has got to: the frames in between were dropped and count as
// missing, as do frames lost before the start. Where they are not the clip's, the clip is laid
// where it fits best. Sound that the clip does not explain counts against the correlation. False
// while the recording ends before the click does; else `end` is the frame after the burst.
bool Follow(const Samples& recording, const Samples& clip, const ClipShape& shape, size_t start, bool ended,
            HeardClick& heard, size_t& end)
{
    const size_t frames = recording.size() / 2;
    const size_t sure = 16;
    size_t k = Locate(recording, clip, shape, start, 0, sure, 256, 0);
    const bool exact = k < shape.frames;
    size_t i = start;
    if (!exact) {
        const size_t at = BestPlace(recording, clip, shape, start);
        k = at < start ? start - at : 0;
        i = at + k;
    }
    double product = 0, recorded = 0, paired = 0;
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
                next = Locate(recording, clip, shape, resume, k, 64, Confirmation, 16);
            if (next == shape.frames)
                break;
            ++heard.holes;
            heard.holesMs += 1000.0 * static_cast<double>(resume - i) / SoundRate;
            for (; k < next; ++k)
                heard.missingFrames += Audible(clip, shape.first + k);
            i = resume;
            continue;
        }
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
    heard.gain = paired > 0 ? product / paired : 0;
    heard.whole = heard.missingFrames == 0;
    return true;
}

// The clicks from frame `from` on that have ended; `next` is where to go on once more has been
// recorded.
std::vector<HeardClick> FindFrom(const Samples& recording, const Samples& clip, bool ended, size_t from,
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
        clicks.push_back(heard);
        next = end;
    }
    return clicks;
}

}  // namespace

// The recording's first frame on the driver's clock. The file grows in steps as parec receives
// the sink's frames: every look at its size says that so many frames had arrived by then, so the
// earliest moment consistent with all the looks is where its first frame arrived.
struct SoundClock {
    std::wstring file;
    CRITICAL_SECTION lock;
    double firstFrameMs = 1e300;
    volatile LONG stop = 0;
};

namespace {

DWORD WINAPI WatchGrowth(void* parameter)
{
    SoundClock* clock = static_cast<SoundClock*>(parameter);
    long long seen = 0;
    while (!clock->stop) {
        const long long size = FileSize(clock->file);
        const double now = SoundClockMs();
        if (size > seen) {
            seen = size;
            const double first = now - 1000.0 * static_cast<double>(size / 4) / SoundRate;
            EnterCriticalSection(&clock->lock);
            clock->firstFrameMs = std::min(clock->firstFrameMs, first);
            LeaveCriticalSection(&clock->lock);
        }
        Sleep(1);
    }
    return 0;
}

double FirstFrameMs(SoundClock* clock)
{
    EnterCriticalSection(&clock->lock);
    const double first = clock->firstFrameMs;
    LeaveCriticalSection(&clock->lock);
    return first;
}

void Place(std::vector<HeardClick>& clicks, size_t from, double firstFrameMs)
{
    for (size_t i = from; i < clicks.size(); ++i)
        clicks[i].driverMs = firstFrameMs + clicks[i].onsetMs;
}

}  // namespace

std::string SoundMissing()
{
    const std::wstring missing = Environment(L"TAPWELL_SOUND_MISSING");
    if (!missing.empty())
        return Narrow(missing);
    for (const wchar_t* name : {L"TAPWELL_SOUND_SOURCE", L"TAPWELL_SOUND_PAREC", L"TAPWELL_SOUND_RECORDINGS"})
        if (Environment(name).empty())
            return Narrow(name) + " is not set: the driver runs outside a session of wine-session.sh";
    if (ClickClip().empty())
        return "the session has no decoded click (TAPWELL_SOUND_CLICK)";
    return std::string();
}

double SoundClockMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

const Samples& ClickClip()
{
    static const Samples clip = [] {
        Samples samples;
        const std::wstring path = Environment(L"TAPWELL_SOUND_CLICK");
        if (!path.empty())
            ReadMore(path, samples);
        return samples;
    }();
    return clip;
}

std::vector<HeardClick> FindClicks(const Samples& recording, const Samples& clip, bool ended)
{
    size_t next = 0;
    return FindFrom(recording, clip, ended, 0, next);
}

bool StartRecording(SoundRecording& recording)
{
    if (!SoundMissing().empty())
        return false;
    static LONG count = 0;
    const std::wstring folder = Environment(L"TAPWELL_SOUND_RECORDINGS");
    // Wine reuses process ids from one prefix to the next: the clock tells runs apart.
    const std::wstring name = L"\\recording-" + std::to_wstring(static_cast<long long>(SoundClockMs())) + L"-" +
                              std::to_wstring(InterlockedIncrement(&count)) + L".raw";
    recording = SoundRecording();
    recording.file = folder + name;
    recording.unixFile = UnixPath(recording.file);
    DeleteFileW(recording.file.c_str());
    DeleteFileW((recording.file + L".done").c_str());
    const std::string file = Quoted(recording.unixFile);
    // parec hands on what it receives every 10 ms, which keeps the clock's steps small; the shell
    // notes its process id for the stop and marks its end.
    const std::string command = Quoted(UnixPath(Environment(L"TAPWELL_SOUND_PAREC"))) + " -d " +
                                Quoted(Narrow(Environment(L"TAPWELL_SOUND_SOURCE"))) +
                                " --format=s16le --rate=44100 --channels=2 --raw --latency-msec=10 " + file +
                                " 2>" + Quoted(recording.unixFile + ".log") + " & echo $! >" +
                                Quoted(recording.unixFile + ".pid") + "; wait; : >" +
                                Quoted(recording.unixFile + ".done");
    if (recording.unixFile.empty() || !StartShell(command))
        return false;
    recording.clock = new SoundClock;
    recording.clock->file = recording.file;
    InitializeCriticalSection(&recording.clock->lock);
    recording.watcher = CreateThread(nullptr, 0, WatchGrowth, recording.clock, 0, nullptr);
    const double start = SoundClockMs();
    while (FileSize(recording.file) <= 0) {
        if (SoundClockMs() - start > 10000 || FileExists(recording.file + L".done")) {
            StopRecording(recording);
            return false;
        }
        Sleep(5);
    }
    return true;
}

const std::vector<HeardClick>& ClicksSoFar(SoundRecording& recording)
{
    if (recording.file.empty())
        return recording.clicks;
    ReadMore(recording.file, recording.samples);
    const size_t had = recording.clicks.size();
    size_t next = recording.analysed;
    const std::vector<HeardClick> found = FindFrom(recording.samples, ClickClip(), false, recording.analysed, next);
    recording.clicks.insert(recording.clicks.end(), found.begin(), found.end());
    recording.analysed = next;
    if (recording.clock)
        Place(recording.clicks, had, FirstFrameMs(recording.clock));
    return recording.clicks;
}

std::vector<HeardClick> StopRecording(SoundRecording& recording, bool keep)
{
    if (recording.file.empty())
        return recording.clicks;
    const std::string pid = Quoted(recording.unixFile + ".pid");
    if (StartShell("test -s " + pid + " && kill $(cat " + pid + ")")) {
        const double start = SoundClockMs();
        while (!FileExists(recording.file + L".done") && SoundClockMs() - start < 10000)
            Sleep(10);
    }
    if (recording.watcher) {
        recording.clock->stop = 1;
        WaitForSingleObject(recording.watcher, INFINITE);
        CloseHandle(recording.watcher);
        recording.watcher = nullptr;
    }
    ReadMore(recording.file, recording.samples);
    const size_t had = recording.clicks.size();
    size_t next = recording.analysed;
    const std::vector<HeardClick> found = FindFrom(recording.samples, ClickClip(), true, recording.analysed, next);
    recording.clicks.insert(recording.clicks.end(), found.begin(), found.end());
    recording.analysed = next;
    if (recording.clock) {
        Place(recording.clicks, had, FirstFrameMs(recording.clock));
        DeleteCriticalSection(&recording.clock->lock);
        delete recording.clock;
        recording.clock = nullptr;
    }
    if (!keep)
        for (const wchar_t* suffix : {L"", L".pid", L".done", L".log"})
            DeleteFileW((recording.file + suffix).c_str());
    recording.file.clear();
    return recording.clicks;
}
