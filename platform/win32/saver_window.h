// The saver window Form1 and the exit hint Form3 on Win32: they present
// the surface and forward input to the session, which holds every rule.
#pragma once

#include "platform/win32/win_util.h"

#include <functional>
#include <memory>
#include <string>

#include "shell/saver_session.h"

namespace tamaro::win32 {

class SaverWindow : private SaverFrontEnd {
 public:
  explicit SaverWindow(HINSTANCE instance);
  ~SaverWindow() override;
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  HWND window() const { return window_; }
  void Show();
  // A display tick: the frames due, then the changed area repainted.
  void Frame();
  bool animating() const { return IsWindowVisible(window_) && !session_->hint_up(); }
  // The test request a front-end shows the saver with (the dialog's frame).
  std::function<std::string()> test_request;

 private:
  static LRESULT CALLBACK SaverProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK HintProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnSaver(UINT message, WPARAM w, LPARAM l);
  LRESULT OnHint(HWND hint, UINT message, WPARAM w, LPARAM l);

  void ShowCursor(bool visible) override;
  void ShowHint() override;
  void CloseHint() override;
  void EndProgram() override;
  std::string TestRequest() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  HINSTANCE instance_;
  HWND owner_ = nullptr;  // never shown
  HWND window_ = nullptr;
  HWND hint_ = nullptr;
  int dpi_ = 96;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<SaverSession> session_;
  HFONT hint_font_ = nullptr;
  LARGE_INTEGER frequency_{}, start_{};
};

}  // namespace tamaro::win32
