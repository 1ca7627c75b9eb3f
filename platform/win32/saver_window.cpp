#include "platform/win32/saver_window.h"

#include <string>
#include <vector>

#include "shell/exit_hint.h"
#include "shell/saver_log.h"
#include "shell/saver_window_design.h"

namespace tamaro::win32 {
namespace {

constexpr wchar_t kSaverClass[] = L"TamaroSaver";
constexpr wchar_t kHintClass[] = L"TamaroHint";

HCURSOR Arrow() { return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); }  // IDC_ARROW

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT area, LPARAM found) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  const Rect r{area->left, area->top, area->right, area->bottom};
  reinterpret_cast<std::vector<Monitor>*>(found)->push_back(
      Monitor{reinterpret_cast<std::uintptr_t>(monitor), r, r.x1 - r.x0, r.y1 - r.y0, double(MonitorDpi(monitor)), 1.0,
              (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

// The character a key makes, as far as the hint cares: Escape, Enter, Space
// and the keys that type something make one, arrows and Shift none.
char32_t KeyCharacter(WPARAM key) { return char32_t(MapVirtualKeyW(UINT(key), 2 /* MAPVK_VK_TO_CHAR */) & 0x7FFF); }

// Where the pointer was when the message in hand was posted, on the desktop.
Point MessagePointer() {
  const DWORD at = GetMessagePos();
  return Point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
}

// GDI's path: the changed pieces are invalidated, and WM_PAINT paints them
// from the surface.
class GdiPresenter : public Presenter {
 public:
  explicit GdiPresenter(HWND window) : window_(window) {}
  // WM_PAINT reads the surface's own pixels: nothing is held.
  bool Present(const Surface&, const ChangedRegion& changed) override {
    if (!IsWindowVisible(window_)) return false;
    for (const Rect& r : changed.rects()) Expose(r);
    return false;
  }
  bool Expose(const Surface&, const Rect& area) override {
    Expose(area);
    return false;
  }

 private:
  void Expose(const Rect& r) {
    const RECT area{r.x0, r.y0, r.x1, r.y1};
    InvalidateRect(window_, &area, FALSE);
  }
  HWND window_;
};

}  // namespace

SaverWindow::SaverWindow(Win32Saver& saver, WindowId id, const Rect& area) : saver_(saver), id_(id) {
  // A topmost popup over its monitor, in device pixels (the program is
  // aware of each monitor's DPI). It stays off the task bar by having an
  // owner that is never shown, not by being a tool window: a window manager
  // gives no keyboard focus to those under Wine, and keys would then reach
  // no window.
  window_ = CreateWindowExW(WS_EX_TOPMOST, kSaverClass, Wide(form1::kCaption).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                            area.x0, area.y0, std::max(1, area.x1 - area.x0), std::max(1, area.y1 - area.y0),
                            saver.owner(), nullptr, saver.instance(), this);
}

SaverWindow::~SaverWindow() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK SaverWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;  // its messages come before CreateWindowExW returns
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return self->On(message, w, l);
}

LRESULT SaverWindow::On(UINT message, WPARAM w, LPARAM l) {
  Screens& screens = saver_.screens();
  switch (message) {
    case WM_PAINT:
      if (const Surface* surface = screens.surface(id_)) {
        PaintUpdate(window_, *surface);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the surface paints every pixel
    case WM_ACTIVATE:
      // While the hint is up the focus belongs to the hint.
      if (LOWORD(w) != WA_INACTIVE && saver_.hint()) SetFocus(saver_.hint());
      return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
      // A monitor came, went or changed; every window hears it and tells
      // the owner, which reports the monitors each time (a report that
      // changes nothing changes nothing).
      PostMessageW(saver_.owner(), WM_DISPLAYCHANGE, 0, 0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      screens.KeyOnSaver(KeyPress{id_, KeyCharacter(w), Win32Saver::Pointer(), MonotonicSeconds()});
      return 0;
    case WM_MOUSEMOVE:
      screens.PointerOnSaver(PointerMotion{id_, MessagePointer(), MonotonicSeconds()});
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        ::SetCursor(saver_.cursor_visible() ? Arrow() : nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      screens.Closed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

namespace {

// Seeds from the performance counter and the system time.
std::uint64_t ClockSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  return (std::uint64_t(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(time.dwHighDateTime) << 32) ^
         time.dwLowDateTime;
}

ScreensSettings Settings(std::function<std::string()> test_request) {
  ScreensSettings settings;
  settings.test_request = std::move(test_request);
  settings.clock_seed = ClockSeed;
  return settings;
}

}  // namespace

Win32Saver::Win32Saver(HINSTANCE instance, std::function<std::string()> test_request)
    : instance_(instance), screens_(static_cast<FrontEnd&>(*this), Settings(std::move(test_request))) {
  saver_log::Font(ChosenFontFace());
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
    auto* self = reinterpret_cast<Win32Saver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DISPLAYCHANGE && self) {
      self->ReportMonitors();
      return 0;
    }
    if (message == WM_POWERBROADCAST && w == PBT_POWERSETTINGCHANGE && self && l) {
      self->PowerSettingChanged(*reinterpret_cast<const POWERBROADCAST_SETTING*>(l));
      return TRUE;
    }
    return DefWindowProcW(window, message, w, l);
  };
  owner.hInstance = instance;
  owner.lpszClassName = L"TamaroOwner";
  RegisterClassExW(&owner);
  owner_ = CreateWindowExW(0, L"TamaroOwner", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ReportMonitors();
  // The console display's state: a saver nobody sees while the system has
  // turned the display off does no work. The saver never asks the system
  // to keep the display on.
  display_notices_ = RegisterPowerSettingNotification(owner_, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Win32Saver::PowerSettingChanged(const POWERBROADCAST_SETTING& setting) {
  const std::optional<bool> seen = ConsoleDisplaySeen(setting);
  if (!seen) return;
  for (const auto& [id, window] : windows_) screens_.Seen(id, *seen, MonotonicSeconds());
}

Win32Saver::~Win32Saver() {
  if (display_notices_) UnregisterPowerSettingNotification(display_notices_);
  if (hint_) DestroyWindow(hint_);
  DestroyWindow(owner_);
}

void Win32Saver::ReportMonitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {  // no monitor reported: the primary screen
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    monitors.push_back(Monitor{reinterpret_cast<std::uintptr_t>(primary), Rect{0, 0, w, h}, w, h,
                               double(MonitorDpi(primary)), 1.0, true});
  }
  screens_.MonitorsChanged(monitors, MonotonicSeconds());
}

void Win32Saver::OpenWindow(WindowId window, const Monitor& monitor) {
  windows_[window] = std::make_unique<SaverWindow>(*this, window, monitor.area);
}

void Win32Saver::PlaceWindow(WindowId window, const Monitor& monitor) {
  const Rect& a = monitor.area;
  if (HWND w = Find(window)) SetWindowPos(w, HWND_TOPMOST, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, SWP_NOACTIVATE);
}

void Win32Saver::CloseWindow(WindowId window) { windows_.erase(window); }

void Win32Saver::ShowWindow(WindowId window) {
  if (HWND w = Find(window)) ::ShowWindow(w, SW_SHOW);
}

void Win32Saver::FocusWindow(WindowId window) {
  if (HWND w = Find(window)) {
    SetForegroundWindow(w);
    SetFocus(w);
  }
}

std::unique_ptr<Presenter> Win32Saver::NewPresenter(WindowId window, int, int) {
  return std::make_unique<GdiPresenter>(Find(window));
}

HWND Win32Saver::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second->window();
}

LRESULT CALLBACK Win32Saver::HintProc(HWND hint, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Saver*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(hint, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Saver*>(GetWindowLongPtrW(hint, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hint, message, w, l);
  return self->OnHint(hint, message, w, l);
}

LRESULT Win32Saver::OnHint(HWND hint, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      // The core's picture of the hint, as it is.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hint, &ps);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = hint_picture_.width;
      info.bmiHeader.biHeight = -hint_picture_.height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, DWORD(hint_picture_.width), DWORD(hint_picture_.height), 0, 0, 0,
                        UINT(hint_picture_.height), hint_picture_.pixels.data(), &info, DIB_RGB_COLORS);
      EndPaint(hint, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      screens_.PointerOnHint(PointerMotion{hint_on_, MessagePointer(), MonotonicSeconds()});
      return 0;
    case WM_CHAR:
      // Only the character counts: keys that make none never get here.
      screens_.KeyOnHint(KeyPress{hint_on_, char32_t(w), Pointer(), MonotonicSeconds()});
      return 0;
    case WM_CLOSE:
      return 0;  // only a key, or the core when the hint's time is over, closes it
    default:
      break;
  }
  return DefWindowProcW(hint, message, w, l);
}

void Win32Saver::ShowCursor(bool visible) {
  cursor_visible_ = visible;
  ::SetCursor(visible ? Arrow() : nullptr);
}

TextHook Win32Saver::HintText() { return MakeGdiTextHook(hint::kTextPoints, true, false); }

void Win32Saver::ShowHint(WindowId on, const Rect& at, const HintPicture& picture) {
  HWND owner = Find(on);
  if (!owner) return;
  hint_on_ = on;
  hint_picture_ = picture;
  // Departure: the hint is a child of the saver window of its monitor, at
  // the designed place and size, not a window of its own: it shows and
  // leaves at once, with no window manager to hold its removal for seconds.
  hint_ = CreateWindowExW(0, kHintClass, Wide(hint::kCaption).c_str(), WS_CHILD, at.x0, at.y0, at.x1 - at.x0,
                          at.y1 - at.y0, owner, nullptr, instance_, this);
  // Modal by the saver's rules: the saver windows go on forwarding their
  // input, which counts nothing while the hint is up but lets a mouse move
  // show the cursor again, as the system would. Keys go to the hint.
  ::ShowWindow(hint_, SW_SHOW);
  SetForegroundWindow(owner);
  SetFocus(hint_);
}

void Win32Saver::CloseHint(WindowId on) {
  if (hint_) {
    DestroyWindow(hint_);
    hint_ = nullptr;
  }
  if (HWND owner = Find(on)) {
    SetForegroundWindow(owner);
    SetFocus(owner);
    InvalidateRect(owner, nullptr, FALSE);
  }
}

Point Win32Saver::Pointer() {
  POINT pointer{};
  GetCursorPos(&pointer);
  return Point{pointer.x, pointer.y};
}

void Win32Saver::EndProgram() { ExitProcess(0); }  // End: nothing else runs


}  // namespace tamaro::win32
