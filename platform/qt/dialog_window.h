// The settings dialog Form2 on Qt, built from the control table: test
// buttons hand over to the saver window through the frame's caption.
#pragma once

#include <QGroupBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialog/corner_animation.h"
#include "shell/surface.h"

namespace tamaro::qt {

class DialogWindow : public QWidget {
 public:
  // on_test(index): a test button was clicked, after the caption was written
  // and the dialog hidden.
  DialogWindow(double dpi, double dpr, std::function<void(int)> on_test);
  ~DialogWindow() override;

  // The test request: the frame's caption.
  std::string TestRequest() const;
  // Shows the dialog centred on the screen.
  void ShowCentred();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Activated();
  void Frame();
  void NewSurface();

  double dpi_, dpr_;
  std::function<void(int)> on_test_;
  QGroupBox* frame_ = nullptr;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<dialog::CornerAnimation> animation_;
  QTimer frame_timer_;
  bool active_ = false;
};

}  // namespace tamaro::qt
