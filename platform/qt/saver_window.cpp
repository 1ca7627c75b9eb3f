#include "platform/qt/saver_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "platform/qt/event_log.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "platform/qt/x11_input.h"
#include "shell/saver_window_design.h"

namespace tamaro::qt {
namespace {

int Twips(double twips, double pixels_per_twip) { return static_cast<int>(std::lround(twips * pixels_per_twip)); }

QColor ToQColor(Colour c) { return QColor::fromRgb(static_cast<QRgb>(c)); }

char32_t Character(const QKeyEvent& event) {
  const QList<uint> text = event.text().toUcs4();
  return text.isEmpty() ? 0 : char32_t(text.front());
}

}  // namespace

HintWindow::HintWindow(QWidget& owner, SaverSession& session)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), session_(session) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(hint::kCaption));
  // Modal by the session's rules: the saver window forwards its input there,
  // which ignores keys and counts no moves while the hint is up, but lets a
  // move show the cursor again as the system would.
  setMouseTracking(true);
  const double ppt = owner.logicalDpiY() / 1440.0;
  setFixedSize(Twips(hint::kWidthTwips, ppt), Twips(hint::kHeightTwips, ppt));
  QPalette palette;
  palette.setColor(QPalette::Window, ToQColor(hint::kBackColour));
  palette.setColor(QPalette::WindowText, ToQColor(hint::kTextColour));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* label = new QLabel(Utf8(hint::kText), this);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFont(MakeFont(FontChoice{Utf8(form1::kFontFamily), hint::kTextPoints, true, false},
                          owner.logicalDpiY() / 72.0));
  label->setGeometry(Twips(hint::kLabelX, ppt), Twips(hint::kLabelY, ppt), Twips(hint::kLabelWidth, ppt),
                     Twips(hint::kLabelHeight, ppt));

  // Centred on its owner, which covers its monitor.
  const Rect r = session.hint_rect();
  move(owner.mapToGlobal(QPoint(static_cast<int>(r.x0 / owner.devicePixelRatioF()),
                                static_cast<int>(r.y0 / owner.devicePixelRatioF()))));

  // The timer runs from the moment the window is made, to the millisecond
  // (a coarse timer may fire 5% early).
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(hint::kTimerMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { session_.HintTimer(); });
  timer_.start();
}

void HintWindow::mouseMoveEvent(QMouseEvent*) { session_.MouseMove(session_.hint_window()); }

void HintWindow::keyPressEvent(QKeyEvent* event) { session_.HintKeyPress(Character(*event)); }

SaverWindow::SaverWindow(SaverScreens& screens, QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screens_(screens), screen_(screen) {
  setObjectName(Utf8(form1::kCaption));
  setWindowTitle(Utf8(form1::kCaption));
  setScreen(screen);  // where the monitor is a screen of its own, the window is made there
  // Black, painted only from the surface; every move event counts.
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
  presenter_ = NewPresenter();
  surface_ = NewSurface(presenter_.get());
  id_ = screens_.session().AddWindow(*surface_);
}

SaverWindow::~SaverWindow() { screens_.session().RemoveWindow(id_); }

// On X11 the window presents by itself from shared memory, past Qt's
// backing store (which would hold a second copy of the picture); elsewhere
// Qt paints it from the surface.
std::unique_ptr<ShmPresenter> SaverWindow::NewPresenter() {
  dpi_ = screen_->logicalDotsPerInch();
  dpr_ = screen_->devicePixelRatio();
  const QRect geometry = screen_->geometry();
  setGeometry(geometry);
  PlaceLabels();
  const int w = std::max(1, static_cast<int>(std::lround(geometry.width() * dpr_)));
  const int h = std::max(1, static_cast<int>(std::lround(geometry.height() * dpr_)));
  std::unique_ptr<ShmPresenter> presenter = ShmPresenter::ForWindow(static_cast<std::uint32_t>(winId()), w, h);
  setAttribute(Qt::WA_PaintOnScreen, presenter != nullptr);
  surface_size_ = QSize(w, h);
  return presenter;
}

std::unique_ptr<Surface> SaverWindow::NewSurface(ShmPresenter* presenter) {
  const int w = surface_size_.width(), h = surface_size_.height();
  auto surface = presenter ? std::make_unique<Surface>(w, h, ScaleUnit::Points, dpi_, dpr_, presenter->pixels())
                           : std::make_unique<Surface>(w, h, ScaleUnit::Points, dpi_, dpr_);
  surface->SetTextHook(MakeTextHook(SaverFont()));
  return surface;
}

QPaintEngine* SaverWindow::paintEngine() const { return presenter_ ? nullptr : QWidget::paintEngine(); }

void SaverWindow::PlaceLabels() {
  const double ppt = dpi_ / 1440.0;
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const form1::Label& design = form1::kLabels[i];
    labels_[i]->setGeometry(Twips(design.left, ppt), Twips(design.top, ppt), Twips(design.width, ppt),
                            Twips(design.height, ppt));
    labels_[i]->setFont(MakeFont(FontChoice{Utf8(form1::kFontFamily), form1::kLabelPoints, true, false}, dpi_ / 72.0));
  }
}

void SaverWindow::FollowScreen() {
  std::unique_ptr<ShmPresenter> presenter = NewPresenter();
  std::unique_ptr<Surface> surface = NewSurface(presenter.get());
  screens_.session().ReplaceSurface(id_, *surface);
  surface_ = std::move(surface);
  presenter_ = std::move(presenter);
  EventLog::Line(QStringLiteral("screen %1x%2").arg(screen_->geometry().width()).arg(screen_->geometry().height()));
  update();
}

void SaverWindow::Present() {
  if (presenter_) {
    const ChangedRegion region = surface_->TakeChangedRegion();
    if (!region.empty()) presenter_->Present(region);  // nothing drawn, nothing sent
    return;
  }
  const Rect r = surface_->TakeChanged();
  if (!r.empty()) update(LogicalRect(r, dpr_));
}

void SaverWindow::HideLabels() {
  for (QLabel* label : labels_) label->hide();
}

void SaverWindow::paintEvent(QPaintEvent* event) {
  if (presenter_) {
    const QRect a = event->rect();
    presenter_->Present(Rect{static_cast<int>(std::floor(a.left() * dpr_)), static_cast<int>(std::floor(a.top() * dpr_)),
                             static_cast<int>(std::ceil((a.right() + 1) * dpr_)),
                             static_cast<int>(std::ceil((a.bottom() + 1) * dpr_))});
    return;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  PaintSurface(painter, *surface_, event->rect(), dpr_);
}

void SaverWindow::keyPressEvent(QKeyEvent* event) { screens_.KeyOnSaver(*event); }

void SaverWindow::mouseMoveEvent(QMouseEvent*) { screens_.session().MouseMove(id_); }

void SaverWindow::mousePressEvent(QMouseEvent*) {
  // A click on the saver while the hint is up gives the focus back to it.
  if (QWidget* hint = screens_.hint()) hint->activateWindow();
}

void SaverWindow::closeEvent(QCloseEvent* event) {
  screens_.session().Unload();
  QCoreApplication::exit(0);
  event->accept();
}

SaverScreens::SaverScreens() : session_(std::make_unique<SaverSession>(static_cast<SaverFrontEnd&>(*this))) {
  session_->on_block_start = [](WindowId window, int block) {
    EventLog::Line(window == 0 ? QStringLiteral("block %1").arg(block)
                               : QStringLiteral("block %1 on %2").arg(block).arg(window));
  };
  for (QScreen* screen : QGuiApplication::screens()) AddScreen(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, &SaverScreens::AddScreen);
  connect(qApp, &QGuiApplication::screenRemoved, this, &SaverScreens::RemoveScreen);
  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setInterval(1000 / kTicksPerSecond);
  connect(&frame_timer_, &QTimer::timeout, this, &SaverScreens::Frame);
  input_timer_.setInterval(250);
  connect(&input_timer_, &QTimer::timeout, this, &SaverScreens::CheckInput);
  // Another window took the focus: the input is taken back at once.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (shown_ && state != Qt::ApplicationActive && input_timer_.isActive()) HoldInput();
  });
}

SaverScreens::~SaverScreens() {
  delete hint_.data();
  windows_.clear();
}

void SaverScreens::AddScreen(QScreen* screen) {
  auto window = std::make_unique<SaverWindow>(*this, screen);
  SaverWindow& added = *window;
  windows_[screen] = std::move(window);
  auto follow = [this, screen] {
    if (auto it = windows_.find(screen); it != windows_.end()) it->second->FollowScreen();
  };
  connect(screen, &QScreen::geometryChanged, this, follow);
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, follow);
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, follow);
  if (shown_) ShowWindow(added);
  EventLog::Line(QStringLiteral("monitors %1").arg(windows_.size()));
}

void SaverScreens::RemoveScreen(QScreen* screen) {
  disconnect(screen, nullptr, this, nullptr);
  windows_.erase(screen);
  EventLog::Line(QStringLiteral("monitors %1").arg(windows_.size()));
}

void SaverScreens::ShowWindow(SaverWindow& window) {
  if (!cursor_visible_) window.setCursor(Qt::BlankCursor);
  window.setGeometry(window.screen_of()->geometry());
  window.showFullScreen();
}

void SaverScreens::Show() {
  shown_ = true;
  for (auto& [screen, window] : windows_) ShowWindow(*window);
  frame_timer_.start();
  // Showing the windows is the saver's activation.
  QTimer::singleShot(0, this, [this] {
    if (SaverWindow* first = Find(WindowUnderPointer())) {
      first->activateWindow();
      first->setFocus();
    }
    session_->Activated();
    HoldInput();
  });
  if (QGuiApplication::platformName() == QLatin1String("xcb")) input_timer_.start();
}

// A key on any saver window brings the hint on the monitor under the pointer.
// While the hint is up, a key that reaches a saver window (the grab has not
// moved to the hint yet) is the hint's, as if it had the focus.
void SaverScreens::KeyOnSaver(QKeyEvent& event) {
  if (session_->hint_up())
    session_->HintKeyPress(Character(event));
  else
    session_->KeyDown(WindowUnderPointer());
}

// While the saver shows it owns the keyboard and the pointer: an X11 grab on
// the window that takes the input (the hint while it is up), taken again
// whenever it was lost, with the input focus, and the saver kept above, so
// that nothing typed reaches a window the user cannot see and a window that
// opens meanwhile stays below. A grab already held is only confirmed.
void SaverScreens::HoldInput() {
  QWidget* holder = hint_ && hint_->isVisible() ? static_cast<QWidget*>(hint_.data()) : Find(WindowUnderPointer());
  if (!holder || !holder->isVisible() || !holder->windowHandle()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
    for (auto& [screen, window] : windows_) window->raise();
    holder->raise();
  }
  const bool held = qt::HoldInput(*holder->windowHandle());
  if (held != input_held_) EventLog::Line(held ? QStringLiteral("input held") : QStringLiteral("input not held"));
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

WindowId SaverScreens::WindowUnderPointer() const {
  QScreen* under = QGuiApplication::screenAt(QCursor::pos());
  auto it = windows_.find(under);
  if (it == windows_.end()) it = windows_.find(QGuiApplication::primaryScreen());
  if (it == windows_.end()) it = windows_.begin();
  return it == windows_.end() ? -1 : it->second->id();
}

SaverWindow* SaverScreens::Find(WindowId id) const {
  for (const auto& [screen, window] : windows_)
    if (window->id() == id) return window.get();
  return nullptr;
}

void SaverScreens::Frame() {
  // The server may still read the last frame's pixels: this frame waits.
  for (auto& [screen, window] : windows_)
    if (window->busy()) return;
  session_->Tick();
  for (auto& [screen, window] : windows_) window->Present();
}

void SaverScreens::ShowCursor(bool visible) {
  EventLog::Line(visible ? QStringLiteral("cursor shown") : QStringLiteral("cursor hidden"));
  cursor_visible_ = visible;
  for (auto& [screen, window] : windows_) {
    if (visible)
      window->unsetCursor();
    else
      window->setCursor(Qt::BlankCursor);
  }
}

void SaverScreens::ShowHint(WindowId on) {
  SaverWindow* owner = Find(on);
  if (!owner) return;
  EventLog::Line(QStringLiteral("hint shown"));
  frame_timer_.stop();  // every picture stands still under the hint: nothing to wake for
  hint_ = new HintWindow(*owner, *session_);
  hint_->setScreen(owner->screen_of());
  hint_->show();
  hint_->activateWindow();
  hint_->setFocus();
  HoldInput();
}

void SaverScreens::CloseHint() {
  SaverWindow* owner = Find(session_->hint_window());
  if (hint_) hint_->close();
  EventLog::Line(QStringLiteral("hint closed"));
  if (shown_) frame_timer_.start();
  if (owner) {
    owner->activateWindow();
    owner->setFocus();
  }
  HoldInput();
}

void SaverScreens::EndProgram() {
  EventLog::Line(QStringLiteral("end"));
  frame_timer_.stop();
  input_timer_.stop();
  QCoreApplication::exit(0);
}

void SaverScreens::HideLabels(WindowId window) {
  if (SaverWindow* w = Find(window)) w->HideLabels();
}

std::string SaverScreens::TestRequest() { return test_request ? test_request() : std::string(kNoTestRequest); }

double SaverScreens::Now() { return clock_.Now(); }

std::uint64_t SaverScreens::RandomSeed() { return SaverClock::Seed(); }

}  // namespace tamaro::qt
