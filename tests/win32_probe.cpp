// A small Windows program for the tests under Wine.
//   win32_probe squat NAME   holds an event object named NAME (not a mutex)
//                            until it is killed: a squatter on a name we use
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"squat") == 0) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argv[2]);
    if (!event) return 1;
    Sleep(INFINITE);
    return 0;
  }
  return 2;
}
