// tamaro.scr: the screen saver on Windows. The command line says what the
// run is for; a second copy in the same session ends at once.
#include "platform/win32/dialog_window.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/win_util.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/pacing_clock.h"
#include "engine/test_request.h"
#include "shell/command_line.h"
#include "shell/saver_log.h"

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
  const std::string line = CommandLineText();
  const StartAction action = Dispatch(line);
  // A preview request ends with no window; a line that matches nothing ends
  // too (there is no console to print a usage on).
  if (action == StartAction::EndAtOnce) return 0;
  // No daemon's hack and no console for a help text on Windows, and no idle
  // start or lock: Windows starts its screen saver and locks the session
  // itself. The version is in the file's properties.
  if (action == StartAction::Unknown || action == StartAction::DrawInto || action == StartAction::ShowHelp ||
      action == StartAction::ShowVersion || action == StartAction::WaitForIdle || action == StartAction::Lock)
    return 2;

  // A second copy in this session ends at once. The lines above that show
  // no window are decided first. The name lives in this session's own
  // namespace. An object of another kind squatting it makes the creation
  // fail: that is no copy of ours, and the saver runs without the check
  // rather than not at all.
  win32::OpenEventFile();
  HANDLE instance_mutex = CreateMutexW(nullptr, FALSE, L"Local\\Tamaro.ScreenSaver");
  const bool another = instance_mutex && GetLastError() == ERROR_ALREADY_EXISTS;
  if (!GoesOnAfter(another ? CopyCheck::AnotherRuns : instance_mutex ? CopyCheck::OnlyCopy : CopyCheck::CannotCheck)) {
    // Settings… clicked again while our dialog is open: the click is not
    // lost, the open dialog comes to the front.
    if (action == StartAction::ShowConfig) {
      HWND open = FindWindowW(win32::DialogWindow::kClass, nullptr);
      if (open && IsWindowVisible(open)) SetForegroundWindow(open);
    }
    return 0;
  }

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  // A saver window on every monitor, following the monitors as they change;
  // with the dialog, its sequencer reads the test request from the dialog's
  // frame.
  std::unique_ptr<win32::DialogWindow> dialog;
  win32::Win32Saver saver(instance, [&dialog] {
    return dialog ? dialog->TestRequest() : std::string(kNoTestRequest);
  });
  if (action == StartAction::RunSaver) {
    saver.Show();
  } else {
    // The settings page that asks for the dialog ("/c:N") owns it; a number
    // that names no window leaves it unowned.
    HWND owner = nullptr;
    if (const auto window = SettingsWindow(line)) {
      owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*window));
      if (!IsWindow(owner)) owner = nullptr;
    }
    // ShowConfig: the saver window stays loaded and hidden; a test button
    // shows it.
    dialog = std::make_unique<win32::DialogWindow>(instance, owner, [&saver] { saver.Show(); });
    dialog->Show();
  }

  // The message loop. It sleeps on messages and on one waitable timer (a
  // thread timer where none can be made), set to the earliest wake the
  // saver and the dialog asked for; with none asked for, on messages alone.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002 /* high resolution */, TIMER_ALL_ACCESS);
  if (!timer) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (!timer) saver_log::NoWaitableTimer();
  UINT_PTR thread_timer = 0;
  double armed_at = kNoWake;  // the wake the timer is set to
  auto next_wake = [&] { return std::min(saver.wake_at(), dialog ? dialog->wake_at() : kNoWake); };
  // The timer came: each wake it was set for is reported (the saver's and
  // the dialog's may be one).
  auto wake = [&] {
    const double came = armed_at;
    armed_at = kNoWake;
    if (saver.wake_at() <= came) saver.Wake();
    if (dialog && dialog->wake_at() <= came) dialog->Wake();
  };
  for (;;) {
    const double at = next_wake();
    if (at != armed_at) {
      armed_at = at;
      const int delay = WakeDelayMilliseconds(at, win32::MonotonicSeconds());
      if (thread_timer) KillTimer(nullptr, thread_timer), thread_timer = 0;
      if (delay < 0) {
        if (timer) CancelWaitableTimer(timer);
      } else if (timer) {
        LARGE_INTEGER due;
        due.QuadPart = -10'000LL * delay - 1;  // 100 ns units, relative
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
      } else {
        thread_timer = SetTimer(nullptr, 0, UINT(std::max(delay, 1)), nullptr);
      }
    }
    const DWORD waiting = timer && at < kNoWake ? 1 : 0;
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(waiting, waiting ? &timer : nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      if (msg.message == WM_TIMER && msg.hwnd == nullptr && thread_timer && msg.wParam == thread_timer) {
        KillTimer(nullptr, thread_timer);
        thread_timer = 0;
        wake();
        continue;
      }
      if (dialog && IsWindowVisible(dialog->window()) && IsDialogMessageW(dialog->window(), &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (waiting && woke == WAIT_OBJECT_0) wake();
  }
}
