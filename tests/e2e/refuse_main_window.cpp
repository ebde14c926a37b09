// A hook library for the start-up test: loaded by the system into every process of the desktop
// while refused-start runs, it makes the creation of any "TapwellGUI" window fail, which is a real
// failure of CreateWindowExW as the program sees it.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseMainWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const wchar_t* className = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(className) && lstrcmpiW(className, L"TapwellGUI") == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
