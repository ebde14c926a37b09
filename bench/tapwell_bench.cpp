// Measures the real program under Wine beside its floors, in one run on one display and prefix,
// and writes one CSV row per figure; tools/bench runs it once per build and prints the table.
//   tapwell-bench.exe --build NAME --csv FILE [--peer XDOTOOL|none]
// The folder that TAPWELL_DIR names holds tapwell.exe, tapwell-floor.exe and button.mp3; XDOTOOL
// is the Windows path of the Unix xdotool, which types the same texts as a peer, and none says
// that it is absent.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/programs.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

double NowMs()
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

// Every WM_CHAR that reaches the target, with the moment the bench handled it: typed units, and
// '\r' for each Enter.
struct Arrival {
    double ms;
    wchar_t unit;
};
std::vector<Arrival> arrivals;

// Handles this thread's messages for a while; the wait ends at the first input, so arrivals are
// logged within a millisecond or so.
void Pump(double milliseconds, DWORD slice = 1)
{
    const double end = NowMs() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    } while (NowMs() < end);
}

// Pumps until the condition holds; the time it took, or a negative value after the timeout.
template <typename Condition>
double MsUntil(Condition condition, double timeoutMs)
{
    const double start = NowMs();
    while (!condition()) {
        if (NowMs() - start > timeoutMs)
            return -1;
        Pump(0);
    }
    return NowMs() - start;
}

// Pumps until no unit has arrived for quietMs, or until `enough` units have arrived.
void WaitUntilQuiet(double quietMs, size_t enough, double timeoutMs)
{
    size_t seen = arrivals.size();
    double quietSince = NowMs();
    MsUntil(
        [&] {
            if (arrivals.size() != seen) {
                seen = arrivals.size();
                quietSince = NowMs();
            }
            return arrivals.size() >= enough || NowMs() - quietSince > quietMs;
        },
        timeoutMs);
}

// Press times wander over the 50 ms polling period, so that the figures cover every phase.
int Jitter()
{
    static unsigned state = 12345;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % 50);
}

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[rank == 0 ? 0 : rank - 1];
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

struct Options {
    std::string build = "win64";
    std::wstring csv;
    bool peer = false;  // only one build's run measures the peer, which does not depend on it
    std::wstring xdotool;
};
Options options;
FILE* csv = nullptr;

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// One figure: the median and 95th percentile of its samples, beside the floor's value (negative
// when there is none). A figure without samples says why in its note.
void Row(const char* section, const std::string& label, const char* unit, const std::vector<double>& samples,
         double floor, const std::string& floorIs, const std::string& note = "")
{
    char figures[128] = ",,0";
    if (!samples.empty())
        std::snprintf(figures, sizeof figures, "%.3f,%.3f,%zu", Median(samples), Percentile(samples, 0.95),
                      samples.size());
    const std::string why = note.empty() && floor < 0 && !samples.empty() ? "the floor gave no figure" : note;
    char floorText[32] = "";
    if (floor >= 0)
        std::snprintf(floorText, sizeof floorText, "%.3f", floor);
    std::fprintf(csv, "%s,%s,%s,%s,%s,%s,%s,%s\n", section, Quoted(label).c_str(), options.build.c_str(), unit,
                 figures, floorText, Quoted(floorIs).c_str(), Quoted(why).c_str());
    std::fflush(csv);
}

void Stage(const char* what)
{
    static const double start = NowMs();
    std::printf("[%4.0f s] %s\n", (NowMs() - start) / 1000, what);
    std::fflush(stdout);
}

double MedianOr(const std::vector<double>& samples, double otherwise)
{
    return samples.empty() ? otherwise : Median(samples);
}

// ---------------------------------------------------------------- the programs

struct Program {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    double startMs = -1;  // process created to its window shown
    int unixPid = 0;
};

// Wine 8 answers GetProcessTimes for another process with the caller's own times, and gives no
// private bytes for it, so the bench reads what Linux says of the process through Z:\proc. The
// process is the one of this prefix whose command line names the program and that no Program
// holds yet: programs are started one at a time.
std::vector<int> claimedPids;

std::string ReadUnixFile(const std::string& path)
{
    std::string content;
    const HANDLE handle = CreateFileA(("Z:" + path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return content;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &read, nullptr) && read > 0)
        content.append(chunk, read);
    CloseHandle(handle);
    return content;
}

std::vector<std::string> UnixFolder(const std::string& path)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(("Z:" + path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (found.cFileName[0] >= '0' && found.cFileName[0] <= '9')
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

int FindUnixPid(const char* exe)
{
    char prefix[MAX_PATH] = "";
    GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    const std::string marker = std::string("WINEPREFIX=") + prefix + '\0';
    for (const std::string& name : UnixFolder("\\proc")) {
        const int pid = std::atoi(name.c_str());
        if (std::find(claimedPids.begin(), claimedPids.end(), pid) != claimedPids.end() ||
            ReadUnixFile("\\proc\\" + name + "\\cmdline").find(exe) == std::string::npos ||
            ReadUnixFile("\\proc\\" + name + "\\environ").find(marker) == std::string::npos)
            continue;
        claimedPids.push_back(pid);
        return pid;
    }
    return 0;
}

// CPU time of the process's threads that live now, from the scheduler's nanosecond counts.
double CpuMs(const Program& program)
{
    const std::string tasks = "\\proc\\" + std::to_string(program.unixPid) + "\\task";
    double ns = 0;
    for (const std::string& task : UnixFolder(tasks))
        ns += std::atof(ReadUnixFile(tasks + "\\" + task + "\\schedstat").c_str());
    return ns / 1e6;
}

// The process's private memory as Linux counts it: its resident anonymous pages.
double PrivateMiB(const Program& program)
{
    const std::string status = ReadUnixFile("\\proc\\" + std::to_string(program.unixPid) + "\\status");
    const size_t at = status.find("RssAnon:");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 8) / 1024;
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && IsWindowVisible(window) && ClassOf(window) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Starts one of the programs of the build folder, in that folder where the click sound lies
// unless told otherwise, and waits for its window when it has one.
bool Launch(const wchar_t* exe, const std::wstring& arguments, const wchar_t* className, Program& program,
            const std::wstring& workingDir = L"")
{
    const double start = NowMs();
    if (!StartBuildProgram(exe, arguments, workingDir, program.process))
        return false;
    if (className) {
        WindowSearch search = {program.process.dwProcessId, className, nullptr};
        const double waited = MsUntil(
            [&] {
                EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
                return search.found != nullptr;
            },
            30000);
        program.window = search.found;
        program.startMs = waited < 0 ? -1 : NowMs() - start;
        if (!program.window)
            return false;
    }
    std::string name;
    for (const wchar_t* c = exe; *c; ++c)
        name += static_cast<char>(*c);
    MsUntil([&] { return (program.unixPid = FindUnixPid(name.c_str())) != 0; }, 10000);
    return true;
}

void End(Program& program)
{
    if (!program.process.hProcess)
        return;
    if (WaitForSingleObject(program.process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(program.process.hProcess, 1);
        WaitForSingleObject(program.process.hProcess, 10000);
    }
    ForgetProgram(program.process);
    claimedPids.erase(std::remove(claimedPids.begin(), claimedPids.end(), program.unixPid), claimedPids.end());
    program = Program();
}

bool Ended(const Program& program)
{
    return WaitForSingleObject(program.process.hProcess, 0) == WAIT_OBJECT_0;
}

ProgramRun AsRun(const Program& program)
{
    ProgramRun run;
    run.process = program.process;
    run.main = program.window;
    return run;
}

// The window whose text reads Ready, Running or Paused: the program's StatusValue, the floor's
// one STATIC.
HWND StatusOf(const Program& program, bool tapwell)
{
    if (tapwell)
        return MainControlsOf(AsRun(program)).status;
    return GetWindow(program.window, GW_CHILD);
}

// ---------------------------------------------------------------- the target and the keys

// The target is a bare window that logs what it receives and draws nothing: Wine's EDIT takes
// 10 to 30 ms of the bench's own thread for each character, which would delay every arrival
// after it and hide the pace that is measured.
HWND target = nullptr;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        arrivals.push_back({NowMs(), static_cast<wchar_t>(wParam)});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateTarget()
{
    return CreateDriverWindow(L"TapwellBenchSink", TargetProc, L"Target", 720, 100, nullptr);
}

void Focus()
{
    if (GetFocus() != target || GetForegroundWindow() != target)
        FocusDriverWindow(target, target);
}

void Clear()
{
    arrivals.clear();
}

std::wstring Arrived()
{
    std::wstring text;
    for (const Arrival& arrival : arrivals)
        text += arrival.unit;
    return text;
}

size_t UnitsSince(size_t from)
{
    size_t units = 0;
    for (size_t i = from; i < arrivals.size(); ++i)
        units += arrivals[i].unit != L'\r';
    return units;
}

size_t Enters()
{
    return static_cast<size_t>(std::count_if(arrivals.begin(), arrivals.end(),
                                             [](const Arrival& arrival) { return arrival.unit == L'\r'; }));
}

// Presses F5 and keeps it down until both the first unit and "Running" are seen. Negative
// times mean unseen.
void PressStart(HWND status, double& toUnit, double& toRunning)
{
    const size_t before = arrivals.size();
    PressKey(VK_F5);
    const double start = NowMs();
    double runningAt = -1;
    MsUntil(
        [&] {
            if (runningAt < 0 && TextOf(status) == L"Running")
                runningAt = NowMs();
            return runningAt >= 0 && arrivals.size() > before;
        },
        10000);
    ReleaseKey(VK_F5);
    toUnit = arrivals.size() > before ? arrivals[before].ms - start : -1;
    toRunning = runningAt < 0 ? -1 : runningAt - start;
}

// Presses F4 until "Paused" is seen, then waits until typing has stopped. The last unit may
// have come before the press: typing then stopped at once.
void PressPause(HWND status, double& toLastUnit, double& toPaused)
{
    PressKey(VK_F4);
    const double start = NowMs();
    toPaused = MsUntil([&] { return TextOf(status) == L"Paused"; }, 10000);
    ReleaseKey(VK_F4);
    WaitUntilQuiet(150, SIZE_MAX, 20000);
    toLastUnit = 0;
    for (size_t i = arrivals.size(); i-- > 0;)
        if (arrivals[i].unit != L'\r') {
            toLastUnit = std::max(0.0, arrivals[i].ms - start);
            break;
        }
}

// Sets the text and the speed of a running Tapwell.
void Prepare(const Program& tapwell, const std::wstring& text, int speed)
{
    const MainControls controls = MainControlsOf(AsRun(tapwell));
    SetTextOf(controls.input, text);
    SendToProgram(controls.speed, CB_SETCURSEL, speed, 0);
}

// ---------------------------------------------------------------- what is typed

struct Speed {
    int index;
    const char* name;
    int intervalMs;
};
const Speed speeds[] = {{0, "Low", 1000}, {1, "Medium", 200}, {2, "High", 50}};

// A hundred units with a few that a US keyboard map lacks, for the peer's sake.
const std::wstring texts[] = {
    L"x",
    L"tapwell 10",
    L"Gr\u00fc\u00dfe aus K\u00f6ln: the quick brown fox jumps over the lazy dog, 0123456789 times; "
    L"\u00e7a va? \u20ac50, all fine.",
};

const char* const notStarted = "the program did not show its window";
const char* const notFound = "the process was not found under /proc";

std::string Units(const std::wstring& text)
{
    return std::to_string(text.size()) + (text.size() == 1 ? " unit" : " units");
}

// ---------------------------------------------------------------- the measurements

// What is pressed: the program, started where its click sound lies or in a folder without it, or
// one of the two reaction floors, the second of which plays the program's click sound before it
// types.
enum Subject { Tapwell, TapwellWithoutSound, ReactionFloor, SoundFloor };

bool IsTapwell(Subject subject)
{
    return subject == Tapwell || subject == TapwellWithoutSound;
}

bool LaunchSubject(Subject subject, Program& program)
{
    if (IsTapwell(subject))
        return Launch(L"tapwell.exe", L"", L"TapwellGUI", program,
                      SoundFolder(subject == Tapwell ? SoundPresent : SoundMissing));
    return Launch(L"tapwell-floor.exe", subject == SoundFloor ? L"reaction sound" : L"reaction", L"TapwellFloor",
                  program);
}

// A run starts a program, presses F5 once while the click sound's device is cold, pauses, and
// ends the program as a user would: by YES in its exit popup, or a floor by closing its window.
struct Run {
    double start = -1, unit = -1, running = -1, exit = -1;
};

Run RunOnce(Subject subject)
{
    Run run;
    Program program;
    if (!LaunchSubject(subject, program)) {
        End(program);
        return run;
    }
    run.start = program.startMs;
    Pump(300);  // the watcher's first poll
    if (IsTapwell(subject))
        Prepare(program, L"x", 2);
    Clear();
    Focus();
    Pump(Jitter());
    const HWND status = StatusOf(program, IsTapwell(subject));
    double toLast, toPaused;
    PressStart(status, run.unit, run.running);
    Pump(300);
    PressPause(status, toLast, toPaused);
    if (IsTapwell(subject)) {
        const ProgramRun asRun = AsRun(program);
        const HWND popup = OpenExitPopup(asRun);
        if (popup) {
            ClickAt(CentreOnScreen(ChildrenInOrder(popup)[2]));
            if (MsUntil([&] { return FindExitPopup(asRun) == nullptr; }, 10000) >= 0)
                run.exit = MsUntil([&] { return Ended(program); }, 10000);
        }
    } else {
        PostMessageW(program.window, WM_CLOSE, 0, 0);
        run.exit = MsUntil([&] { return Ended(program); }, 10000);
    }
    End(program);
    return run;
}

// F5 to the first unit with button.mp3 in the working folder and without it, in the same run, so
// that a reader sees whether a start without the file is any slower.
void SoundFileRows(const char* presses, const std::vector<double>& present, double floor,
                   const std::vector<double>& missing, const char* whyMissing)
{
    const std::string label = std::string("F5 to first unit, ") + presses;
    Row("Sound file", label + ", with button.mp3", "ms", present, floor, "reaction floor",
        present.empty() ? "not seen within 10 s" : "");
    Row("Sound file", label + ", no button.mp3", "ms", missing, MedianOr(present, -1), "with button.mp3",
        missing.empty() ? whyMissing : "");
}

// The runs of the program, with its click sound and without, and of the floors alternate, so that
// a change in the machine's load falls on all four.
void MeasureRuns()
{
    std::vector<double> start, unit, running, exit, withoutSoundUnit;
    std::vector<double> floorStart, floorUnit, floorRunning, floorExit, soundUnit;
    const auto keep = [](std::vector<double>& samples, double value) {
        if (value >= 0)
            samples.push_back(value);
    };
    for (int i = 0; i < 5; ++i) {
        const Run program = RunOnce(Tapwell);
        keep(start, program.start);
        keep(unit, program.unit);
        keep(running, program.running);
        keep(exit, program.exit);
        const Run floor = RunOnce(ReactionFloor);
        keep(floorStart, floor.start);
        keep(floorUnit, floor.unit);
        keep(floorRunning, floor.running);
        keep(floorExit, floor.exit);
        keep(soundUnit, RunOnce(SoundFloor).unit);
        keep(withoutSoundUnit, RunOnce(TapwellWithoutSound).unit);
    }
    const char* why = start.empty() ? notStarted : "not seen within 10 s";
    Row("Start", "process created to window shown", "ms", start, MedianOr(floorStart, -1),
        "reaction floor: its window shown", start.empty() ? why : "");
    Row("Start", "popup gone after YES to process ended", "ms", exit, MedianOr(floorExit, -1),
        "reaction floor: WM_CLOSE to ended", exit.empty() ? why : "");
    Row("Reaction", "F5 to first unit, first press", "ms", unit, MedianOr(floorUnit, -1),
        "reaction floor: first press", unit.empty() ? why : "");
    Row("Reaction", "F5 to first unit, first press (sound floor)", "ms", unit, MedianOr(soundUnit, -1),
        "sound floor: first press", unit.empty() ? why : "");
    Row("Reaction", "F5 to Running, first press", "ms", running, MedianOr(floorRunning, -1),
        "reaction floor: first press", running.empty() ? why : "");
    SoundFileRows("first press", unit, MedianOr(floorUnit, -1), withoutSoundUnit, why);
}

struct Reactions {
    bool started = false;
    std::vector<double> unit, running, lastUnit, paused;
};

Reactions PressRepeatedly(const Program& program, bool tapwell, int presses)
{
    Reactions reactions;
    const HWND status = StatusOf(program, tapwell);
    for (int i = 0; i <= presses; ++i) {
        Clear();
        Focus();
        Pump(300 + Jitter());  // past the watcher's 250 ms after the last action
        double toUnit, toRunning, toLast, toPaused;
        PressStart(status, toUnit, toRunning);
        Pump(300 + Jitter());
        PressPause(status, toLast, toPaused);
        if (i == 0)
            continue;  // the first press of the run is measured apart
        if (toUnit >= 0)
            reactions.unit.push_back(toUnit);
        if (toRunning >= 0)
            reactions.running.push_back(toRunning);
        reactions.lastUnit.push_back(toLast);
        if (toPaused >= 0)
            reactions.paused.push_back(toPaused);
    }
    return reactions;
}

// The program and the floors all poll F5 whichever window is in front, so each is pressed alone,
// in a process of its own.
Reactions Press(Subject subject)
{
    const int presses = 30;
    Reactions reactions;
    Program program;
    if (LaunchSubject(subject, program)) {
        Pump(300);
        if (IsTapwell(subject))
            Prepare(program, texts[2], 2);
        reactions = PressRepeatedly(program, IsTapwell(subject), presses);
        reactions.started = true;
    }
    End(program);
    return reactions;
}

void ReactionRows(const Reactions& program, const Reactions& withoutSound, const Reactions& floor,
                  const Reactions& sound)
{
    const std::string what = ", later presses";
    const char* unseen = program.started ? "not seen within 10 s" : notStarted;
    Row("Reaction", "F5 to first unit" + what, "ms", program.unit, MedianOr(floor.unit, -1), "reaction floor",
        program.unit.empty() ? unseen : "");
    Row("Reaction", "F5 to first unit" + what + " (sound floor)", "ms", program.unit, MedianOr(sound.unit, -1),
        "sound floor", program.unit.empty() ? unseen : "");
    Row("Reaction", "F5 to Running" + what, "ms", program.running, MedianOr(floor.running, -1),
        "reaction floor", program.running.empty() ? unseen : "");
    Row("Reaction", "F4 to last unit" + what, "ms", program.lastUnit, MedianOr(floor.paused, -1),
        "reaction floor: F4 to Paused", program.lastUnit.empty() ? unseen : "");
    Row("Reaction", "F4 to Paused" + what, "ms", program.paused, MedianOr(floor.paused, -1),
        "reaction floor", program.paused.empty() ? unseen : "");
    SoundFileRows("later presses", program.unit, MedianOr(floor.unit, -1), withoutSound.unit,
                  withoutSound.started ? "not seen within 10 s" : notStarted);
}

// Enter to Enter over at least ten cycles of each text at each speed, and the time a unit takes
// inside the lines of the longest text: first unit to last over the gaps between them.
void MeasurePace(const Program& tapwell)
{
    const int cycles = 10;
    const HWND status = StatusOf(tapwell, true);
    std::vector<double> perUnit;
    for (const Speed& speed : speeds)
        for (const std::wstring& text : texts) {
            const bool longest = &text == &texts[2];
            const double design = speed.intervalMs + 10 + 8.0 * static_cast<double>(text.size());
            Clear();
            if (tapwell.window) {
                Prepare(tapwell, text, speed.index);
                Focus();
                Pump(300);
                double toUnit, toRunning, toLast, toPaused;
                PressStart(status, toUnit, toRunning);
                MsUntil([&] { return Enters() > cycles; }, 3 * design * (cycles + 1) + 10000);
                PressPause(status, toLast, toPaused);
            }
            std::vector<double> periods;
            double lastEnter = -1;
            size_t lineStart = 0;
            for (size_t i = 0; i < arrivals.size(); ++i) {
                if (arrivals[i].unit != L'\r')
                    continue;
                if (lastEnter >= 0 && periods.size() < cycles) {
                    periods.push_back(arrivals[i].ms - lastEnter);
                    if (longest && i - lineStart == text.size())
                        perUnit.push_back((arrivals[i - 1].ms - arrivals[lineStart].ms) /
                                           static_cast<double>(text.size() - 1));
                }
                lastEnter = arrivals[i].ms;
                lineStart = i + 1;
            }
            Row("Pace", "Enter to Enter, " + Units(text) + ", " + speed.name, "ms", periods, design,
                "design: interval + 10 ms + 8 ms a unit",
                !tapwell.window           ? notStarted
                : periods.size() < cycles ? "fewer cycles than asked arrived within the time allowed"
                                          : "");
        }
    Row("Pace", "a unit, lines of " + Units(texts[2]), "ms", perUnit, 8, "design: 8 ms a unit",
        !tapwell.window ? notStarted : perUnit.empty() ? "no whole line arrived" : "");
}

// CPU for each unit typed at High, over each of eight seconds, and the private bytes after
// typing, beside a floor that types the same text with the same waits and nothing else.
void MeasureTypingCost(const Program& tapwell)
{
    const int seconds = 8;
    const auto measure = [&](const Program& program, std::vector<double>& perUnit, std::vector<double>& memory) {
        Pump(500);
        for (int second = 0; second < seconds; ++second) {
            const size_t before = arrivals.size();
            const double cpu = CpuMs(program);
            Pump(1000, 10);
            const size_t typed = UnitsSince(before);
            if (typed > 0)
                perUnit.push_back(1000 * (CpuMs(program) - cpu) / static_cast<double>(typed));
        }
        memory.push_back(PrivateMiB(program));
    };

    std::vector<double> perUnit, memory;
    std::string why = !tapwell.window ? notStarted : !tapwell.unixPid ? notFound : "";
    if (why.empty()) {
        const HWND status = StatusOf(tapwell, true);
        Prepare(tapwell, texts[2], 2);
        Clear();
        Focus();
        double toUnit, toRunning, toLast, toPaused;
        PressStart(status, toUnit, toRunning);
        measure(tapwell, perUnit, memory);
        PressPause(status, toLast, toPaused);
        if (perUnit.empty())
            why = "the program typed nothing";
    }

    Clear();
    Focus();
    Program typing;
    std::vector<double> floorPerUnit, floorMemory;
    if (Launch(L"tapwell-floor.exe", L"typing 50 " + texts[2], nullptr, typing) && typing.unixPid &&
        MsUntil([] { return !arrivals.empty(); }, 10000) >= 0)
        measure(typing, floorPerUnit, floorMemory);
    End(typing);
    Pump(300);
    const std::string floorWhy = floorPerUnit.empty() ? "the typing floor typed nothing" : "";
    Row("Typing", "CPU per typed unit at High, " + Units(texts[2]), "us", perUnit, MedianOr(floorPerUnit, -1),
        "typing floor: same text and waits", why.empty() ? floorWhy : why);
    Row("Typing", "private bytes after typing", "MiB", memory, MedianOr(floorMemory, -1), "typing floor",
        why.empty() ? floorWhy : why);
}

// Tapwell in Ready beside the two floors, all three started together and measured over the same
// half minute.
void MeasureIdle()
{
    const double seconds = 30;
    Program tapwell, window, polling;
    std::string why;
    if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", tapwell) ||
        !Launch(L"tapwell-floor.exe", L"window", L"TapwellFloor", window) ||
        !Launch(L"tapwell-floor.exe", L"polling", L"TapwellFloor", polling))
        why = "a program did not show its window";
    else if (!tapwell.unixPid || !window.unixPid || !polling.unixPid)
        why = notFound;
    std::vector<double> cpu, memory;
    double windowCpu = -1, pollingCpu = -1, windowMemory = -1, pollingMemory = -1;
    if (why.empty()) {
        Pump(3000, 50);
        const double before[] = {CpuMs(tapwell), CpuMs(window), CpuMs(polling)};
        Pump(seconds * 1000, 100);
        const double perMinute = 60 / seconds / 1000;  // CPU ms over the span to CPU s a minute
        cpu.push_back((CpuMs(tapwell) - before[0]) * perMinute);
        windowCpu = (CpuMs(window) - before[1]) * perMinute;
        pollingCpu = (CpuMs(polling) - before[2]) * perMinute;
        memory.push_back(PrivateMiB(tapwell));
        windowMemory = PrivateMiB(window);
        pollingMemory = PrivateMiB(polling);
    }
    End(tapwell);
    End(window);
    End(polling);
    const std::string idle = "the floor used no CPU in " + std::to_string(static_cast<int>(seconds)) + " s";
    Row("Idle", "CPU in Ready, vs bare window", "s/min", cpu, windowCpu, "window floor",
        why.empty() && windowCpu == 0 ? idle : why);
    Row("Idle", "CPU in Ready, vs polling loops", "s/min", cpu, pollingCpu, "polling floor",
        why.empty() && pollingCpu == 0 ? idle : why);
    Row("Idle", "private bytes in Ready, vs bare window", "MiB", memory, windowMemory, "window floor", why);
    Row("Idle", "private bytes in Ready, vs polling loops", "MiB", memory, pollingMemory, "polling floor", why);
}

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0],
                                     static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

// The characters that arrived fewer times than they were sent, and those never sent.
std::string Difference(const std::wstring& text, const std::wstring& arrived, int lines)
{
    std::wstring missing, extra;
    const std::wstring sent = text + L"\r";
    for (wchar_t unit : sent)
        if (missing.find(unit) == std::wstring::npos &&
            std::count(arrived.begin(), arrived.end(), unit) < std::count(sent.begin(), sent.end(), unit) * lines)
            missing += unit;
    for (wchar_t unit : arrived)
        if (sent.find(unit) == std::wstring::npos && extra.find(unit) == std::wstring::npos)
            extra += unit;
    std::string difference;
    if (!missing.empty())
        difference += "; short of: " + Utf8(missing);
    if (!extra.empty())
        difference += "; not sent: " + Utf8(extra);
    return difference;
}

std::wstring Repeated(const std::wstring& text, int times)
{
    std::wstring all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Starts a Unix program: Wine runs one through CreateProcess, but gives no handle to wait on.
bool StartUnix(std::wstring commandLine)
{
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

// xdotool types each text ten times into the same target, each time followed by a carriage
// return, which it presses as Return (a newline would arrive as a line feed, not as Enter). Its
// --delay 16 gives the same 8 ms between keys: it halves the delay once for each key and once
// more for each of the key's press and release. Its pace
// is Enter to Enter over the keys sent in between, which holds when it drops some. It first gives
// the X focus to the target: Wine moves the X focus only when its own focus moves, so it may still
// be on a window that has gone. The end is seen from the target: every key arrived, or nothing
// for two seconds.
void MeasurePeer()
{
    const int lines = 10;
    const std::wstring xdotool = L"\"" + options.xdotool + L"\"";
    for (const std::wstring& text : texts) {
        const std::string label = "xdotool, a key, lines of " + Units(text);
        if (options.xdotool.empty()) {
            Row("Peer", label, "ms", {}, 8, "its delay: 8 ms", "xdotool is not installed");
            continue;
        }
        Clear();
        Focus();
        if (!StartUnix(xdotool + L" search --name ^Target$ windowfocus --sync")) {
            Row("Peer", label, "ms", {}, 8, "its delay: 8 ms", "Wine could not start xdotool");
            continue;
        }
        Pump(1000);
        StartUnix(xdotool + L" type --delay 16 \"" + Repeated(text + L"\r", lines) + L"\"");
        const size_t keys = (text.size() + 1) * lines;
        MsUntil([] { return !arrivals.empty(); }, 10000);
        WaitUntilQuiet(2000, keys, 120000);
        Pump(300);
        std::vector<double> perKey;
        double lastEnter = -1;
        for (const Arrival& arrival : arrivals)
            if (arrival.unit == L'\r') {
                if (lastEnter >= 0)
                    perKey.push_back((arrival.ms - lastEnter) / static_cast<double>(text.size() + 1));
                lastEnter = arrival.ms;
            }
        const std::wstring arrived = Arrived();
        const std::string note = arrived == Repeated(text + L"\r", lines)
                                     ? "exact: all " + std::to_string(keys) + " keys arrived as sent"
                                     : "not exact: " + std::to_string(keys) + " keys sent, " +
                                           std::to_string(arrived.size()) + " arrived" + Difference(text, arrived, lines);
        Row("Peer", label, "ms", perKey, 8, "its delay: 8 ms", perKey.empty() ? "fewer than two Enters arrived" : note);
    }
}

std::wstring Wide(const char* text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

bool ReadOptions(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--build")
            options.build = value;
        else if (name == "--csv")
            options.csv = Wide(value.c_str());
        else if (name == "--peer")
            options.xdotool = value == "none" ? L"" : Wide(value.c_str());
        else
            return false;
        options.peer = options.peer || name == "--peer";
    }
    return !options.csv.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ReadOptions(argc, argv)) {
        std::fprintf(stderr, "usage: tapwell-bench --build NAME --csv FILE [--peer XDOTOOL|none]\n");
        return 2;
    }
    csv = _wfopen(options.csv.c_str(), L"w");
    if (!csv) {
        std::fprintf(stderr, "tapwell-bench: cannot write the CSV file\n");
        return 1;
    }
    std::fprintf(csv, "section,row,build,unit,median,p95,samples,floor,floor_is,note\n");

    target = CreateTarget();

    Stage("runs of a fresh program");
    MeasureRuns();
    Stage("presses of F5 and F4");
    const Reactions program = Press(Tapwell);
    Stage("presses of F5 and F4 without button.mp3");
    const Reactions withoutSound = Press(TapwellWithoutSound);
    Program tapwell;
    if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", tapwell))
        End(tapwell);
    Pump(300);
    Stage("pace");
    MeasurePace(tapwell);
    Stage("cost of typing");
    MeasureTypingCost(tapwell);
    End(tapwell);
    Stage("presses of F5 and F4 for the floors");
    const Reactions floor = Press(ReactionFloor);
    ReactionRows(program, withoutSound, floor, Press(SoundFloor));
    Stage("idle");
    MeasureIdle();
    if (options.peer) {
        Stage("the peer");
        MeasurePeer();
    }
    Stage("done");
    DestroyWindow(target);
    std::fclose(csv);
    return 0;
}
