#include "platform/win32/saver_window.h"

#include <random>

#include "shell/saver_window_design.h"

namespace tamaro::win32 {
namespace {

constexpr wchar_t kSaverClass[] = L"TamaroSaver";
constexpr wchar_t kHintClass[] = L"TamaroHint";
constexpr UINT_PTR kHintTimer = 1;

}  // namespace

SaverWindow::SaverWindow(HINSTANCE instance) : instance_(instance) {
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&start_);

  WNDCLASSEXW saver{};
  saver.cbSize = sizeof(saver);
  saver.lpfnWndProc = SaverProc;
  saver.hInstance = instance;
  saver.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  saver.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
  saver.lpszClassName = kSaverClass;
  RegisterClassExW(&saver);
  WNDCLASSEXW hint{};
  hint.cbSize = sizeof(hint);
  hint.lpfnWndProc = HintProc;
  hint.hInstance = instance;
  hint.hCursor = saver.hCursor;
  hint.lpszClassName = kHintClass;
  RegisterClassExW(&hint);

  // A topmost popup over the whole primary screen, in device pixels. It
  // stays off the task bar by having an owner that is never shown, not by
  // being a tool window: a window manager gives no keyboard focus to those
  // under Wine, and keys would then reach no window.
  const int w = std::max(1, GetSystemMetrics(SM_CXSCREEN)), h = std::max(1, GetSystemMetrics(SM_CYSCREEN));
  owner_ = CreateWindowExW(0, kSaverClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  window_ = CreateWindowExW(WS_EX_TOPMOST, kSaverClass, Wide(form1::kCaption).c_str(), WS_POPUP | WS_CLIPCHILDREN, 0,
                            0, w, h, owner_, nullptr, instance, this);
  dpi_ = WindowDpi(window_);
  surface_ = std::make_unique<Surface>(w, h, ScaleUnit::Points, dpi_);
  surface_->SetTextHook(MakeGdiTextHook());
  session_ = std::make_unique<SaverSession>(*surface_, static_cast<SaverFrontEnd&>(*this));
  session_->run_time().on_block_start = [](int block) { LogEvent("block " + std::to_string(block)); };
  hint_font_ = MakeFont(hint::kTextPoints, true, false, dpi_);
}

SaverWindow::~SaverWindow() {
  if (hint_font_) DeleteObject(hint_font_);
}

void SaverWindow::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  // Showing the window is its activation, also where the system reports none.
  session_->Activated();
}

void SaverWindow::Frame() {
  if (!IsWindowVisible(window_)) return;
  session_->Tick();
  InvalidateChanged(window_, *surface_, false);
}

LRESULT CALLBACK SaverWindow::SaverProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || !self->session_) return DefWindowProcW(window, message, w, l);
  return self->OnSaver(message, w, l);
}

LRESULT SaverWindow::OnSaver(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      PaintSurface(dc, *surface_, ps.rcPaint);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the surface paints every pixel
    case WM_ACTIVATE:
      // Showing the window was its activation; coming back to it from
      // another application is none, and the run goes on. While the hint is
      // up the focus belongs to the hint.
      if (LOWORD(w) != WA_INACTIVE && hint_) SetFocus(hint_);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      session_->KeyDown();
      return 0;
    case WM_MOUSEMOVE:
      session_->MouseMove();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        ::SetCursor(session_->cursor_visible() ? LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)) : nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      session_->Unload();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

LRESULT CALLBACK SaverWindow::HintProc(HWND hint, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(hint, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(hint, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hint, message, w, l);
  return self->OnHint(hint, message, w, l);
}

LRESULT SaverWindow::OnHint(HWND hint, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hint, &ps);
      RECT client;
      GetClientRect(hint, &client);
      HBRUSH back = CreateSolidBrush(ToColorRef(hint::kBackColour));
      FillRect(dc, &client, back);
      DeleteObject(back);
      RECT label{TwipsToPixels(hint::kLabelX, dpi_), TwipsToPixels(hint::kLabelY, dpi_),
                 TwipsToPixels(hint::kLabelX + hint::kLabelWidth, dpi_),
                 TwipsToPixels(hint::kLabelY + hint::kLabelHeight, dpi_)};
      HGDIOBJ old = SelectObject(dc, hint_font_);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ToColorRef(hint::kTextColour));
      const std::wstring text = Wide(hint::kText);
      DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(hint, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      session_->MouseMove();  // shows the cursor; the hint counts no moves
      return 0;
    case WM_CHAR:
      // Only the character counts: keys that make none never get here.
      session_->HintKeyPress(char32_t(w));
      return 0;
    case WM_TIMER:
      if (w == kHintTimer) session_->HintTimer();
      return 0;
    case WM_CLOSE:
      return 0;  // only a key or the timer closes the hint
    default:
      break;
  }
  return DefWindowProcW(hint, message, w, l);
}

void SaverWindow::ShowCursor(bool visible) {
  ::SetCursor(visible ? LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)) : nullptr);
}

void SaverWindow::ShowHint() {
  LogEvent("hint shown");
  const Rect r = session_->hint_rect();
  // The hint stands inside the saver window, which covers its monitor: it
  // shows and leaves at once, with no window manager to wait for.
  hint_ = CreateWindowExW(0, kHintClass, Wide(hint::kCaption).c_str(), WS_CHILD, r.x0, r.y0, r.x1 - r.x0,
                          r.y1 - r.y0, window_, nullptr, instance_, this);
  // The timer runs from the moment the window is made.
  SetTimer(hint_, kHintTimer, hint::kTimerMilliseconds, nullptr);
  // Modal by the session's rules: the saver window goes on forwarding its
  // input, which counts nothing while the hint is up but lets a mouse move
  // show the cursor again, as the system would. Keys go to the hint.
  ShowWindow(hint_, SW_SHOW);
  SetFocus(hint_);
}

void SaverWindow::CloseHint() {
  LogEvent("hint closed");
  if (hint_) {
    KillTimer(hint_, kHintTimer);
    DestroyWindow(hint_);
    hint_ = nullptr;
  }
  SetForegroundWindow(window_);
  SetFocus(window_);
  InvalidateRect(window_, nullptr, FALSE);
}

void SaverWindow::EndProgram() {
  LogEvent("end");
  ExitProcess(0);  // End: nothing else runs
}

std::string SaverWindow::TestRequest() { return test_request ? test_request() : std::string(kNoTestRequest); }

double SaverWindow::Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart - start_.QuadPart) / double(frequency_.QuadPart);
}

std::uint64_t SaverWindow::RandomSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  return (std::uint64_t(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(time.dwHighDateTime) << 32) ^
         time.dwLowDateTime;
}

}  // namespace tamaro::win32
