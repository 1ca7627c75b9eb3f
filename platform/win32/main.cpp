// tamaro.scr: the screen saver on Windows. The command line says what the
// run is for; a second copy in the same session ends at once.
#include "platform/win32/dialog_window.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/win_util.h"

#include <commctrl.h>

#include <memory>

#include "engine/pacing.h"
#include "shell/command_line.h"

namespace {

// The command-line text: what follows the program's name.
std::string CommandLineText() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    for (++p; *p && *p != L'"'; ++p) {
    }
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return tamaro::win32::Utf8(p);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace tamaro;
  const StartAction action = Dispatch(CommandLineText());
  // A preview request ends with no window; a line that matches nothing ends
  // too (there is no console to print a usage on).
  if (action == StartAction::EndAtOnce) return 0;
  if (action == StartAction::Unknown) return 2;

  // A second copy in this session ends at once. The lines above that show
  // no window are decided first.
  // The name lives in this session's own namespace. An object of another
  // kind squatting it makes the creation fail: that is no copy of ours, and
  // the saver runs without the check rather than not at all.
  HANDLE instance_mutex = CreateMutexW(nullptr, FALSE, L"Local\\Tamaro.ScreenSaver");
  if (instance_mutex && GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  if (!instance_mutex) win32::LogEvent("running without the one-copy check");

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  win32::LogEvent("start");

  win32::SaverWindow saver(instance);
  std::unique_ptr<win32::DialogWindow> dialog;
  if (action == StartAction::RunSaver) {
    saver.Show();
  } else {
    // ShowConfig: the saver window stays loaded and hidden; a test button
    // shows it, and its sequencer reads the request from the dialog's frame.
    dialog = std::make_unique<win32::DialogWindow>(instance, [&saver] { saver.Show(); });
    saver.test_request = [&dialog] { return dialog->TestRequest(); };
    dialog->Show();
  }

  // The message loop, paced at 60 frames a second on a waitable timer: it
  // sleeps between frames and wakes for input at once.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002 /* high resolution */, TIMER_ALL_ACCESS);
  if (!timer) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  LARGE_INTEGER due;
  due.QuadPart = -10'000'000LL / pacing::kFramesPerSecond;  // 100 ns units, relative
  SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      if (dialog && IsWindowVisible(dialog->window()) && IsDialogMessageW(dialog->window(), &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (woke == WAIT_OBJECT_0) {
      saver.Frame();
      if (dialog) dialog->Frame();
      SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    }
  }
}
