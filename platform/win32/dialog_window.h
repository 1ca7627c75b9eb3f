// The settings dialog Form2 on Win32, built from the control table; its
// rules live in the dialog session.
#pragma once

#include "platform/win32/win_util.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/dialog_session.h"

namespace tamaro::win32 {

class DialogWindow : private dialog::DialogFrontEnd {
 public:
  // The window class; a second copy finds an open dialog by it.
  static constexpr wchar_t kClass[] = L"TamaroDialog";

  // owner: the settings page that asked for the dialog, or none; the
  // dialog is owned by it and modal to it. show_saver: shows the saver
  // window (a test button was clicked).
  DialogWindow(HINSTANCE instance, HWND owner, std::function<void()> show_saver);
  ~DialogWindow() override;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND window() const { return window_; }
  void Show();
  std::string TestRequest() const { return session_->test_request(); }
  // The wake the session asked for, on MonotonicSeconds (kNoWake: none),
  // and the report that it came.
  double wake_at() const { return wake_at_; }
  void Wake();

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT On(UINT message, WPARAM w, LPARAM l);
  void ShowFrameCaption(std::string_view caption) override;
  void HideDialog() override;
  void ShowSaver() override;
  void EndProgram() override;
  void WakeAt(double at) override { wake_at_ = at; }
  void ReleaseOwner();

  HINSTANCE instance_;
  HWND owner_ = nullptr;
  std::function<void()> show_saver_;
  HWND window_ = nullptr;
  HWND frame_ = nullptr;
  HWND first_focus_ = nullptr;
  std::vector<std::pair<HWND, std::string_view>> buttons_;  // and their names in the control table
  int dpi_ = 96;
  std::vector<HFONT> fonts_;
  HBRUSH face_brush_ = nullptr;
  double wake_at_ = kNoWake;
  std::unique_ptr<dialog::DialogSession> session_;
};

}  // namespace tamaro::win32
