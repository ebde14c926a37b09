// The floors of the benchmark: the least that a program of Tapwell's design costs under the same
// Wine, built with the same compiler and flags, so that the bench can set each figure against one.
// Built for the bench only; never shipped. The first word of the command line picks the floor:
//   window          a bare window and its message loop
//   polling         the same, plus the two polling loops of the design: one thread that reads a
//                   running flag every 10 ms, one that reads the state of F5 and F4 every 50 ms
//   reaction        a window with a status text, and a watcher that polls F5 and F4 as the
//                   program's does: F5 types one unit at once and shows "Running", F4 "Paused"
//   reaction sound  the same, and F5 plays the program's click sound before it types
//   clicks          a window that plays the program's click sound on its own thread for each
//                   WM_APP posted to it, as a press on the program's SpeedList does, and titles
//                   itself "K US": K clicks so far, US the microseconds that the last open took
//   typing [sound] MS TEXT
//                   no window: types TEXT one unit every 8 ms, Enter, waits MS and 10 ms, and
//                   starts over until it is ended; with sound, it first plays the program's click
//                   sound, as the program does on F5, whose stream Wine keeps running after it
#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> running{false};
HWND status = nullptr;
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

// The program's click sound: the same four MCI commands, every result ignored. Returns the
// microseconds that the open took.
LONGLONG PlayClickSound()
{
    sendMciString("stop mp3", nullptr, 0, nullptr);
    sendMciString("close mp3", nullptr, 0, nullptr);
    LARGE_INTEGER before, after, frequency;
    QueryPerformanceCounter(&before);
    sendMciString("open \"button.mp3\" alias mp3", nullptr, 0, nullptr);
    QueryPerformanceCounter(&after);
    sendMciString("play mp3", nullptr, 0, nullptr);
    QueryPerformanceFrequency(&frequency);
    return (after.QuadPart - before.QuadPart) * 1000000 / frequency.QuadPart;
}

// A click for each WM_APP, on the window's own thread as the program's SpeedList plays its own.
void ClickOnRequest(HWND window)
{
    static int clicks = 0;
    const LONGLONG microseconds = PlayClickSound();
    wchar_t title[32];
    wsprintfW(title, L"%d %d", ++clicks, static_cast<int>(microseconds));
    SetWindowTextW(window, title);
}

// The program's watcher without the text, the speed or the controls to hide, and without the
// click sound unless asked.
DWORD WINAPI ReactingWatcher(void*)
{
    for (;;) {
        if (KeyDown(VK_F5)) {
            if (!running.load()) {
                if (sendMciString)
                    PlayClickSound();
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
    if (message == WM_APP && sendMciString) {
        ClickOnRequest(window);
        return 0;
    }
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
            PlayClickSound();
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
    const HWND window = CreateWindowExW(0, L"TapwellFloor", L"Floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 420,
                                        300, 120, nullptr, nullptr, instance, nullptr);
    if (StartsWith(mode, L"polling")) {
        CreateThread(nullptr, 0, FlagPoller, nullptr, 0, nullptr);
        CreateThread(nullptr, 0, KeyPoller, nullptr, 0, nullptr);
    } else if (StartsWith(mode, L"reaction")) {
        if (StartsWith(AfterWord(mode), L"sound"))
            sendMciString = LoadMciSendString();
        status = CreateWindowExW(0, L"STATIC", L"Ready", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, window, nullptr,
                                 instance, nullptr);
        CreateThread(nullptr, 0, ReactingWatcher, nullptr, 0, nullptr);
    } else if (StartsWith(mode, L"clicks")) {
        sendMciString = LoadMciSendString();
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
