#include "platform/win32/dialog_window.h"

#include "dialog/controls.h"
#include "dialog/test_request.h"
#include "engine/pacing.h"

namespace tamaro::win32 {
namespace {

constexpr wchar_t kDialogClass[] = L"TamaroDialog";
constexpr int kOkId = 100, kTestBase = 200, kFrameId = 300;

}  // namespace

DialogWindow::DialogWindow(HINSTANCE instance, std::function<void(int)> on_test)
    : instance_(instance), on_test_(std::move(on_test)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDialogClass;
  RegisterClassExW(&wc);
  face_brush_ = GetSysColorBrush(COLOR_BTNFACE);

  // A resizable border with a close box; no minimise or maximise button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kDialogClass, Wide(dialog::kCaption).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  dpi_ = WindowDpi(window_);
  RECT frame{0, 0, TwipsToPixels(dialog::kClientWidthTwips, dpi_), TwipsToPixels(dialog::kClientHeightTwips, dpi_)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  const int outer_w = frame.right - frame.left, outer_h = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer_w) / 2,
               work.top + (work.bottom - work.top - outer_h) / 2, outer_w, outer_h, SWP_NOZORDER | SWP_NOACTIVATE);

  auto px = [this](int twips) { return TwipsToPixels(twips, dpi_); };
  auto font_for = [this](const dialog::Font& f) {
    const dialog::Font use = f.points > 0 ? f : dialog::kDefaultFont;
    fonts_.push_back(MakeFont(use.points, use.bold, false, dpi_));
    return fonts_.back();
  };
  auto create = [&](const dialog::Control& c, const wchar_t* cls, DWORD style_bits, int id) {
    const dialog::Place at = dialog::PlaceOf(c);
    HWND control = CreateWindowExW(0, cls, Wide(c.text).c_str(), WS_CHILD | WS_VISIBLE | style_bits, px(at.left),
                                   px(at.top), px(at.left + at.width) - px(at.left), px(at.top + at.height) - px(at.top),
                                   window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_for(c.font)), FALSE);
    return control;
  };
  // Controls outside the focus order first, then the focus order itself:
  // the tab key follows the order in which the controls were made.
  for (const dialog::Control& c : dialog::kControls) {
    switch (c.kind) {
      case dialog::Kind::Label: create(c, L"STATIC", SS_LEFT | SS_NOPREFIX, -1); break;
      case dialog::Kind::CreditLabel: create(c, L"STATIC", SS_RIGHT | SS_NOPREFIX, -1); break;
      case dialog::Kind::Frame: frame_ = create(c, L"BUTTON", BS_GROUPBOX, kFrameId); break;
      case dialog::Kind::TextBox: create(c, L"EDIT", ES_READONLY | ES_RIGHT | ES_AUTOHSCROLL, -1); break;
      default: break;
    }
  }
  for (std::string_view name : dialog::kFocusOrder) {
    const dialog::Control* c = dialog::Find(name);
    if (!c) continue;
    const int id = c->kind == dialog::Kind::OkButton ? kOkId : kTestBase + c->index;
    HWND button = create(*c, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, id);
    if (!first_focus_) first_focus_ = button;
  }
  NewSurface();
}

DialogWindow::~DialogWindow() {
  for (HFONT f : fonts_) DeleteObject(f);
}

void DialogWindow::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(first_focus_);
  LogEvent("dialog shown");
  if (!active_) Activated();
}

std::string DialogWindow::TestRequest() const {
  wchar_t caption[64] = {};
  GetWindowTextW(frame_, caption, 63);
  return Utf8(caption);
}

void DialogWindow::NewSurface() {
  RECT client;
  GetClientRect(window_, &client);
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  surface_ = std::make_unique<Surface>(w, h, ScaleUnit::Twips, dpi_);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  surface_->back_colour = (Colour{GetRValue(face)} << 16) | (Colour{GetGValue(face)} << 8) | GetBValue(face);
  surface_->Cls();
  surface_->TakeChanged();
  if (animation_ && animation_->running()) {
    Activated();
  } else {
    animation_.reset();
  }
}

void DialogWindow::Activated() {
  active_ = true;
  // The corner zone follows the outer size at this moment, in twips.
  RECT outer;
  GetWindowRect(window_, &outer);
  animation_ = std::make_unique<dialog::CornerAnimation>(*surface_);
  animation_->Start(static_cast<float>((outer.right - outer.left) * 1440.0 / dpi_),
                    static_cast<float>((outer.bottom - outer.top) * 1440.0 / dpi_));
  LogEvent("corner animation");
}

void DialogWindow::Frame() {
  if (!animation_ || !IsWindowVisible(window_)) return;
  animation_->Resume(pacing::kFrameBudget);
  InvalidateChanged(window_, *surface_, true);  // painted in the background erase
}

LRESULT CALLBACK DialogWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<DialogWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return self->On(message, w, l);
}

LRESULT DialogWindow::On(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ERASEBKGND: {
      // The corner balls come back with every repaint, until the dialog is
      // resized; the old dialog lost them on every repaint.
      if (!surface_) break;
      RECT area;
      GetClipBox(reinterpret_cast<HDC>(w), &area);
      PaintSurface(reinterpret_cast<HDC>(w), *surface_, area);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
      // Labels and the read-only text box on the button face.
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
      SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
      return reinterpret_cast<LRESULT>(face_brush_);
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        active_ = false;
      } else {
        if (!active_ && IsWindowVisible(window_)) Activated();
        if (first_focus_ && GetFocus() == nullptr) SetFocus(first_focus_);
      }
      return 0;
    case WM_SETFOCUS:
      return 0;
    case WM_SIZE:
      // The dialog keeps no picture of its own: a new size shows it bare.
      if (surface_) NewSurface();
      return 0;
    case WM_COMMAND:
      if (HIWORD(w) != BN_CLICKED) break;
      if (LOWORD(w) == kOkId) {
        LogEvent("ok");
        PostQuitMessage(0);
        return 0;
      }
      if (LOWORD(w) >= kTestBase && LOWORD(w) <= kTestBase + 9) {
        const int index = LOWORD(w) - kTestBase;
        SetWindowTextW(frame_, Wide(dialog::TestRequestFor(index)).c_str());
        LogEvent("test " + std::to_string(index));
        ShowWindow(window_, SW_HIDE);
        on_test_(index);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close is never refused: it ends the program at once.
      LogEvent("closed");
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace tamaro::win32
