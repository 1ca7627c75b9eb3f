// The saver window Form1 and the exit hint Form3 on Qt: they present the
// surface and forward input to the session, which holds every rule.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "shell/saver_session.h"
#include "surface/surface.h"

namespace tamaro::qt {

class SaverWindow;

class HintWindow : public QWidget {
 public:
  HintWindow(SaverWindow& owner, SaverSession& session);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  SaverSession& session_;
  QTimer timer_;
};

class SaverWindow : public QWidget, private SaverFrontEnd {
 public:
  // Covers `screen_geometry` (logical pixels); dpi and dpr of that screen.
  SaverWindow(const QRect& screen_geometry, double dpi, double dpr);
  ~SaverWindow() override;

  // The test request a front-end shows the saver with (the dialog's frame).
  std::function<std::string()> test_request;

  double pixels_per_twip() const { return dpi_ / 1440.0; }  // logical pixels

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowCursor(bool visible) override;
  void ShowHint() override;
  void CloseHint() override;
  void EndProgram() override;
  void HideLabels() override;
  std::string TestRequest() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  void Frame();

  double dpi_, dpr_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<SaverSession> session_;
  QTimer frame_timer_;
  QElapsedTimer clock_;
  std::array<QLabel*, 2> labels_{};
  QPointer<HintWindow> hint_;
};

}  // namespace tamaro::qt
