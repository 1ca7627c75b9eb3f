// The settings dialog Form2 on Win32, built from the control table: test
// buttons hand over to the saver window through the frame's caption.
#pragma once

#include "platform/win32/win_util.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/corner_animation.h"

namespace tamaro::win32 {

class DialogWindow {
 public:
  // on_test(index): a test button was clicked, after the caption was
  // written and the dialog hidden.
  DialogWindow(HINSTANCE instance, std::function<void(int)> on_test);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND window() const { return window_; }
  void Show();
  std::string TestRequest() const;
  // A display tick: the corner animation's next frame, if it runs.
  void Frame();
  bool animating() const { return animation_ && animation_->running() && IsWindowVisible(window_); }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT On(UINT message, WPARAM w, LPARAM l);
  void Activated();
  void NewSurface();

  HINSTANCE instance_;
  std::function<void(int)> on_test_;
  HWND window_ = nullptr;
  HWND frame_ = nullptr;
  HWND first_focus_ = nullptr;
  int dpi_ = 96;
  std::vector<HFONT> fonts_;
  HBRUSH face_brush_ = nullptr;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<dialog::CornerAnimation> animation_;
  bool active_ = false;
};

}  // namespace tamaro::win32
