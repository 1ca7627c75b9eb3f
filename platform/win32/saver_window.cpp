#include "platform/win32/saver_window.h"

#include <string>

#include "shell/command_line.h"
#include "shell/saver_window_design.h"

namespace tamaro::win32 {
namespace {

constexpr wchar_t kSaverClass[] = L"TamaroSaver";
constexpr wchar_t kHintClass[] = L"TamaroHint";
constexpr UINT_PTR kHintTimer = 1;

HCURSOR Arrow() { return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); }  // IDC_ARROW

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT area, LPARAM found) {
  reinterpret_cast<std::map<HMONITOR, RECT>*>(found)->emplace(monitor, *area);
  return TRUE;
}

}  // namespace

SaverWindow::SaverWindow(SaverScreens& screens, HMONITOR, const RECT& area) : screens_(screens), area_(area) {
  // A topmost popup over its monitor, in device pixels (the program is
  // aware of each monitor's DPI). It stays off the task bar by having an
  // owner that is never shown, not by being a tool window: a window manager
  // gives no keyboard focus to those under Wine, and keys would then reach
  // no window.
  window_ = CreateWindowExW(WS_EX_TOPMOST, kSaverClass, Wide(form1::kCaption).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                            area.left, area.top, std::max<LONG>(1, area.right - area.left),
                            std::max<LONG>(1, area.bottom - area.top), screens.owner(), nullptr, screens.instance(),
                            this);
  surface_ = NewSurface();
  id_ = screens_.session().AddWindow(*surface_);
}

SaverWindow::~SaverWindow() {
  screens_.session().RemoveWindow(id_);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

std::unique_ptr<Surface> SaverWindow::NewSurface() {
  dpi_ = WindowDpi(window_);
  auto surface = std::make_unique<Surface>(std::max<int>(1, area_.right - area_.left),
                                           std::max<int>(1, area_.bottom - area_.top), ScaleUnit::Points, dpi_);
  surface->SetTextHook(MakeGdiTextHook());
  return surface;
}

void SaverWindow::Follow(const RECT& area) {
  area_ = area;
  SetWindowPos(window_, HWND_TOPMOST, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOACTIVATE);
  std::unique_ptr<Surface> surface = NewSurface();
  screens_.session().ReplaceSurface(id_, *surface);
  surface_ = std::move(surface);
  LogEvent("screen " + std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
  InvalidateRect(window_, nullptr, FALSE);
}

void SaverWindow::Show() { ShowWindow(window_, SW_SHOW); }

void SaverWindow::Present() {
  if (IsWindowVisible(window_)) InvalidateChanged(window_, *surface_, false);
}

LRESULT CALLBACK SaverWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || !self->surface_) return DefWindowProcW(window, message, w, l);
  return self->On(message, w, l);
}

LRESULT SaverWindow::On(UINT message, WPARAM w, LPARAM l) {
  SaverSession& session = screens_.session();
  switch (message) {
    case WM_PAINT:
      PaintUpdate(window_, *surface_);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the surface paints every pixel
    case WM_ACTIVATE:
      // Showing the saver was its activation; coming back to it from
      // another application is none, and the runs go on. While the hint is
      // up the focus belongs to the hint.
      if (LOWORD(w) != WA_INACTIVE && screens_.hint()) SetFocus(screens_.hint());
      return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
      // A monitor came, went or changed; every window hears it, the first
      // one to handle it brings all up to date.
      PostMessageW(screens_.owner(), WM_DISPLAYCHANGE, 0, 0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      session.KeyDown(screens_.WindowUnderPointer());
      return 0;
    case WM_MOUSEMOVE:
      session.MouseMove(id_);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        ::SetCursor(session.cursor_visible() ? Arrow() : nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      session.Unload();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

SaverScreens::SaverScreens(HINSTANCE instance) : instance_(instance) {
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&start_);

  WNDCLASSEXW saver{};
  saver.cbSize = sizeof(saver);
  saver.lpfnWndProc = SaverWindow::Proc;
  saver.hInstance = instance;
  saver.hCursor = Arrow();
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

  // The owner hears of monitor changes that a saver window passes on.
  WNDCLASSEXW owner{};
  owner.cbSize = sizeof(owner);
  owner.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    auto* self = reinterpret_cast<SaverScreens*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DISPLAYCHANGE && self) {
      self->FollowMonitors();
      return 0;
    }
    return DefWindowProcW(window, message, w, l);
  };
  owner.hInstance = instance;
  owner.lpszClassName = L"TamaroOwner";
  RegisterClassExW(&owner);
  owner_ = CreateWindowExW(0, L"TamaroOwner", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  session_ = std::make_unique<SaverSession>(static_cast<SaverFrontEnd&>(*this));
  session_->on_block_start = [](WindowId window, int block) {
    LogEvent(window == 0 ? "block " + std::to_string(block)
                         : "block " + std::to_string(block) + " on " + std::to_string(window));
  };
  FollowMonitors();
}

SaverScreens::~SaverScreens() {
  if (hint_) DestroyWindow(hint_);
  windows_.clear();
  if (hint_font_) DeleteObject(hint_font_);
  DestroyWindow(owner_);
}

void SaverScreens::FollowMonitors() {
  std::map<HMONITOR, RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {  // no monitor reported: the primary screen
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    monitors.emplace(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), screen);
  }
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (monitors.count(it->first)) {
      ++it;
    } else {
      it = windows_.erase(it);
    }
  }
  for (const auto& [monitor, area] : monitors) {
    auto it = windows_.find(monitor);
    if (it == windows_.end()) {
      auto& window = windows_[monitor] = std::make_unique<SaverWindow>(*this, monitor, area);
      if (shown_) window->Show();
    } else if (!EqualRect(&it->second->area(), &area) || it->second->dpi() != WindowDpi(it->second->window())) {
      it->second->Follow(area);
    }
  }
  LogEvent("monitors " + std::to_string(windows_.size()));
}

void SaverScreens::Show() {
  shown_ = true;
  for (auto& [monitor, window] : windows_) window->Show();
  if (SaverWindow* under = Find(WindowUnderPointer())) {
    SetForegroundWindow(under->window());
    SetFocus(under->window());
  }
  // Showing the windows is the saver's activation, also where the system
  // reports none.
  session_->Activated();
}

void SaverScreens::Frame() {
  if (!shown_) return;
  session_->Tick();
  for (auto& [monitor, window] : windows_) window->Present();
}

WindowId SaverScreens::WindowUnderPointer() const {
  POINT pointer{};
  GetCursorPos(&pointer);
  auto it = windows_.find(MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY));
  if (it == windows_.end()) it = windows_.begin();
  return it == windows_.end() ? -1 : it->second->id();
}

SaverWindow* SaverScreens::Find(WindowId id) const {
  for (const auto& [monitor, window] : windows_)
    if (window->id() == id) return window.get();
  return nullptr;
}

LRESULT CALLBACK SaverScreens::HintProc(HWND hint, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverScreens*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(hint, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SaverScreens*>(GetWindowLongPtrW(hint, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hint, message, w, l);
  return self->OnHint(hint, message, w, l);
}

LRESULT SaverScreens::OnHint(HWND hint, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hint, &ps);
      RECT client;
      GetClientRect(hint, &client);
      HBRUSH back = CreateSolidBrush(ToColorRef(hint::kBackColour));
      FillRect(dc, &client, back);
      DeleteObject(back);
      RECT label{TwipsToPixels(hint::kLabelX, hint_dpi_), TwipsToPixels(hint::kLabelY, hint_dpi_),
                 TwipsToPixels(hint::kLabelX + hint::kLabelWidth, hint_dpi_),
                 TwipsToPixels(hint::kLabelY + hint::kLabelHeight, hint_dpi_)};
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
      session_->MouseMove(session_->hint_window());  // shows the cursor; the hint counts no moves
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

void SaverScreens::ShowCursor(bool visible) { ::SetCursor(visible ? Arrow() : nullptr); }

void SaverScreens::ShowHint(WindowId on) {
  SaverWindow* owner = Find(on);
  if (!owner) return;
  LogEvent("hint shown");
  if (hint_dpi_ != owner->dpi() || !hint_font_) {
    if (hint_font_) DeleteObject(hint_font_);
    hint_dpi_ = owner->dpi();
    hint_font_ = MakeFont(hint::kTextPoints, true, false, hint_dpi_);
  }
  // The hint stands inside the saver window of its monitor, centred: it
  // shows and leaves at once, with no window manager to wait for.
  const Rect r = session_->hint_rect();
  hint_ = CreateWindowExW(0, kHintClass, Wide(hint::kCaption).c_str(), WS_CHILD, r.x0, r.y0, r.x1 - r.x0,
                          r.y1 - r.y0, owner->window(), nullptr, instance_, this);
  // The timer runs from the moment the window is made.
  SetTimer(hint_, kHintTimer, hint::kTimerMilliseconds, nullptr);
  // Modal by the session's rules: the saver windows go on forwarding their
  // input, which counts nothing while the hint is up but lets a mouse move
  // show the cursor again, as the system would. Keys go to the hint.
  ShowWindow(hint_, SW_SHOW);
  SetForegroundWindow(owner->window());
  SetFocus(hint_);
}

void SaverScreens::CloseHint() {
  LogEvent("hint closed");
  SaverWindow* owner = Find(session_->hint_window());
  if (hint_) {
    KillTimer(hint_, kHintTimer);
    DestroyWindow(hint_);
    hint_ = nullptr;
  }
  if (owner) {
    SetForegroundWindow(owner->window());
    SetFocus(owner->window());
    InvalidateRect(owner->window(), nullptr, FALSE);
  }
}

void SaverScreens::EndProgram() {
  LogEvent("end");
  ExitProcess(0);  // End: nothing else runs
}

std::string SaverScreens::TestRequest() { return test_request ? test_request() : std::string(kNoTestRequest); }

double SaverScreens::Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart - start_.QuadPart) / double(frequency_.QuadPart);
}

// From the clock, or from TAMARO_SEED (a decimal number), so that tests and
// benchmarks can run the same pictures again.
std::uint64_t SaverScreens::RandomSeed() {
  wchar_t text[32];
  const DWORD n = GetEnvironmentVariableW(L"TAMARO_SEED", text, 32);
  if (n > 0 && n < 32) {
    std::string narrow;  // digits are the same in both; anything else fails anyway
    for (DWORD i = 0; i < n; ++i) narrow += text[i] < 128 ? char(text[i]) : '?';
    if (const auto seed = SeedSetting(narrow)) return *seed;
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  return (std::uint64_t(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(time.dwHighDateTime) << 32) ^
         time.dwLowDateTime;
}

}  // namespace tamaro::win32
