// The saver's windows on Qt: a saver window Form1 on a monitor and the exit
// hint Form3. They present and report to the screens core; the Qt
// front-end (qt_saver.h) opens them.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

#include <QScreen>

#include "shell/screens.h"

namespace tamaro::qt {

// Where the pointer is, in the desktop's coordinates (the monitors' areas
// are in them).
Point PointerOnDesktop();

// The hint window: the core's picture of the hint, at `at` in device pixels
// of `owner`, saver window `on`.
class HintWindow : public QWidget {
 public:
  HintWindow(QWidget& owner, WindowId on, Screens& screens, const Rect& at, const HintPicture& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  WindowId on_;
  Screens& screens_;
  QImage picture_;
};

// One monitor's saver window: it covers its screen and shows its canvas.
class SaverWindow : public QWidget {
 public:
  // `head`: over a Xinerama head that is no screen of Qt's, placed there
  // rather than made full screen.
  SaverWindow(Screens& screens, WindowId id, QScreen* screen, bool head);

  WindowId id() const { return id_; }
  bool head() const { return head_; }
  QScreen* screen_of() const { return screen_; }
  void Place(const Monitor& monitor);
  void UsePresenter(bool shared);
  void HideLabels();
  std::function<void()> on_click;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QPaintEngine* paintEngine() const override;

 private:
  Screens& screens_;
  WindowId id_;
  QScreen* screen_;
  bool head_;
  double dpr_ = 1;
  bool shared_ = false;  // the picture goes to the display from shared memory
  std::array<QLabel*, 2> labels_{};
};

}  // namespace tamaro::qt
