// The floors of the benchmark: the least that a program of Tapwell's design costs under the same
// Wine, built with the same compiler and flags, so that the bench can set each figure against one.
// Built for the bench only; never shipped. The first word of the command line picks the floor:
//   window          a bare window and its message loop
//   polling         the same, plus the two polling loops of the design: one thread that reads a
//                   running flag every 10 ms, one that reads the state of F5 and F4 every 50 ms
//   reaction        a window with a status text, and a watcher that polls F5 and F4 as the
//                   program's does: F5 types one unit at once and shows "Running", F4 "Paused"
//   reaction sound  the same, and F5 plays a click sound on the watcher before it types, as the
//                   design's four MCI strings (stop, close, open, play) and the older program did
//   reaction clicking
//                   the reaction floor, and F5 asks a thread of its own for the program's click
//                   as it starts typing: the least the program's design allows
//   clicks          a window that asks a thread of its own for the program's click for each WM_APP
//                   posted to it, as a press on the program's SpeedList does; that thread titles
//                   the window "K US": K clicks so far, US the microseconds their strings took
//   speedlist [clicking]
//                   a window with one drop-down list of SpeedList's size and entries, and nothing
//                   more: what a press on it costs the window's thread; with clicking, each press
//                   also asks a thread of its own for the program's click, as SpeedList does
//   typing [sound] MS TEXT
//                   no window: types TEXT one unit every 8 ms, Enter, waits MS and 10 ms, and
//                   starts over until it is ended; with sound, it first plays the program's click,
//                   whose stream Wine keeps running after it
#include <windows.h>

#include <atomic>
#include <initializer_list>

namespace {

std::atomic<bool> running{false};
HWND status = nullptr;
HWND floorWindow = nullptr;
HANDLE clickAsked = nullptr;
// Loaded only by the floors that play the click sound, so that the others stay bare.
using MciSendString = DWORD(WINAPI*)(LPCSTR, LPSTR, UINT, HWND);
MciSendString sendMciString = nullptr;

bool KeyDown(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

void SendUnit(wchar_t unit)
{
    INPUT records[2] = {};
    records[0].type = records[1].type = INPUT_KEYBOARD;
    records[0].ki.wScan = records[1].ki.wScan = unit;
    records[0].ki.dwFlags = KEYEVENTF_UNICODE;
    records[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, records, sizeof(INPUT));
}

void SendEnter()
{
    INPUT records[2] = {};
    records[0].type = records[1].type = INPUT_KEYBOARD;
    records[0].ki.wVk = records[1].ki.wVk = VK_RETURN;
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, records, sizeof(INPUT));
}

DWORD WINAPI FlagPoller(void*)
{
    for (;;) {
        static_cast<void>(running.load());
        Sleep(10);
    }
}

DWORD WINAPI KeyPoller(void*)
{
    for (;;) {
        static_cast<void>(KeyDown(VK_F5));
        static_cast<void>(KeyDown(VK_F4));
        Sleep(50);
    }
}

MciSendString LoadMciSendString()
{
    return reinterpret_cast<MciSendString>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"winmm.dll"), "mciSendStringA")));
}

// The program's click: the device opened once and played again from its start, every result
// ignored but the play's, whose failure means that nothing is open yet.
void SendClickStrings()
{
    if (sendMciString("play mp3 from 0", nullptr, 0, nullptr) == 0)
        return;
    if (sendMciString("open \"button.mp3\" alias mp3", nullptr, 0, nullptr) == 0)
        sendMciString("play mp3 from 0", nullptr, 0, nullptr);
}

// The design's click as the older program played it: four strings, the last click stopped and
// closed first.
void SendFourStrings()
{
    sendMciString("stop mp3", nullptr, 0, nullptr);
    sendMciString("close mp3", nullptr, 0, nullptr);
    sendMciString("open \"button.mp3\" alias mp3", nullptr, 0, nullptr);
    sendMciString("play mp3", nullptr, 0, nullptr);
}

// The program's click thread: one click for each wake, asks that come meanwhile merged; with a
// window, each click's strings timed in its title.
DWORD WINAPI ClickThread(void*)
{
    for (int clicks = 1;; ++clicks) {
        WaitForSingleObject(clickAsked, INFINITE);
        LARGE_INTEGER before, after, frequency;
        QueryPerformanceCounter(&before);
        SendClickStrings();
        QueryPerformanceCounter(&after);
        QueryPerformanceFrequency(&frequency);
        if (floorWindow) {
            wchar_t title[32];
            wsprintfW(title, L"%d %d", clicks,
                      static_cast<int>((after.QuadPart - before.QuadPart) * 1000000 / frequency.QuadPart));
            SetWindowTextW(floorWindow, title);
        }
    }
}

void StartClickThread()
{
    sendMciString = LoadMciSendString();
    clickAsked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CreateThread(nullptr, 0, ClickThread, nullptr, 0, nullptr);
}

// The program's watcher without the text, the speed or the controls to hide: with a click of its
// own (the four strings before it types), or one asked of the click thread, or none.
DWORD WINAPI ReactingWatcher(void*)
{
    for (;;) {
        if (KeyDown(VK_F5)) {
            if (!running.load()) {
                if (clickAsked)
                    SetEvent(clickAsked);
                else if (sendMciString)
                    SendFourStrings();
                SendUnit(L'x');
                running.store(true);
                SetWindowTextW(status, L"Running");
            }
            Sleep(200);
        } else if (KeyDown(VK_F4)) {
            running.store(false);
            SetWindowTextW(status, L"Paused");
            Sleep(200);
        }
        Sleep(50);
    }
}

int TypeForever(const wchar_t* arguments)
{
    DWORD intervalMs = 0;
    for (; *arguments >= L'0' && *arguments <= L'9'; ++arguments)
        intervalMs = intervalMs * 10 + (*arguments - L'0');
    const wchar_t* text = *arguments == L' ' ? arguments + 1 : arguments;
    for (;;) {
        for (const wchar_t* unit = text; *unit; ++unit) {
            SendUnit(*unit);
            Sleep(8);
        }
        SendEnter();
        Sleep(intervalMs);
        Sleep(10);
    }
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_APP && clickAsked) {
        SetEvent(clickAsked);
        return 0;
    }
    // A press on the speedlist floor's list, which tells its parent before it takes the press.
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_LBUTTONDOWN && clickAsked)
        SetEvent(clickAsked);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The rest of the command line after the program's name and the mode word.
const wchar_t* AfterWord(const wchar_t* line)
{
    if (*line == L'"') {
        for (++line; *line && *line != L'"'; ++line) {
        }
        if (*line)
            ++line;
    } else {
        for (; *line && *line != L' '; ++line) {
        }
    }
    while (*line == L' ')
        ++line;
    return line;
}

bool StartsWith(const wchar_t* text, const wchar_t* word)
{
    const int length = lstrlenW(word);
    return CompareStringOrdinal(text, length, word, length, FALSE) == CSTR_EQUAL &&
           (text[length] == L'\0' || text[length] == L' ');
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const wchar_t* mode = AfterWord(GetCommandLineW());
    if (StartsWith(mode, L"typing")) {
        const wchar_t* arguments = AfterWord(mode);
        if (StartsWith(arguments, L"sound")) {
            sendMciString = LoadMciSendString();
            SendClickStrings();
            arguments = AfterWord(arguments);
        }
        return TypeForever(arguments);
    }

    WNDCLASSW floorClass = {};
    floorClass.lpfnWndProc = FloorProc;
    floorClass.hInstance = instance;
    floorClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    floorClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    floorClass.lpszClassName = L"TapwellFloor";
    RegisterClassW(&floorClass);
    const bool speedList = StartsWith(mode, L"speedlist");
    // The speedlist floors' lists lie clear of the program's window, of the bench's target and of
    // each other: the bench presses the lists of all three by turns.
    const bool clicking = StartsWith(AfterWord(mode), L"clicking");
    const HWND window = CreateWindowExW(0, L"TapwellFloor", L"Floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        speedList ? 720 : 40, speedList ? (clicking ? 405 : 560) : 420, 300,
                                        speedList ? 150 : 120, nullptr, nullptr, instance, nullptr);
    if (speedList) {
        const HWND list = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 10, 260,
                                          117, window, nullptr, instance, nullptr);
        for (const wchar_t* entry : {L"Low    (1/s)", L"Medium (5/s)", L"High   (20/s)"})
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        if (clicking)
            StartClickThread();
    } else if (StartsWith(mode, L"polling")) {
        CreateThread(nullptr, 0, FlagPoller, nullptr, 0, nullptr);
        CreateThread(nullptr, 0, KeyPoller, nullptr, 0, nullptr);
    } else if (StartsWith(mode, L"reaction")) {
        if (StartsWith(AfterWord(mode), L"sound"))
            sendMciString = LoadMciSendString();
        else if (clicking)
            StartClickThread();
        status = CreateWindowExW(0, L"STATIC", L"Ready", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, window, nullptr,
                                 instance, nullptr);
        CreateThread(nullptr, 0, ReactingWatcher, nullptr, 0, nullptr);
    } else if (StartsWith(mode, L"clicks")) {
        floorWindow = window;
        StartClickThread();
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
