#include "platform/qt/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <vector>

#include "dialog/controls.h"
#include "dialog/test_request.h"
#include "engine/pacing.h"
#include "platform/qt/event_log.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"

namespace tamaro::qt {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QFont DialogFont(const dialog::Font& font, double dpi) {
  const dialog::Font f = font.points > 0 ? font : dialog::kDefaultFont;
  return MakeFont(FontChoice{Text(dialog::kFontFamily), f.points, f.bold, false}, dpi / 72.0);
}

}  // namespace

DialogWindow::DialogWindow(double dpi, double dpr, std::function<void(int)> on_test)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      dpi_(dpi), dpr_(dpr), on_test_(std::move(on_test)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(Text(dialog::kCaption));
  setWindowIcon(ProgramIcon());
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto px = [dpi](int twips) { return dialog::TwipsToPixels(twips, dpi); };

  std::vector<std::pair<std::string_view, QWidget*>> named;
  for (const dialog::Control& c : dialog::kControls) {
    QWidget* w = nullptr;
    QWidget* parent = this;
    const dialog::Place at = dialog::PlaceOf(c);
    QRect place(px(at.left), px(at.top), px(at.left + at.width) - px(at.left), px(at.top + at.height) - px(at.top));
    switch (c.kind) {
      case dialog::Kind::Label:
      case dialog::Kind::CreditLabel: {
        auto* label = new QLabel(Text(c.text), this);
        label->setWordWrap(c.kind == dialog::Kind::Label);
        label->setAlignment((c.align == dialog::Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        w = label;
        break;
      }
      case dialog::Kind::Frame:
        frame_ = new QGroupBox(Text(c.text), this);
        w = frame_;
        break;
      case dialog::Kind::TestButton: {
        // The buttons lie inside the frame's border.
        parent = frame_;
        place.translate(-frame_->x(), -frame_->y());
        auto* button = new QPushButton(Text(c.text), frame_);
        const int index = c.index;
        connect(button, &QPushButton::clicked, this, [this, index] {
          frame_->setTitle(Text(dialog::TestRequestFor(index)));
          EventLog::Line(QStringLiteral("test %1").arg(index));
          hide();
          on_test_(index);
        });
        w = button;
        break;
      }
      case dialog::Kind::TextBox: {
        auto* text = new QLineEdit(Text(c.text), this);
        text->setReadOnly(true);
        text->setFrame(false);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFocusPolicy(Qt::NoFocus);
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        text->setPalette(palette);
        w = text;
        break;
      }
      case dialog::Kind::OkButton: {
        auto* button = new QPushButton(Text(c.text), this);
        connect(button, &QPushButton::clicked, this, [] {
          EventLog::Line(QStringLiteral("ok"));
          QCoreApplication::exit(0);
        });
        w = button;
        break;
      }
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setFocusPolicy(Qt::StrongFocus);
    }
    Q_UNUSED(parent);
    w->setObjectName(Text(c.name));
    w->setFont(DialogFont(c.font, dpi));
    w->setGeometry(place);
    named.emplace_back(c.name, w);
  }
  auto find = [&named](std::string_view name) -> QWidget* {
    for (auto& [n, w] : named)
      if (n == name) return w;
    return nullptr;
  };
  for (std::size_t i = 1; i < dialog::kFocusOrder.size(); ++i)
    setTabOrder(find(dialog::kFocusOrder[i - 1]), find(dialog::kFocusOrder[i]));
  find(dialog::kFocusOrder[0])->setFocus();

  connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
    if (now) EventLog::Line(QStringLiteral("focus ") + now->objectName());
  });

  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setInterval(1000 / pacing::kFramesPerSecond);
  connect(&frame_timer_, &QTimer::timeout, this, &DialogWindow::Frame);
}

DialogWindow::~DialogWindow() = default;

std::string DialogWindow::TestRequest() const { return frame_->title().toStdString(); }

void DialogWindow::ShowCentred() {
  const QSize client(dialog::TwipsToPixels(dialog::kClientWidthTwips, dpi_),
                     dialog::TwipsToPixels(dialog::kClientHeightTwips, dpi_));
  resize(client);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.x() + (screen.width() - client.width()) / 2, screen.y() + (screen.height() - client.height()) / 2);
  show();
  EventLog::Line(QStringLiteral("dialog shown"));
}

void DialogWindow::NewSurface() {
  const int w = std::max(1, static_cast<int>(std::lround(width() * dpr_)));
  const int h = std::max(1, static_cast<int>(std::lround(height() * dpr_)));
  surface_ = std::make_unique<Surface>(w, h, ScaleUnit::Twips, dpi_, dpr_);
  surface_->back_colour = palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  surface_->Cls();
  animation_ = std::make_unique<dialog::CornerAnimation>(*surface_);
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
  // The dialog keeps no picture of its own: a new size shows it bare.
  const bool was_running = animation_ && animation_->running();
  NewSurface();
  if (was_running) Activated();
  QWidget::resizeEvent(event);
}

bool DialogWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (!active_) Activated();
      break;
    case QEvent::WindowDeactivate:
      active_ = false;
      break;
    case QEvent::Show:
      QTimer::singleShot(0, this, [this] {
        activateWindow();
        if (!active_) Activated();
      });
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void DialogWindow::Activated() {
  active_ = true;
  if (!surface_) NewSurface();
  // The corner zone follows the outer size at this moment, in twips.
  const QSize outer = frameGeometry().size();
  animation_ = std::make_unique<dialog::CornerAnimation>(*surface_);
  animation_->Start(static_cast<float>(outer.width() * 1440.0 / dpi_), static_cast<float>(outer.height() * 1440.0 / dpi_));
  EventLog::Line(QStringLiteral("corner animation"));
  frame_timer_.start();
}

void DialogWindow::Frame() {
  if (!animation_ || !animation_->Resume(pacing::kFrameBudget)) frame_timer_.stop();
  const Rect r = surface_->TakeChanged();
  if (!r.empty()) update(LogicalRect(r, dpr_));
}

// The dialog paints its corner balls back whenever it is repainted, until it
// is resized; the old dialog lost them on every repaint.
void DialogWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!surface_) {
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  PaintSurface(painter, *surface_, event->rect(), dpr_);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The close is never refused: it ends the program at once.
  EventLog::Line(QStringLiteral("closed"));
  event->accept();
  QCoreApplication::exit(0);
}

}  // namespace tamaro::qt
