// The saver on Win32: a saver window Form1 on every monitor and the exit
// hint Form3, on the front-end contract. They open, present and report; the
// screens core holds every rule.
#pragma once

#include "platform/win32/win_util.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/screens.h"

namespace tamaro::win32 {

class Win32Saver;

// One monitor's saver window: a topmost popup over it.
class SaverWindow {
 public:
  SaverWindow(Win32Saver& saver, WindowId id, const Rect& area);
  ~SaverWindow();
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  HWND window() const { return window_; }

  // The saver windows' window procedure.
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);

 private:
  LRESULT On(UINT message, WPARAM w, LPARAM l);

  Win32Saver& saver_;
  WindowId id_;
  HWND window_ = nullptr;
};

// The Win32 front-end of the saver: every monitor's saver window and the hint.
class Win32Saver : private FrontEnd {
 public:
  // `test_request`: the test request the saver starts with (the settings
  // dialog's frame caption).
  Win32Saver(HINSTANCE instance, std::function<std::string()> test_request);
  ~Win32Saver() override;
  Win32Saver(const Win32Saver&) = delete;
  Win32Saver& operator=(const Win32Saver&) = delete;

  // Shows the saver on every monitor: its activation.
  void Show() { screens_.Show(Pointer(), MonotonicSeconds()); }
  // The wake the core asked for, on MonotonicSeconds (kNoWake: none), and
  // the report that it came.
  double wake_at() const { return wake_at_; }
  void Wake() { screens_.Wake(MonotonicSeconds()); }
  // Where the pointer is on the desktop.
  static Point Pointer();
  // Every monitor there is now, to the screens core.
  void ReportMonitors();
  // A power-setting notice: the console display turned off or on again.
  void PowerSettingChanged(const POWERBROADCAST_SETTING& setting);

  Screens& screens() { return screens_; }
  HINSTANCE instance() const { return instance_; }
  HWND owner() const { return owner_; }
  HWND hint() const { return hint_; }
  // Whether the cursor shows over the saver, as the core last said.
  bool cursor_visible() const { return cursor_visible_; }

 private:
  static LRESULT CALLBACK HintProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnHint(HWND hint, UINT message, WPARAM w, LPARAM l);

  void OpenWindow(WindowId window, const Monitor& monitor) override;
  void PlaceWindow(WindowId window, const Monitor& monitor) override;
  void CloseWindow(WindowId window) override;
  void ShowWindow(WindowId window) override;
  void FocusWindow(WindowId window) override;
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override { return MakeGdiTextHook(); }
  TextHook HintText() override;
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) override;
  void CloseHint(WindowId on) override;
  void WakeAt(double at) override { wake_at_ = at; }
  void EndProgram() override;

  HWND Find(WindowId id) const;

  HINSTANCE instance_;
  HWND owner_ = nullptr;  // never shown: keeps the saver windows off the task bar
  HPOWERNOTIFY display_notices_ = nullptr;
  std::map<WindowId, std::unique_ptr<SaverWindow>> windows_;
  Screens screens_;
  HWND hint_ = nullptr;
  WindowId hint_on_ = -1;  // the saver window the hint stands on
  HintPicture hint_picture_;
  bool cursor_visible_ = true;
  double wake_at_ = kNoWake;
};

}  // namespace tamaro::win32
