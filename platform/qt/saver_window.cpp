#include "platform/qt/saver_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "platform/qt/x11_heads.h"
#include "platform/qt/x11_input.h"
#include "shell/exit_hint.h"
#include "shell/saver_log.h"
#include "shell/saver_window_design.h"

namespace tamaro::qt {
namespace {

QColor ToQColor(Colour c) { return QColor::fromRgb(static_cast<QRgb>(c)); }

QRect ToQRect(const Rect& r) { return QRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

char32_t Character(const QKeyEvent& event) {
  const QList<uint> text = event.text().toUcs4();
  return text.isEmpty() ? 0 : char32_t(text.front());
}

}  // namespace

HintWindow::HintWindow(QWidget& owner, Screens& screens, const Rect& at)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screens_(screens) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(hint::kCaption));
  // Modal by the saver's rules: the saver window forwards its input there,
  // which ignores keys and counts no moves while the hint is up, but lets a
  // move show the cursor again as the system would.
  setMouseTracking(true);
  const double dpr = owner.devicePixelRatioF();
  const double dpi = owner.logicalDpiY();
  setFixedSize(TwipsToPixels(hint::kWidthTwips, dpi), TwipsToPixels(hint::kHeightTwips, dpi));
  QPalette palette;
  palette.setColor(QPalette::Window, ToQColor(hint::kBackColour));
  palette.setColor(QPalette::WindowText, ToQColor(hint::kTextColour));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* label = new QLabel(Utf8(hint::kText), this);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFont(MakeFont(HintFont(), owner.logicalDpiY() / 72.0));
  label->setGeometry(ToQRect(HintLabelRect(dpi)));
  move(owner.mapToGlobal(QPoint(static_cast<int>(at.x0 / dpr), static_cast<int>(at.y0 / dpr))));

  // The timer runs from the moment the window is made, to the millisecond
  // (a coarse timer may fire 5% early).
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(hint::kTimerMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { screens_.HintTimer(); });
  timer_.start();
}

void HintWindow::mouseMoveEvent(QMouseEvent*) { screens_.HintPointerMove(); }

void HintWindow::keyPressEvent(QKeyEvent* event) { screens_.HintKey(Character(*event)); }

void PaintHint(std::uint32_t* pixels, int width, int height, double dpi, double dpr) {
  QImage image(reinterpret_cast<uchar*>(pixels), width, height, width * 4, QImage::Format_RGB32);
  image.fill(ToQColor(hint::kBackColour));
  QPainter painter(&image);
  const double device_dpi = dpi * dpr;
  painter.setFont(MakeFont(HintFont(), device_dpi / 72.0));
  painter.setPen(ToQColor(hint::kTextColour));
  painter.drawText(ToQRect(HintLabelRect(device_dpi)), Qt::AlignCenter, Utf8(hint::kText));
}

SaverWindow::SaverWindow(Screens& screens, WindowId id, QScreen* screen, bool head)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           (head ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags())),
      screens_(screens), id_(id), screen_(screen), head_(head) {
  setObjectName(Utf8(form1::kCaption));
  setWindowTitle(Utf8(form1::kCaption));
  setScreen(screen);  // where the monitor is a screen of its own, the window is made there
  // Black, painted only from the canvas; every move event counts.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  // The two labels, designed hidden and never shown.
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = new QLabel(Utf8(form1::kLabelCaption), this);
    labels_[i]->setObjectName(Utf8(form1::kLabels[i].name));
    labels_[i]->setAlignment(Qt::AlignCenter);
    QPalette palette = labels_[i]->palette();
    palette.setColor(QPalette::WindowText, ToQColor(form1::kLabelColour));
    labels_[i]->setPalette(palette);
    labels_[i]->setAttribute(Qt::WA_TranslucentBackground);
    labels_[i]->hide();
  }
}

void SaverWindow::Place(const Monitor& monitor) {
  dpr_ = monitor.dpr;
  setGeometry(ToQRect(monitor.area));
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const form1::Label& design = form1::kLabels[i];
    labels_[i]->setGeometry(TwipsToPixels(design.left, monitor.dpi), TwipsToPixels(design.top, monitor.dpi),
                            TwipsToPixels(design.width, monitor.dpi), TwipsToPixels(design.height, monitor.dpi));
    labels_[i]->setFont(
        MakeFont(FontChoice{Utf8(form1::kFontFamily), form1::kLabelPoints, true, false}, monitor.dpi / 72.0));
  }
}

// On X11 the window presents by itself from shared memory, past Qt's
// backing store (which would hold a second copy of the picture); elsewhere
// Qt paints it from the canvas.
void SaverWindow::UsePresenter(bool shared) {
  shared_ = shared;
  setAttribute(Qt::WA_PaintOnScreen, shared);
}

QPaintEngine* SaverWindow::paintEngine() const { return shared_ ? nullptr : QWidget::paintEngine(); }

void SaverWindow::HideLabels() {
  for (QLabel* label : labels_) label->hide();
}

void SaverWindow::paintEvent(QPaintEvent* event) {
  const QRect a = event->rect();
  if (shared_) {
    screens_.Expose(id_, Rect{static_cast<int>(std::floor(a.left() * dpr_)), static_cast<int>(std::floor(a.top() * dpr_)),
                              static_cast<int>(std::ceil((a.right() + 1) * dpr_)),
                              static_cast<int>(std::ceil((a.bottom() + 1) * dpr_))});
    return;
  }
  if (const Surface* surface = screens_.surface(id_)) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    PaintSurface(painter, *surface, a, dpr_);
  }
}

void SaverWindow::keyPressEvent(QKeyEvent* event) { screens_.KeyDown(id_, Character(*event)); }

void SaverWindow::mouseMoveEvent(QMouseEvent*) { screens_.PointerMove(id_); }

void SaverWindow::mousePressEvent(QMouseEvent*) {
  if (on_click) on_click();
}

void SaverWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  screens_.Closed();
}

SaverScreens::SaverScreens() : screens_(static_cast<FrontEnd&>(*this)) {
  display_ = ShmDisplay::Open(no_display_);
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
  wake_timer_.setTimerType(Qt::PreciseTimer);
  wake_timer_.setInterval(1000 / kTicksPerSecond);
  connect(&wake_timer_, &QTimer::timeout, this, [this] { screens_.Tick(clock_.Now()); });
  input_timer_.setInterval(250);
  connect(&input_timer_, &QTimer::timeout, this, &SaverScreens::CheckInput);
  // Another window took the focus: the input is taken back at once.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (screens_.shown() && state != Qt::ApplicationActive && input_timer_.isActive()) HoldInput();
  });
}

SaverScreens::~SaverScreens() { delete hint_.data(); }

void SaverScreens::Follow(QScreen* screen) {
  auto report = [this] { ReportMonitors(); };
  connect(screen, &QScreen::geometryChanged, this, report);
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, report);
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, report);
}

// Every screen Qt knows, less one that is leaving; on X11 also every
// Xinerama head that none of them overlaps (keyed by its place in the list
// of heads: no screen's address is that small).
void SaverScreens::ReportMonitors(QScreen* leaving) {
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
    const std::vector<Rect> heads = XineramaHeads();
    for (const Rect& head : HeadsLeftOver(areas, heads)) {
      const auto index = static_cast<std::uintptr_t>(std::find(heads.begin(), heads.end(), head) - heads.begin());
      monitors.push_back(Monitor{kHeadKey + index, head, head.x1 - head.x0, head.y1 - head.y0,
                                 primary->logicalDotsPerInch(), 1.0, false});
    }
  }
  screens_.MonitorsChanged(monitors);
}

// The screen a monitor is, or for a head of its own the primary screen
// (whose root window the head is part of).
QScreen* SaverScreens::ScreenOf(const Monitor& monitor, bool& head) {
  head = false;
  for (QScreen* screen : QGuiApplication::screens())
    if (reinterpret_cast<std::uintptr_t>(screen) == monitor.key) return screen;
  head = true;
  return QGuiApplication::primaryScreen();
}

void SaverScreens::OpenWindow(WindowId window, const Monitor& monitor) {
  bool head = false;
  QScreen* screen = ScreenOf(monitor, head);
  auto& made = windows_[window] = std::make_unique<SaverWindow>(screens_, window, screen, head);
  made->Place(monitor);
  // A click on the saver while the hint is up gives the focus back to it.
  made->on_click = [this] {
    if (hint_) hint_->activateWindow();
  };
}

void SaverScreens::PlaceWindow(WindowId window, const Monitor& monitor) {
  if (SaverWindow* w = Find(window)) w->Place(monitor);
}

void SaverScreens::CloseWindow(WindowId window) { windows_.erase(window); }

void SaverScreens::ShowWindow(WindowId window) {
  SaverWindow* w = Find(window);
  if (!w) return;
  if (!cursor_visible_) w->setCursor(Qt::BlankCursor);
  if (w->head())
    w->show();  // placed over its head, past the window manager
  else
    w->showFullScreen();
}

void SaverScreens::FocusWindow(WindowId window) {
  if (SaverWindow* w = Find(window)) {
    w->activateWindow();
    w->setFocus();
  }
}

std::unique_ptr<Presenter> SaverScreens::NewPresenter(WindowId window, int width, int height) {
  SaverWindow* w = Find(window);
  bool shared = false;
  auto presenter = PresenterFor(display_.get(), no_display_, static_cast<std::uint32_t>(w->winId()), width, height,
                                w->screen_of()->devicePixelRatio(), [w](const QRect& r) { w->update(r); }, shared);
  w->UsePresenter(shared);
  return presenter;
}

TextHook SaverScreens::SaverText() { return MakeTextHook(SaverFont()); }

void SaverScreens::Show() {
  wake_timer_.start();
  screens_.Show();
  // The window under the pointer takes the keyboard once it is mapped.
  QTimer::singleShot(0, this, [this] {
    FocusWindow(screens_.UnderPointer());
    HoldInput();
  });
  if (QGuiApplication::platformName() == QLatin1String("xcb")) input_timer_.start();
}

// While the saver shows it owns the keyboard and the pointer: an X11 grab on
// the window that takes the input (the hint while it is up), taken again
// whenever it was lost, with the input focus, and the saver kept above, so
// that nothing typed reaches a window the user cannot see and a window that
// opens meanwhile stays below. A grab already held is only confirmed.
void SaverScreens::HoldInput() {
  QWidget* holder = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : Find(screens_.UnderPointer());
  if (!holder || !holder->isVisible() || !holder->windowHandle()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
    for (auto& [id, window] : windows_) window->raise();
    holder->raise();
  }
  const bool held = qt::HoldInput(*holder->windowHandle());
  if (held != input_held_) saver_log::InputHeld(held);
  input_held_ = held;
  input_holder_ = holder;
}

// Four times a second. While the grab is held on the window that should
// hold it and one of ours is active, nothing has taken it (another client's
// grab fails while ours stands, and a change of focus comes as an event):
// then only every eighth check asks the server.
void SaverScreens::CheckInput() {
  QWidget* hint = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : nullptr;
  const bool right_holder = hint ? input_holder_ == hint : input_holder_ && input_holder_ != hint_.data();
  const bool settled = input_held_ && right_holder && input_holder_->isVisible() &&
                       QGuiApplication::applicationState() == Qt::ApplicationActive;
  if (settled && ++quiet_checks_ < 8) return;
  quiet_checks_ = 0;
  HoldInput();
}

SaverWindow* SaverScreens::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

void SaverScreens::ShowCursor(bool visible) {
  cursor_visible_ = visible;
  for (auto& [id, window] : windows_) {
    if (visible)
      window->unsetCursor();
    else
      window->setCursor(Qt::BlankCursor);
  }
}

void SaverScreens::ShowHint(WindowId on, const Rect& at) {
  SaverWindow* owner = Find(on);
  if (!owner) return;
  wake_timer_.stop();  // every picture stands still under the hint: nothing to wake for
  hint_ = new HintWindow(*owner, screens_, at);
  hint_->setScreen(owner->screen_of());
  hint_->show();
  hint_->activateWindow();
  hint_->setFocus();
  HoldInput();
}

void SaverScreens::CloseHint(WindowId on) {
  if (hint_) hint_->close();
  if (screens_.shown()) wake_timer_.start();
  FocusWindow(on);
  HoldInput();
}

void SaverScreens::HideLabels(WindowId window) {
  if (SaverWindow* w = Find(window)) w->HideLabels();
}

Point SaverScreens::Pointer() {
  const QPoint p = QCursor::pos();
  return Point{p.x(), p.y()};
}

double SaverScreens::Now() { return clock_.Now(); }

std::uint64_t SaverScreens::ClockSeed() { return SaverClock::Seed(); }

void SaverScreens::EndProgram() {
  wake_timer_.stop();
  input_timer_.stop();
  QCoreApplication::exit(0);
}

}  // namespace tamaro::qt
