// Records the session's sink with parec and finds the click in what it recorded.
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

#include "limits.h"
#include "programs.h"
#include "session.h"
#include "text.h"

namespace {

// The session names its files on Wine's Z: drive, which is the Unix root.
std::string UnixPath(const std::wstring& windowsPath)
{
    // An empty result means the path is not on Z:, which StartRecording takes as a failure.
    // Otherwise only the drive goes and the slashes turn: Z:\tmp\a.raw becomes /tmp/a.raw.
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

// Runs a shell command line as a Unix program.
bool StartShell(const std::string& command)
{
    // The command sits between double quotes so that sh gets it as one argument, so it must hold
    // none itself; Quoted uses single ones for that reason.
    return StartUnixProgram(L"Z:\\bin\\sh -c \"" + Widen(command) + L"\"");
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::wstring& path)
{
    // Asks for the attributes instead of opening the file, so it can be called often while the
    // file grows. A missing file gives -1, which callers can tell from an empty one.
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
    // The samples already held say where to go on, so no separate position is kept. This holds
    // only while samples is exactly the file's beginning.
    offset.QuadPart = static_cast<LONGLONG>(samples.size() * sizeof(int16_t));
    if (GetFileSizeEx(file, &size) && size.QuadPart > offset.QuadPart &&
        SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) {
        // A frame is two 16-bit samples, 4 bytes. Of 10 new bytes, 2 frames are read, and the
        // other 2 bytes wait for the next call.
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
        // Drops what a short read left unfilled, cut back to a whole frame: with 12 bytes wanted
        // and 5 still missing, 7 / 4 = 1 frame stays, which is 2 samples. The next call reads the
        // cut frame again.
        samples.resize(had + (frames * 4 - wanted) / 4 * 2);
    }
    CloseHandle(file);
}

}  // namespace

// The recording's first frame on the driver's clock. The file grows in steps as parec receives
// the sink's frames: every look at its size says that so many frames had arrived by then, so the
// earliest moment consistent with all the looks is where its first frame arrived.
struct SoundClock {
    std::wstring file;
    // Guards firstFrameMs, which WatchGrowth lowers while the driver's thread reads it.
    CRITICAL_SECTION lock;
    // Later than any real moment, so the first estimate always replaces it.
    double firstFrameMs = 1e300;
    volatile LONG stop = 0;
};

namespace {

DWORD WINAPI WatchGrowth(void* parameter)
{
    SoundClock* clock = static_cast<SoundClock*>(parameter);
    long long seen = 0;
    while (!clock->stop) {
        // The size must be read before the clock. A delay between the two then only makes the
        // estimate too late, and the minimum discards it; in the other order an estimate could
        // come out too early, and the minimum would keep it.
        const long long size = FileSize(clock->file);
        const double now = NowMs();
        if (size > seen) {
            seen = size;
            // At 44100 frames a second, 17640 bytes are 4410 frames or 100 ms of sound, so a look
            // at 5100 ms puts the first frame at 5000 ms.
            const double first = now - 1000.0 * static_cast<double>(size / 4) / SoundRate;
            EnterCriticalSection(&clock->lock);
            clock->firstFrameMs = std::min(clock->firstFrameMs, first);
            LeaveCriticalSection(&clock->lock);
        }
        Sleep(1);
    }
    return 0;
}

// Locked because a double is 8 bytes, which a 32-bit program may otherwise read half written.
double FirstFrameMs(SoundClock* clock)
{
    EnterCriticalSection(&clock->lock);
    const double first = clock->firstFrameMs;
    LeaveCriticalSection(&clock->lock);
    return first;
}

// Only clicks from that index on are placed; those reported earlier keep their times, even if the
// estimate has since moved.
void Place(std::vector<HeardClick>& clicks, size_t from, double firstFrameMs)
{
    for (size_t i = from; i < clicks.size(); ++i)
        clicks[i].driverMs = firstFrameMs + clicks[i].onsetMs;
}

}  // namespace

// Empty when recording can go ahead. The session's own reason comes first, since the other
// variables mean something only when it gives none.
std::string WhyNoSoundDevice()
{
    const std::wstring missing = SessionValue(SoundMissingVariable);
    if (!missing.empty())
        return Narrow(missing);
    for (const wchar_t* name : {SoundSourceVariable, SoundRecorderVariable, SoundRecordingsVariable})
        if (SessionValue(name).empty())
            return Narrow(name) + " is not set: the driver runs outside a session of wine-session.sh";
    if (ClickClip().empty())
        return "the session has no decoded click (TAPWELL_SOUND_CLICK)";
    return std::string();
}

const Samples& ClickClip()
{
    // Read once, at the first call, and kept for the whole run; an empty clip stays empty too.
    static const Samples clip = [] {
        Samples samples;
        const std::wstring path = SessionValue(SoundClickVariable);
        if (!path.empty())
            ReadMore(path, samples);
        return samples;
    }();
    return clip;
}

bool MciMayHang()
{
    typedef const char*(CDECL * Version)();
    // Wine's ntdll exports this function and Windows' does not, so on Windows the pointer is null
    // and the answer false. atoi stops at the dot: "10.3" gives 10, "9.0" gives 9.
    const auto version = reinterpret_cast<Version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    return version && std::atoi(version()) >= 10;
}

bool StartRecording(SoundRecording& recording)
{
    if (!WhyNoSoundDevice().empty())
        return false;
    static LONG count = 0;
    const std::wstring folder = SessionValue(SoundRecordingsVariable);
    // Wine reuses process ids from one prefix to the next: the clock tells runs apart.
    const std::wstring name = L"\\recording-" + std::to_wstring(static_cast<long long>(NowMs())) + L"-" +
                              std::to_wstring(InterlockedIncrement(&count)) + L".raw";
    recording = SoundRecording();
    recording.file = folder + name;
    recording.unixFile = UnixPath(recording.file);
    // The waits below and in StopRecording take the file's size and the .done file as signals, so
    // leftovers of the same name must go before the shell starts.
    DeleteFileW(recording.file.c_str());
    DeleteFileW((recording.file + L".done").c_str());
    const std::string file = Quoted(recording.unixFile);
    // parec hands on what it receives every 10 ms, which keeps the clock's steps small; the shell
    // notes its process id for the stop and marks its end.
    const std::string command = Quoted(UnixPath(SessionValue(SoundRecorderVariable))) + " -d " +
                                Quoted(Narrow(SessionValue(SoundSourceVariable))) +
                                " --format=s16le --rate=44100 --channels=2 --raw --latency-msec=10 " + file +
                                " 2>" + Quoted(recording.unixFile + ".log") + " & echo $! >" +
                                Quoted(recording.unixFile + ".pid") + "; wait; : >" +
                                Quoted(recording.unixFile + ".done");
    if (recording.unixFile.empty() || !StartShell(command))
        return false;
    // The clock's file and lock are set before the thread starts, because WatchGrowth uses both
    // without checking.
    recording.clock = new SoundClock;
    recording.clock->file = recording.file;
    InitializeCriticalSection(&recording.clock->lock);
    recording.watcher = CreateThread(nullptr, 0, WatchGrowth, recording.clock, 0, nullptr);
    const double start = NowMs();
    // Returns only once sound has arrived, so that what the caller does next falls within the
    // recording. A .done file this early means parec has already ended, and waiting longer would
    // gain nothing.
    while (FileSize(recording.file) <= 0) {
        if (NowMs() - start > AnswerLimitMs || FileExists(recording.file + L".done")) {
            StopRecording(recording);
            return false;
        }
        Sleep(5);
    }
    return true;
}

// Each call reads only the new part of the file, searches from where the last search left off and
// appends what it finds. The reference is to the recording's own list, which later calls extend.
const std::vector<HeardClick>& ClicksSoFar(SoundRecording& recording)
{
    if (recording.file.empty())
        return recording.clicks;
    ReadMore(recording.file, recording.samples);
    const size_t had = recording.clicks.size();
    size_t next = recording.analysed;
    const std::vector<HeardClick> found = FindClicks(recording.samples, ClickClip(), false, recording.analysed, next);
    recording.clicks.insert(recording.clicks.end(), found.begin(), found.end());
    recording.analysed = next;
    if (recording.clock)
        Place(recording.clicks, had, FirstFrameMs(recording.clock));
    return recording.clicks;
}

// Ends parec first, then the watcher, and only then reads the rest, so that the last search has
// the whole recording. An empty file name marks a recording never started or already stopped, and
// makes a second call return the same clicks.
std::vector<HeardClick> StopRecording(SoundRecording& recording, bool keep)
{
    if (recording.file.empty())
        return recording.clicks;
    const std::string pid = Quoted(recording.unixFile + ".pid");
    // test -s skips the kill when the shell has not yet written the process id.
    if (StartShell("test -s " + pid + " && kill $(cat " + pid + ")")) {
        const double start = NowMs();
        // The shell makes .done only after its wait returns, so once it is there parec writes no
        // more. The limit keeps a stuck recorder from hanging the test.
        while (!FileExists(recording.file + L".done") && NowMs() - start < AnswerLimitMs)
            Sleep(10);
    }
    if (recording.watcher) {
        recording.clock->stop = 1;
        // The thread must have ended before the lock and the clock it uses are deleted below.
        WaitForSingleObject(recording.watcher, INFINITE);
        CloseHandle(recording.watcher);
        recording.watcher = nullptr;
    }
    ReadMore(recording.file, recording.samples);
    const size_t had = recording.clicks.size();
    size_t next = recording.analysed;
    const std::vector<HeardClick> found = FindClicks(recording.samples, ClickClip(), true, recording.analysed, next);
    recording.clicks.insert(recording.clicks.end(), found.begin(), found.end());
    recording.analysed = next;
    if (recording.clock) {
        // Needs the clock's final estimate, so it comes before the clock is deleted.
        Place(recording.clicks, had, FirstFrameMs(recording.clock));
        DeleteCriticalSection(&recording.clock->lock);
        delete recording.clock;
        recording.clock = nullptr;
    }
    // The empty suffix is the recording itself; the others are the files the shell command made
    // beside it.
    if (!keep)
        for (const wchar_t* suffix : {L"", L".pid", L".done", L".log"})
            DeleteFileW((recording.file + suffix).c_str());
    // Cleared last, since the names deleted above are built from it.
    recording.file.clear();
    return recording.clicks;
}
