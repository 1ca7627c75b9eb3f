// The settings dialog Form2 on Qt, built from the control table; its rules
// live in the dialog session.
#pragma once

#include <QElapsedTimer>
#include <QGroupBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialog/dialog_session.h"

namespace tamaro::qt {

class DialogWindow : public QWidget, private dialog::DialogFrontEnd {
 public:
  // show_saver: shows the saver window (a test button was clicked).
  DialogWindow(double dpi, double dpr, std::function<void()> show_saver);
  ~DialogWindow() override;

  // The test request: the frame's caption.
  std::string TestRequest() const { return session_->test_request(); }
  // Shows the dialog centred on the screen.
  void ShowCentred();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowFrameCaption(std::string_view caption) override;
  void HideDialog() override;
  void ShowSaver() override;
  void EndProgram() override;
  void WakeAt(double at) override;
  void Wake();
  double Seconds() const;

  double dpr_;
  std::function<void()> show_saver_;
  QGroupBox* frame_ = nullptr;
  std::unique_ptr<dialog::DialogSession> session_;
  QTimer wake_;  // the one wake, single-shot
  QElapsedTimer clock_;
};

}  // namespace tamaro::qt
