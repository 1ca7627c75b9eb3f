/*
 * Shows the settings dialog as Qt widgets and passes what happens to them on to a DialogSession,
 * which holds the rules. The constructor makes the session, then a widget for each entry of the
 * control table, then the tab order and the wake timer. Clicks, Enter, focus and activation go to
 * the session, and it acts on the window through the DialogFrontEnd overrides. Times on both sides
 * are seconds on clock_, counted from construction, so a deadline given to WakeAt must be on that
 * scale.
 */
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
#include "engine/pacing_clock.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"

namespace tamaro::qt {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The scale is pixels per point, a point being 1/72 inch: 96 dpi gives 1.333.
QFont DialogFont(const dialog::Control& control, double dpi) {
  const dialog::Font f = dialog::FontOf(control);
  return MakeFont(FontChoice{Text(dialog::kFontFamily), f.points, f.bold, false}, dpi / 72.0);
}

}  // namespace

DialogWindow::DialogWindow(double dpi, double dpr, std::function<void()> show_saver)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      dpr_(dpr), show_saver_(std::move(show_saver)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(Text(dialog::kCaption));
  setWindowIcon(ProgramIcon());
  // Qt no longer clears the background before a paint, so paintEvent has to cover all of the area
  // it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Started before the session exists, because WakeAt reads this clock and the elapsed time of a
  // timer never started is undefined.
  clock_.start();
  // The corner animation draws on the session's surface whatever size the
  // window takes.
  session_ = std::make_unique<dialog::DialogSession>(static_cast<dialog::DialogFrontEnd&>(*this), dpi, dpr,
                                                     palette().color(QPalette::Window).rgb() & 0xFFFFFF);

  std::vector<std::pair<std::string_view, QWidget*>> named;
  for (const dialog::Control& c : dialog::kControls) {
    QWidget* w = nullptr;
    const dialog::PixelRect at = dialog::PixelsOf(c, dpi);
    QRect place(at.x, at.y, at.width, at.height);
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
      // The frame's entry must come before the test buttons' in the table: frame_ is null until
      // then, and its position is read here. A child is placed relative to its parent, so a button
      // at x 30 in a frame at x 20 goes to x 10.
      case dialog::Kind::TestButton: {
        // The buttons lie inside the frame's border.
        place.translate(-frame_->x(), -frame_->y());
        auto* button = new QPushButton(Text(c.text), frame_);
        // Copied because the click handler runs long after this loop has ended.
        const int index = c.index;
        connect(button, &QPushButton::clicked, this, [this, index] { session_->TestButton(index); });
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
        connect(button, &QPushButton::clicked, this, [this] { session_->Ok(); });
        w = button;
        break;
      }
    }
    // The cast gives null for labels, the frame and text boxes, so this reaches just the test
    // buttons and OK.
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setFocusPolicy(Qt::StrongFocus);
      button->installEventFilter(this);  // Enter goes to the session
    }
    // The focus handler and eventFilter hand this object name to the session, so it must stay the
    // table's own name.
    w->setObjectName(Text(c.name));
    w->setFont(DialogFont(c, dpi));
    w->setGeometry(place);
    named.emplace_back(c.name, w);
  }
  // Gives null for an unknown name, and the setFocus call below uses the result unchecked: the
  // names in kFocusOrder must be in the control table.
  auto find = [&named](std::string_view name) -> QWidget* {
    for (auto& [n, w] : named)
      if (n == name) return w;
    return nullptr;
  };
  // Links neighbours in pairs: A, B, C becomes A to B, then B to C.
  for (std::size_t i = 1; i < dialog::kFocusOrder.size(); ++i)
    setTabOrder(find(dialog::kFocusOrder[i - 1]), find(dialog::kFocusOrder[i]));
  find(dialog::kFocusOrder[0])->setFocus();

  // This signal covers the whole application. The new widget is null when focus leaves the
  // program, and the session is not told of that.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now) session_->Focused(now->objectName().toStdString());
  });

  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, &DialogWindow::Wake);
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::ShowCentred() {
  const QSize client(TwipsToPixels(dialog::kClientWidthTwips, logicalDpiY()),
                     TwipsToPixels(dialog::kClientHeightTwips, logicalDpiY()));
  // A fixed size, as the dialog's border is fixed: a tiling window manager
  // (sway) floats it rather than stretching it over the screen.
  setFixedSize(client);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Centres within the area that panels leave free: a 400-pixel client on a 1920-pixel area
  // starting at 0 goes to x 760. The title bar is not counted.
  move(screen.x() + (screen.width() - client.width()) / 2, screen.y() + (screen.height() - client.height()) / 2);
  show();
  session_->Shown();
}

bool DialogWindow::event(QEvent* event) {
  // The dialog's activation is its showing; coming back to it from another
  // application is none.
  if (event->type() == QEvent::Show) {
    // The zero delay puts this off until the show event has been handled and the loop runs again.
    // It happens at every show, so a dialog hidden and shown again is activated again.
    QTimer::singleShot(0, this, [this] {
      activateWindow();
      // The corner zone follows the outer size at this moment.
      const QSize outer = frameGeometry().size();
      session_->Activated(outer.width(), outer.height(), Seconds());
    });
  }
  return QWidget::event(event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return and the keypad's Enter count alike. The key is swallowed only if the session says it
    // used it; otherwise the button gets it as usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        session_->KeyOnFocus(watched->objectName().toStdString(), dialog::DialogSession::Key::Enter))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

double DialogWindow::Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }

void DialogWindow::Wake() {
  // The session goes first, so the region taken next includes what it has just drawn. update()
  // only schedules the repaint; the drawing itself happens in paintEvent.
  session_->Wake(Seconds());
  const ChangedRegion changed = session_->surface().TakeChangedRegion();
  for (const Rect& r : changed.rects()) update(LogicalRect(r, dpr_));
}

// The dialog paints its corner balls back whenever it is repainted: a
// repaint by the system does not wipe them.
void DialogWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const Surface& surface = session_->surface();
  const QRect drawn = LogicalRect(Rect{0, 0, surface.width(), surface.height()}, dpr_);
  PaintSurface(painter, surface, event->rect().intersected(drawn), dpr_);
  // The surface need not cover the whole window. What lies outside it gets the plain window
  // colour, since Qt clears nothing here.
  const QRegion rest = QRegion(event->rect()).subtracted(drawn);
  for (const QRect& r : rest) painter.fillRect(r, palette().color(QPalette::Window));
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  session_->Close();
}

void DialogWindow::ShowFrameCaption(std::string_view caption) { frame_->setTitle(Text(caption)); }

void DialogWindow::HideDialog() { hide(); }

void DialogWindow::WakeAt(double at) {
  // A negative delay means that no wake is wanted. Starting a timer that is already running
  // replaces its deadline, so at most one wake is pending.
  const int delay = WakeDelayMilliseconds(at, Seconds());
  delay < 0 ? wake_.stop() : wake_.start(delay);
}

void DialogWindow::ShowSaver() { show_saver_(); }

// Only asks the event loop to end: control comes back here first, and objects are still destroyed
// in the normal way.
void DialogWindow::EndProgram() { QCoreApplication::exit(0); }

}  // namespace tamaro::qt
