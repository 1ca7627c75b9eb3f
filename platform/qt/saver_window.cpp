#include "platform/qt/saver_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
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

// Where a move took the pointer, in the desktop's coordinates.
Point At(const QMouseEvent& event) {
  const QPoint p = event.globalPosition().toPoint();
  return Point{p.x(), p.y()};
}

}  // namespace

Point PointerOnDesktop() {
  const QPoint p = QCursor::pos();
  return Point{p.x(), p.y()};
}

HintWindow::HintWindow(QWidget& owner, WindowId on, Screens& screens, const Rect& at, const HintPicture& picture)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), on_(on), screens_(screens) {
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

void HintWindow::mouseMoveEvent(QMouseEvent* event) {
  screens_.PointerOnHint(PointerMotion{on_, At(*event), SteadySeconds()});
}

void HintWindow::keyPressEvent(QKeyEvent* event) {
  screens_.KeyOnHint(KeyPress{on_, Character(*event), PointerOnDesktop(), SteadySeconds()});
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

void SaverWindow::keyPressEvent(QKeyEvent* event) {
  screens_.KeyOnSaver(KeyPress{id_, Character(*event), PointerOnDesktop(), SteadySeconds()});
}

void SaverWindow::mouseMoveEvent(QMouseEvent* event) {
  screens_.PointerOnSaver(PointerMotion{id_, At(*event), SteadySeconds()});
}

void SaverWindow::mousePressEvent(QMouseEvent*) {
  if (on_click) on_click();
}

void SaverWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  screens_.Closed();
}

}  // namespace tamaro::qt
