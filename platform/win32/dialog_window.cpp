#include "platform/win32/dialog_window.h"

#include "dialog/controls.h"

namespace tamaro::win32 {
namespace {

constexpr int kOkId = 100, kTestBase = 200, kFrameId = 300;

}  // namespace

DialogWindow::DialogWindow(HINSTANCE instance, HWND owner, std::function<void()> show_saver)
    : instance_(instance), owner_(owner), show_saver_(std::move(show_saver)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  face_brush_ = GetSysColorBrush(COLOR_BTNFACE);

  // A resizable border with a close box; no minimise or maximise button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClass, Wide(dialog::kCaption).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, owner_, nullptr, instance, this);
  dpi_ = WindowDpi(window_);
  RECT frame{0, 0, TwipsToPixels(dialog::kClientWidthTwips, dpi_), TwipsToPixels(dialog::kClientHeightTwips, dpi_)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  const int outer_w = frame.right - frame.left, outer_h = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer_w) / 2,
               work.top + (work.bottom - work.top - outer_h) / 2, outer_w, outer_h, SWP_NOZORDER | SWP_NOACTIVATE);

  auto font_for = [this](const dialog::Control& c) {
    const dialog::Font use = dialog::FontOf(c);
    fonts_.push_back(MakeFont(use.points, use.bold, false, dpi_));
    return fonts_.back();
  };
  auto create = [&](const dialog::Control& c, const wchar_t* cls, DWORD style_bits, int id) {
    const dialog::PixelRect at = dialog::PixelsOf(c, dpi_);
    HWND control = CreateWindowExW(0, cls, Wide(c.text).c_str(), WS_CHILD | WS_VISIBLE | style_bits, at.x, at.y,
                                   at.width, at.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_for(c)), FALSE);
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
    buttons_.emplace_back(button, c->name);
  }
  // The corner animation draws on the session's surface whatever size the
  // window takes.
  session_ = std::make_unique<dialog::DialogSession>(static_cast<dialog::DialogFrontEnd&>(*this), dpi_, 1.0,
                                                     FromColorRef(GetSysColor(COLOR_BTNFACE)));
}

DialogWindow::~DialogWindow() {
  for (HFONT f : fonts_) DeleteObject(f);
}

void DialogWindow::Show() {
  // Modal to the settings page that owns it.
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(first_focus_);
  session_->Shown();
  // Showing the dialog is its activation. The corner zone follows the outer
  // size at this moment.
  RECT outer;
  GetWindowRect(window_, &outer);
  session_->Activated(outer.right - outer.left, outer.bottom - outer.top, MonotonicSeconds());
}

void DialogWindow::Wake() {
  session_->Wake(MonotonicSeconds());
  InvalidateChanged(window_, session_->surface(), true);  // painted in the background erase
}

void DialogWindow::ShowFrameCaption(std::string_view caption) { SetWindowTextW(frame_, Wide(caption).c_str()); }

void DialogWindow::HideDialog() {
  ReleaseOwner();
  ShowWindow(window_, SW_HIDE);
}

void DialogWindow::ReleaseOwner() {
  if (owner_) EnableWindow(owner_, TRUE);
  owner_ = nullptr;
}

void DialogWindow::ShowSaver() { show_saver_(); }

void DialogWindow::EndProgram() {
  ReleaseOwner();
  PostQuitMessage(0);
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
      // The corner balls come back with every repaint: a repaint by the
      // system does not wipe them. Past the surface, the button face.
      if (!session_) break;
      HDC dc = reinterpret_cast<HDC>(w);
      RECT area, client;
      GetClipBox(dc, &area);
      GetClientRect(window_, &client);
      FillRect(dc, &client, face_brush_);
      PaintSurface(dc, session_->surface(), area);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
      // Labels and the read-only text box on the button face.
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
      SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
      return reinterpret_cast<LRESULT>(face_brush_);
    case WM_ACTIVATE:
      // Coming back from another application is no activation: the focus
      // returns, the animation does not start again.
      if (LOWORD(w) != WA_INACTIVE && first_focus_ && GetFocus() == nullptr) SetFocus(first_focus_);
      return 0;
    case WM_SETFOCUS:
      return 0;
    case WM_COMMAND:
      if (HIWORD(w) != BN_CLICKED) break;
      if (LOWORD(w) == IDOK) {
        // Enter, with no default button: the session presses the focused one.
        HWND focus = GetFocus();
        for (const auto& [button, name] : buttons_)
          if (button == focus) session_->KeyOnFocus(name, dialog::DialogSession::Key::Enter);
        return 0;
      }
      if (LOWORD(w) == kOkId) {
        session_->Ok();
        return 0;
      }
      if (LOWORD(w) >= kTestBase && LOWORD(w) <= kTestBase + 9) {
        session_->TestButton(LOWORD(w) - kTestBase);
        return 0;
      }
      break;
    case WM_CLOSE:
      session_->Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace tamaro::win32
