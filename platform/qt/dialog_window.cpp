#include "platform/qt/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <vector>

#include "dialog/controls.h"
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

DialogWindow::DialogWindow(double dpi, double dpr, std::function<void()> show_saver)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      dpi_(dpi), dpr_(dpr), show_saver_(std::move(show_saver)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(Text(dialog::kCaption));
  setWindowIcon(ProgramIcon());
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto px = [dpi](int twips) { return dialog::TwipsToPixels(twips, dpi); };

  // The corner animation's surface covers the client area at its designed
  // size; the session draws there whatever size the window takes.
  surface_ = std::make_unique<Surface>(
      std::max(1, static_cast<int>(std::lround(px(dialog::kClientWidthTwips) * dpr))),
      std::max(1, static_cast<int>(std::lround(px(dialog::kClientHeightTwips) * dpr))), ScaleUnit::Twips, dpi, dpr);
  surface_->back_colour = palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  surface_->Cls();
  surface_->TakeChanged();
  session_ = std::make_unique<dialog::DialogSession>(*surface_, static_cast<dialog::DialogFrontEnd&>(*this));

  std::vector<std::pair<std::string_view, QWidget*>> named;
  for (const dialog::Control& c : dialog::kControls) {
    QWidget* w = nullptr;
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
        place.translate(-frame_->x(), -frame_->y());
        auto* button = new QPushButton(Text(c.text), frame_);
        const int index = c.index;
        connect(button, &QPushButton::clicked, this, [this, index] {
          EventLog::Line(QStringLiteral("test %1").arg(index));
          session_->TestButton(index);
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
        connect(button, &QPushButton::clicked, this, [this] {
          EventLog::Line(QStringLiteral("ok"));
          session_->Ok();
        });
        w = button;
        break;
      }
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setFocusPolicy(Qt::StrongFocus);
      button->installEventFilter(this);  // Enter goes to the session
    }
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

void DialogWindow::ShowCentred() {
  const QSize client(dialog::TwipsToPixels(dialog::kClientWidthTwips, dpi_),
                     dialog::TwipsToPixels(dialog::kClientHeightTwips, dpi_));
  resize(client);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.x() + (screen.width() - client.width()) / 2, screen.y() + (screen.height() - client.height()) / 2);
  show();
  EventLog::Line(QStringLiteral("dialog shown"));
}

bool DialogWindow::event(QEvent* event) {
  // The dialog's activation is its showing; coming back to it from another
  // application is none.
  if (event->type() == QEvent::Show) {
    QTimer::singleShot(0, this, [this] {
      activateWindow();
      // The corner zone follows the outer size at this moment, in twips.
      const QSize outer = frameGeometry().size();
      session_->Activated(static_cast<float>(outer.width() * 1440.0 / dpi_),
                          static_cast<float>(outer.height() * 1440.0 / dpi_));
      EventLog::Line(QStringLiteral("corner animation"));
      frame_timer_.start();
    });
  }
  return QWidget::event(event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        session_->KeyOnFocus(watched->objectName().toStdString(), dialog::DialogSession::Key::Enter)) {
      EventLog::Line(QStringLiteral("enter ") + watched->objectName());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DialogWindow::Frame() {
  if (!session_->Frame()) frame_timer_.stop();
  const Rect r = surface_->TakeChanged();
  if (!r.empty()) update(LogicalRect(r, dpr_));
}

// The dialog paints its corner balls back whenever it is repainted: a
// repaint by the system does not wipe them.
void DialogWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect drawn = LogicalRect(Rect{0, 0, surface_->width(), surface_->height()}, dpr_);
  PaintSurface(painter, *surface_, event->rect().intersected(drawn), dpr_);
  const QRegion rest = QRegion(event->rect()).subtracted(drawn);
  for (const QRect& r : rest) painter.fillRect(r, palette().color(QPalette::Window));
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The close is never refused: it ends the program at once.
  EventLog::Line(QStringLiteral("closed"));
  event->accept();
  session_->Close();
}

void DialogWindow::ShowFrameCaption(std::string_view caption) { frame_->setTitle(Text(caption)); }

void DialogWindow::HideDialog() {
  frame_timer_.stop();
  hide();
}

void DialogWindow::ShowSaver() { show_saver_(); }

void DialogWindow::EndProgram() { QCoreApplication::exit(0); }

}  // namespace tamaro::qt
