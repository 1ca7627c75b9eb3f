#include "platform/qt/saver_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

#include "platform/qt/event_log.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "shell/saver_window_design.h"

namespace tamaro::qt {
namespace {

int Twips(double twips, double pixels_per_twip) { return static_cast<int>(std::lround(twips * pixels_per_twip)); }

QColor ToQColor(Colour c) { return QColor::fromRgb(static_cast<QRgb>(c)); }

}  // namespace

HintWindow::HintWindow(SaverWindow& owner, SaverSession& session)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), session_(session) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(hint::kCaption));
  // Modal by the session's rules: the saver window forwards its input there,
  // which ignores keys and counts no moves while the hint is up, but lets a
  // move show the cursor again as the system would.
  setMouseTracking(true);
  const double ppt = owner.pixels_per_twip();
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

  // Centred on its owner, which covers the screen.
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

void HintWindow::mouseMoveEvent(QMouseEvent*) { session_.MouseMove(); }

void HintWindow::keyPressEvent(QKeyEvent* event) {
  const QList<uint> text = event->text().toUcs4();
  session_.HintKeyPress(text.isEmpty() ? 0 : char32_t(text.front()));
}

SaverWindow::SaverWindow(const QRect& screen_geometry, double dpi, double dpr)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), dpi_(dpi), dpr_(dpr) {
  setObjectName(Utf8(form1::kCaption));
  setWindowTitle(Utf8(form1::kCaption));
  setGeometry(screen_geometry);
  const int w = std::max(1, static_cast<int>(std::lround(screen_geometry.width() * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(screen_geometry.height() * dpr)));
  surface_ = std::make_unique<Surface>(w, h, ScaleUnit::Points, dpi, dpr);
  surface_->SetTextHook(MakeTextHook(SaverFont()));
  session_ = std::make_unique<SaverSession>(*surface_, static_cast<SaverFrontEnd&>(*this));
  session_->run_time().on_block_start = [](int block) { EventLog::Line(QStringLiteral("block %1").arg(block)); };

  // Black, painted only from the surface; every move event counts.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  // The two labels, designed hidden and never shown.
  const double ppt = pixels_per_twip();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const form1::Label& design = form1::kLabels[i];
    labels_[i] = new QLabel(Utf8(form1::kLabelCaption), this);
    labels_[i]->setObjectName(Utf8(design.name));
    labels_[i]->setGeometry(Twips(design.left, ppt), Twips(design.top, ppt), Twips(design.width, ppt),
                            Twips(design.height, ppt));
    labels_[i]->setAlignment(Qt::AlignCenter);
    QPalette palette = labels_[i]->palette();
    palette.setColor(QPalette::WindowText, ToQColor(form1::kLabelColour));
    labels_[i]->setPalette(palette);
    labels_[i]->setAttribute(Qt::WA_TranslucentBackground);
    labels_[i]->setFont(MakeFont(FontChoice{Utf8(form1::kFontFamily), form1::kLabelPoints, true, false}, dpi / 72.0));
    labels_[i]->hide();
  }

  clock_.start();
  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setInterval(1000 / pacing::kFramesPerSecond);
  connect(&frame_timer_, &QTimer::timeout, this, &SaverWindow::Frame);
}

SaverWindow::~SaverWindow() = default;

bool SaverWindow::event(QEvent* event) {
  if (event->type() == QEvent::Hide) frame_timer_.stop();  // the dialog may be all there is
  if (event->type() == QEvent::Show) {
    frame_timer_.start();
    // Showing the window is its activation; the focus coming back from
    // another application is none, and the run goes on.
    QTimer::singleShot(0, this, [this] {
      activateWindow();
      setFocus();
      session_->Activated();
    });
  }
  return QWidget::event(event);
}

void SaverWindow::Frame() {
  session_->Tick();
  const Rect r = surface_->TakeChanged();
  if (!r.empty()) update(LogicalRect(r, dpr_));
}

void SaverWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  PaintSurface(painter, *surface_, event->rect(), dpr_);
}

void SaverWindow::keyPressEvent(QKeyEvent*) { session_->KeyDown(); }

void SaverWindow::mouseMoveEvent(QMouseEvent*) { session_->MouseMove(); }

void SaverWindow::mousePressEvent(QMouseEvent*) {
  // A click on the saver while the hint is up gives the focus back to it.
  if (hint_) hint_->activateWindow();
}

void SaverWindow::closeEvent(QCloseEvent* event) {
  session_->Unload();
  QCoreApplication::exit(0);
  event->accept();
}

void SaverWindow::ShowCursor(bool visible) {
  EventLog::Line(visible ? QStringLiteral("cursor shown") : QStringLiteral("cursor hidden"));
  if (visible)
    unsetCursor();
  else
    setCursor(Qt::BlankCursor);
}

void SaverWindow::ShowHint() {
  EventLog::Line(QStringLiteral("hint shown"));
  hint_ = new HintWindow(*this, *session_);
  hint_->show();
  hint_->activateWindow();
  hint_->setFocus();
}

void SaverWindow::CloseHint() {
  if (hint_) hint_->close();
  EventLog::Line(QStringLiteral("hint closed"));
  activateWindow();
  setFocus();
}

void SaverWindow::EndProgram() {
  EventLog::Line(QStringLiteral("end"));
  frame_timer_.stop();
  QCoreApplication::exit(0);
}

void SaverWindow::HideLabels() {
  for (QLabel* label : labels_) label->hide();
}

std::string SaverWindow::TestRequest() {
  return test_request ? test_request() : std::string(kNoTestRequest);
}

double SaverWindow::Now() { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }

std::uint64_t SaverWindow::RandomSeed() {
  return QRandomGenerator::system()->generate64() ^ static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace tamaro::qt
