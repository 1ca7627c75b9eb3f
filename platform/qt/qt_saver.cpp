#include "platform/qt/qt_saver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include <xcb/xcb.h>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_xcb.h"
#include "platform/x11/heads.h"
#include "platform/x11/input.h"

namespace tamaro::qt {

namespace {

// On X11 the core looks at the grab, and at the monitors' power (DPMS sends
// no notice).
ScreensSettings Settings(std::function<std::string()> test_request, xcb_connection_t* x11) {
  ScreensSettings settings;
  settings.test_request = std::move(test_request);
  settings.looks.input = x11 != nullptr;
  settings.looks.power = x11 != nullptr;
  return settings;
}

}  // namespace

QtSaver::QtSaver(std::function<std::string()> test_request)
    : x11_(QtXcbConnection()), screens_(static_cast<FrontEnd&>(*this), Settings(std::move(test_request), x11_)) {
  display_ = x11::ShmDisplay::Open(x11_, no_display_);
  if (display_) shm_watch_ = std::make_unique<ShmWatch>(*display_);
  ReportMonitors();
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    Follow(screen);
    ReportMonitors();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
    disconnect(screen, nullptr, this, nullptr);
    ReportMonitors(screen);
  });
  for (QScreen* screen : QGuiApplication::screens()) Follow(screen);
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, [this] { screens_.Wake(SteadySeconds()); });
  if (x11_) {
    dpms_ = std::make_unique<x11::DpmsWatch>(x11_);
    // The visibility notices of the saver windows, from Qt's X connection.
    struct Filter : QAbstractNativeEventFilter {
      explicit Filter(QtSaver& saver) : saver_(saver) {}
      bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        return type == "xcb_generic_event_t" && saver_.OnNativeEvent(message);
      }
      QtSaver& saver_;
    };
    native_filter_ = std::make_unique<Filter>(*this);
    qApp->installNativeEventFilter(native_filter_.get());
  }
  // Another window took the focus: the input is taken back at once.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (shown_ && state != Qt::ApplicationActive && x11_) HoldInput();
  });
}

QtSaver::~QtSaver() {
  if (native_filter_) qApp->removeNativeEventFilter(native_filter_.get());
  delete hint_.data();
}

void QtSaver::Follow(QScreen* screen) {
  auto report = [this] { ReportMonitors(); };
  connect(screen, &QScreen::geometryChanged, this, report);
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, report);
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, report);
}

// Every screen Qt knows, less one that is leaving; on X11 also every
// Xinerama head that none of them overlaps (keyed by its place in the list
// of heads: no screen's address is that small).
void QtSaver::ReportMonitors(QScreen* leaving) {
  std::vector<Monitor> monitors;
  std::vector<Rect> areas;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == leaving) continue;
    const QRect g = screen->geometry();
    const double dpr = screen->devicePixelRatio();
    monitors.push_back(Monitor{reinterpret_cast<std::uintptr_t>(screen), Rect{g.left(), g.top(), g.right() + 1, g.bottom() + 1},
                               static_cast<int>(std::lround(g.width() * dpr)),
                               static_cast<int>(std::lround(g.height() * dpr)), screen->logicalDotsPerInch(), dpr,
                               screen == QGuiApplication::primaryScreen()});
    areas.push_back(monitors.back().area);
  }
  QScreen* primary = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && primary && primary != leaving) {
    const std::vector<Rect> heads = x11::XineramaHeads(x11_);
    for (const Rect& head : HeadsLeftOver(areas, heads)) {
      const auto index = static_cast<std::uintptr_t>(std::find(heads.begin(), heads.end(), head) - heads.begin());
      monitors.push_back(Monitor{kHeadKey + index, head, head.x1 - head.x0, head.y1 - head.y0,
                                 primary->logicalDotsPerInch(), 1.0, false});
    }
  }
  screens_.MonitorsChanged(monitors, SteadySeconds());
}

// The screen a monitor is, or for a head of its own the primary screen
// (whose root window the head is part of).
QScreen* QtSaver::ScreenOf(const Monitor& monitor, bool& head) {
  head = false;
  for (QScreen* screen : QGuiApplication::screens())
    if (reinterpret_cast<std::uintptr_t>(screen) == monitor.key) return screen;
  head = true;
  return QGuiApplication::primaryScreen();
}

void QtSaver::OpenWindow(WindowId window, const Monitor& monitor) {
  bool head = false;
  QScreen* screen = ScreenOf(monitor, head);
  auto& made = windows_[window] = std::make_unique<SaverWindow>(screens_, window, screen, head);
  made->Place(monitor);
  // A click on the saver while the hint is up gives the focus back to it.
  made->on_click = [this] {
    if (hint_) hint_->activateWindow();
  };
}

void QtSaver::PlaceWindow(WindowId window, const Monitor& monitor) {
  if (SaverWindow* w = Find(window)) w->Place(monitor);
}

void QtSaver::CloseWindow(WindowId window) {
  windows_.erase(window);
  if (shm_watch_) shm_watch_->ReadSoon();
}

void QtSaver::ShowWindow(WindowId window) {
  SaverWindow* w = Find(window);
  if (!w) return;
  if (!cursor_visible_) w->setCursor(Qt::BlankCursor);
  if (w->head())
    w->show();  // placed over its head, past the window manager
  else
    w->showFullScreen();
  if (x11_) x11::SelectVisibility(x11_, static_cast<std::uint32_t>(w->winId()));
}

void QtSaver::FocusWindow(WindowId window) {
  keyboard_window_ = window;
  if (SaverWindow* w = Find(window)) {
    w->activateWindow();
    w->setFocus();
  }
}

std::unique_ptr<Presenter> QtSaver::NewPresenter(WindowId window, int width, int height) {
  SaverWindow* w = Find(window);
  bool shared = false;
  std::string why;
  auto presenter = PresenterFor(display_.get(), no_display_, static_cast<std::uint32_t>(w->winId()), width, height,
                                w->screen_of()->devicePixelRatio(), [w](const QRect& r) { w->update(r); }, shared, why);
  w->UsePresenter(shared);
  presenting_.Report(shared ? PresentPath::X11SharedMemory : PresentPath::Toolkit, why);
  if (shm_watch_) shm_watch_->ReadSoon();
  return presenter;
}

TextHook QtSaver::SaverText() { return MakeTextHook(SaverFont()); }

TextHook QtSaver::HintText() { return MakeTextHook(HintFont()); }

void QtSaver::Show() {
  shown_ = true;
  screens_.Show(PointerOnDesktop(), SteadySeconds());
  // The window the core gave the keyboard takes it once it is mapped.
  QTimer::singleShot(0, this, [this] {
    FocusWindow(keyboard_window_);
    HoldInput();
  });
}

void QtSaver::WakeAt(double at) {
  const int delay = WakeDelayMilliseconds(at, SteadySeconds());
  delay < 0 ? wake_.stop() : wake_.start(delay);
}

// While the saver shows it owns the keyboard and the pointer: an X11 grab on
// the window that takes the input (the hint while it is up), taken again
// whenever it was lost, with the input focus, and the saver kept above, so
// that nothing typed reaches a window the user cannot see and a window that
// opens meanwhile stays below. A grab already held is only confirmed. The
// grab is on the window that has the keyboard (or, where that one went with
// its monitor, on any of them): input anywhere comes to the program's
// windows, and the core routes it by where the pointer was.
void QtSaver::HoldInput() {
  QWidget* holder = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : Find(keyboard_window_);
  if (!holder && !windows_.empty()) holder = windows_.begin()->second.get();
  if (!holder || !holder->isVisible() || !holder->windowHandle()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
    for (auto& [id, window] : windows_) window->raise();
    holder->raise();
  }
  input_held_ = x11_ && x11::GrabInput(x11_, static_cast<std::uint32_t>(holder->winId()));
  input_holder_ = holder;
  screens_.InputHeld(input_held_, SteadySeconds());
}

// When the core asks. While the grab is held on the window that should
// hold it and one of ours is active, nothing has taken it (another client's
// grab fails while ours stands, and a change of focus comes as an event):
// then the server is asked only when the core says.
void QtSaver::LookAtInput(bool ask_display) {
  QWidget* hint = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : nullptr;
  const bool right_holder = hint ? input_holder_ == hint : input_holder_ && input_holder_ != hint_.data();
  const bool settled = input_held_ && right_holder && input_holder_->isVisible() &&
                       QGuiApplication::applicationState() == Qt::ApplicationActive;
  if (settled && !ask_display) return;
  HoldInput();
}

void QtSaver::LookAtPower() {
  if (!dpms_) return;
  const std::optional<bool> lit = dpms_->Lit();
  if (!lit || lit == lit_) return;
  lit_ = lit;
  for (auto& [id, window] : windows_) ReportSeen(id);
}

void QtSaver::ReportSeen(WindowId window) {
  screens_.Seen(window, lit_.value_or(true) && !obscured_[window], SteadySeconds());
}

// Never consumed: Qt goes on with every event.
bool QtSaver::OnNativeEvent(const void* message) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
  const auto& visibility = *static_cast<const xcb_visibility_notify_event_t*>(message);
  for (auto& [id, window] : windows_) {
    if (static_cast<xcb_window_t>(window->winId()) != visibility.window) continue;
    obscured_[id] = !x11::VisibilitySeen(visibility);
    ReportSeen(id);
  }
  return false;
}

SaverWindow* QtSaver::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

void QtSaver::ShowCursor(bool visible) {
  cursor_visible_ = visible;
  for (auto& [id, window] : windows_) {
    if (visible)
      window->unsetCursor();
    else
      window->setCursor(Qt::BlankCursor);
  }
}

void QtSaver::ShowHint(WindowId on, const Rect& at, const HintPicture& picture) {
  SaverWindow* owner = Find(on);
  if (!owner) return;
  hint_ = new HintWindow(*owner, on, screens_, at, picture);
  hint_->setScreen(owner->screen_of());
  hint_->show();
  hint_->activateWindow();
  hint_->setFocus();
  HoldInput();
}

void QtSaver::CloseHint(WindowId on) {
  if (hint_) hint_->close();
  FocusWindow(on);
  HoldInput();
}

void QtSaver::HideLabels(WindowId window) {
  if (SaverWindow* w = Find(window)) w->HideLabels();
}

void QtSaver::EndProgram() {
  wake_.stop();
  QCoreApplication::exit(0);
}

}  // namespace tamaro::qt
