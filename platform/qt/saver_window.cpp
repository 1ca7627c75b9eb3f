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

HintWindow::HintWindow(QWidget& owner, Screens& screens, const Rect& at, const HintPicture& picture)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screens_(screens) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowTitle(Utf8(hint::kCaption));
  // Modal by the saver's rules: the saver window forwards its input there,
  // which ignores keys and counts no moves while the hint is up, but lets a
  // move show the cursor again as the system would.
  setMouseTracking(true);
  const double dpr = owner.devicePixelRatioF();
  picture_ = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                    picture.width * 4, QImage::Format_RGB32)
                 .copy();
  picture_.setDevicePixelRatio(dpr);
  setFixedSize(static_cast<int>(std::lround(picture.width / dpr)), static_cast<int>(std::lround(picture.height / dpr)));
  move(owner.mapToGlobal(QPoint(static_cast<int>(at.x0 / dpr), static_cast<int>(at.y0 / dpr))));
}

void HintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
}

void HintWindow::mouseMoveEvent(QMouseEvent*) { screens_.HintPointerMove(); }

void HintWindow::keyPressEvent(QKeyEvent* event) { screens_.HintKey(Character(*event)); }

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

void SaverWindow::keyPressEvent(QKeyEvent* event) { screens_.KeyDown(Character(*event)); }

void SaverWindow::mouseMoveEvent(QMouseEvent*) { screens_.PointerMove(id_); }

void SaverWindow::mousePressEvent(QMouseEvent*) {
  if (on_click) on_click();
}

void SaverWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  screens_.Closed();
}

QtSaver::QtSaver(std::string_view fallback) : screens_(static_cast<FrontEnd&>(*this)) {
  display_ = ShmDisplay::Open(no_display_);
  if (!display_ && !fallback.empty()) no_display_ = std::string(fallback);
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
  connect(&wake_, &QTimer::timeout, this, [this] {
    screens_.Wake(Now());
    CheckInput();
  });
  // Another window took the focus: the input is taken back at once.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (screens_.shown() && state != Qt::ApplicationActive && X11()) HoldInput();
  });
}

QtSaver::~QtSaver() { delete hint_.data(); }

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

void QtSaver::CloseWindow(WindowId window) { windows_.erase(window); }

void QtSaver::ShowWindow(WindowId window) {
  SaverWindow* w = Find(window);
  if (!w) return;
  if (!cursor_visible_) w->setCursor(Qt::BlankCursor);
  if (w->head())
    w->show();  // placed over its head, past the window manager
  else
    w->showFullScreen();
}

void QtSaver::FocusWindow(WindowId window) {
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
  screens_.PresentingBy(shared ? PresentPath::SharedMemory : PresentPath::Toolkit, why);
  return presenter;
}

TextHook QtSaver::SaverText() { return MakeTextHook(SaverFont()); }

TextHook QtSaver::HintText() { return MakeTextHook(HintFont()); }

bool QtSaver::X11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void QtSaver::Show() {
  screens_.Show();
  // The window under the pointer takes the keyboard once it is mapped.
  QTimer::singleShot(0, this, [this] {
    FocusWindow(screens_.UnderPointer());
    HoldInput();
  });
}

void QtSaver::WakeAt(double at) {
  const int delay = WakeDelayMilliseconds(at, Now());
  if (delay < 0)
    wake_.stop();
  else
    wake_.start(delay);
}

// While the saver shows it owns the keyboard and the pointer: an X11 grab on
// the window that takes the input (the hint while it is up), taken again
// whenever it was lost, with the input focus, and the saver kept above, so
// that nothing typed reaches a window the user cannot see and a window that
// opens meanwhile stays below. A grab already held is only confirmed.
void QtSaver::HoldInput() {
  QWidget* holder = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : Find(screens_.UnderPointer());
  if (!holder || !holder->isVisible() || !holder->windowHandle()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
    for (auto& [id, window] : windows_) window->raise();
    holder->raise();
  }
  input_held_ = qt::HoldInput(*holder->windowHandle());
  input_holder_ = holder;
  input_checked_ = Now();
  screens_.InputHeld(input_held_);
}

// At the saver's wakes. While the grab is held on the window that should
// hold it and one of ours is active, nothing has taken it (another client's
// grab fails while ours stands, and a change of focus comes as an event):
// then the server is asked only every two seconds.
void QtSaver::CheckInput() {
  if (!X11() || !screens_.shown()) return;
  QWidget* hint = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : nullptr;
  const bool right_holder = hint ? input_holder_ == hint : input_holder_ && input_holder_ != hint_.data();
  const bool settled = input_held_ && right_holder && input_holder_->isVisible() &&
                       QGuiApplication::applicationState() == Qt::ApplicationActive;
  if (settled && Now() - input_checked_ < 2.0) return;
  HoldInput();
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
  hint_ = new HintWindow(*owner, screens_, at, picture);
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

Point QtSaver::Pointer() {
  const QPoint p = QCursor::pos();
  return Point{p.x(), p.y()};
}

void QtSaver::EndProgram() {
  wake_.stop();
  QCoreApplication::exit(0);
}

}  // namespace tamaro::qt
