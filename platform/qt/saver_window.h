// The saver on Qt: a saver window Form1 on every monitor, the exit hint
// Form3, and the screens that come and go. They present the surfaces and
// forward input to the session, which holds every rule.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "platform/qt/saver_clock.h"
#include "platform/qt/x11_presenter.h"
#include "shell/saver_session.h"
#include "surface/surface.h"

namespace tamaro::qt {

class SaverScreens;

class HintWindow : public QWidget {
 public:
  HintWindow(QWidget& owner, SaverSession& session);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  SaverSession& session_;
  QTimer timer_;
};

// One monitor's saver window: it covers its screen exactly and draws on a
// surface of that screen's size and DPI.
class SaverWindow : public QWidget {
 public:
  SaverWindow(SaverScreens& screens, QScreen* screen);
  ~SaverWindow() override;

  WindowId id() const { return id_; }
  QScreen* screen_of() const { return screen_; }
  // The screen's size or DPI changed: a new surface, and a fresh run.
  void FollowScreen();
  // Presents what changed on the surface since the last frame.
  void Present();
  // The server still reads the last frame: the picture must wait.
  bool busy() { return presenter_ && presenter_->Busy(); }
  void HideLabels();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QPaintEngine* paintEngine() const override;

 private:
  // A surface of the screen's size, drawing into the presenter's memory
  // where there is one.
  std::unique_ptr<Surface> NewSurface(ShmPresenter* presenter);
  std::unique_ptr<ShmPresenter> NewPresenter();
  void PlaceLabels();

  SaverScreens& screens_;
  QScreen* screen_;
  double dpi_ = 96, dpr_ = 1;
  QSize surface_size_;  // the surface's size in device pixels
  std::unique_ptr<ShmPresenter> presenter_;  // outlives the surface that draws into it
  std::unique_ptr<Surface> surface_;
  WindowId id_ = -1;
  std::array<QLabel*, 2> labels_{};
};

// Every monitor's saver window, the session over them, and the hint.
class SaverScreens : public QObject, private SaverFrontEnd {
 public:
  SaverScreens();
  ~SaverScreens() override;

  // Shows the saver on every monitor: its activation.
  void Show();
  // The test request a front-end shows the saver with (the dialog's frame).
  std::function<std::string()> test_request;

  SaverSession& session() { return *session_; }
  // The saver window under the pointer, where a key brings the hint.
  WindowId WindowUnderPointer() const;
  QWidget* hint() const { return hint_; }
  // A key on a saver window: while the hint is up it is the hint's.
  void KeyOnSaver(QKeyEvent& event);

 private:
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on) override;
  void CloseHint() override;
  void EndProgram() override;
  void HideLabels(WindowId window) override;
  std::string TestRequest() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  void AddScreen(QScreen* screen);
  void RemoveScreen(QScreen* screen);
  void ShowWindow(SaverWindow& window);
  void Frame();
  void HoldInput();
  void CheckInput();
  SaverWindow* Find(WindowId id) const;

  std::unique_ptr<SaverSession> session_;
  std::map<QScreen*, std::unique_ptr<SaverWindow>> windows_;
  QPointer<HintWindow> hint_;
  QTimer frame_timer_;
  QTimer input_timer_;
  bool input_held_ = false;
  QPointer<QWidget> input_holder_;  // the window the grab was taken on
  int quiet_checks_ = 0;
  SaverClock clock_;
  bool shown_ = false;
  bool cursor_visible_ = true;
};

}  // namespace tamaro::qt
