// The saver on Win32: a saver window Form1 on every monitor and the exit
// hint Form3. They present the surfaces and forward input to the session,
// which holds every rule.
#pragma once

#include "platform/win32/win_util.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/saver_session.h"

namespace tamaro::win32 {

class SaverScreens;

// One monitor's saver window: a topmost popup over it, drawing on a surface
// of its size at its DPI.
class SaverWindow {
 public:
  SaverWindow(SaverScreens& screens, HMONITOR monitor, const RECT& area);
  ~SaverWindow();
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  HWND window() const { return window_; }
  WindowId id() const { return id_; }
  const RECT& area() const { return area_; }
  int dpi() const { return dpi_; }
  // The monitor's place, size or DPI changed: a new surface, a fresh run.
  void Follow(const RECT& area);
  void Show();
  // Invalidates what changed on the surface since the last frame.
  void Present();

  // The saver windows' window procedure.
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);

 private:
  LRESULT On(UINT message, WPARAM w, LPARAM l);
  std::unique_ptr<Surface> NewSurface();

  SaverScreens& screens_;
  RECT area_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  std::unique_ptr<Surface> surface_;
  WindowId id_ = -1;
};

// Every monitor's saver window, the session over them, and the hint.
class SaverScreens : private SaverFrontEnd {
 public:
  explicit SaverScreens(HINSTANCE instance);
  ~SaverScreens() override;
  SaverScreens(const SaverScreens&) = delete;
  SaverScreens& operator=(const SaverScreens&) = delete;

  // Shows the saver on every monitor: its activation.
  void Show();
  // A display tick: the frames due, then what changed repainted.
  void Frame();
  bool animating() const { return shown_ && !session_->hint_up(); }
  // The monitors changed: a window for each new one, none for one gone, a
  // fresh run where one changed.
  void FollowMonitors();
  // The test request a front-end shows the saver with (the dialog's frame).
  std::function<std::string()> test_request;

  SaverSession& session() { return *session_; }
  HINSTANCE instance() const { return instance_; }
  HWND owner() const { return owner_; }
  HWND hint() const { return hint_; }
  // The saver window on the monitor under the pointer, where a key brings
  // the hint.
  WindowId WindowUnderPointer() const;

 private:
  static LRESULT CALLBACK HintProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnHint(HWND hint, UINT message, WPARAM w, LPARAM l);

  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on) override;
  void CloseHint() override;
  void EndProgram() override;
  std::string TestRequest() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  SaverWindow* Find(WindowId id) const;

  HINSTANCE instance_;
  HWND owner_ = nullptr;  // never shown: keeps the saver windows off the task bar
  std::unique_ptr<SaverSession> session_;
  std::map<HMONITOR, std::unique_ptr<SaverWindow>> windows_;
  HWND hint_ = nullptr;
  HFONT hint_font_ = nullptr;
  int hint_dpi_ = 96;
  bool shown_ = false;
  LARGE_INTEGER frequency_{}, start_{};
};

}  // namespace tamaro::win32
