// A small Windows program for the tests under Wine.
//   win32_probe squat NAME   holds an event object named NAME (not a mutex)
//                            until killed: a squatter on a name we use
//   win32_probe window       opens a window (a stand-in for the settings
//                            page), prints its handle and runs until killed
//   win32_probe owner        prints the settings dialog's owner handle and
//                            whether the owner takes input (1 or 0)
//   win32_probe foreground   prints 1 if the settings dialog is in front
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {

HWND Dialog() { return FindWindowW(L"TamaroDialog", nullptr); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"squat") == 0) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argv[2]);
    if (!event) return 1;
    Sleep(INFINITE);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"window") == 0) {
    HWND page = CreateWindowExW(0, L"STATIC", L"Settings page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 120,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!page) return 1;
    SetForegroundWindow(page);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(page)));
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"owner") == 0) {
    HWND dialog = Dialog();
    if (!dialog) return 1;
    HWND owner = GetWindow(dialog, GW_OWNER);
    std::printf("%llu %d\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner)),
                owner && IsWindowEnabled(owner) ? 1 : 0);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"foreground") == 0) {
    HWND dialog = Dialog();
    std::printf("%d\n", dialog && GetForegroundWindow() == dialog ? 1 : 0);
    return 0;
  }
  return 2;
}
