// The saver on Qt: a saver window Form1 on every monitor and the exit hint
// Form3, on the front-end contract. They open, present and report; the
// screens core holds every rule and all the saver's time.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/x11_presenter.h"
#include "shell/screens.h"

namespace tamaro::qt {

// The hint window: the core's picture of the hint, at `at` in device pixels
// of `owner`.
class HintWindow : public QWidget {
 public:
  HintWindow(QWidget& owner, Screens& screens, const Rect& at, const HintPicture& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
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

// The Qt front-end of the saver: every monitor's saver window and the hint.
class QtSaver : public QObject, private FrontEnd {
 public:
  // `fallback`: why the front-end tried before this one could not run
  // (empty where none was tried); the event log names it as the reason for
  // Qt's path.
  explicit QtSaver(std::string_view fallback = {});
  ~QtSaver() override;

  // Shows the saver on every monitor: its activation.
  void Show();
  Screens& screens() { return screens_; }

 private:
  void OpenWindow(WindowId window, const Monitor& monitor) override;
  void PlaceWindow(WindowId window, const Monitor& monitor) override;
  void CloseWindow(WindowId window) override;
  void ShowWindow(WindowId window) override;
  void FocusWindow(WindowId window) override;
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override;
  TextHook HintText() override;
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) override;
  void CloseHint(WindowId on) override;
  void HideLabels(WindowId window) override;
  void WakeAt(double at) override;
  Point Pointer() override;
  void EndProgram() override;

  // Every screen there is, less one that is leaving.
  void ReportMonitors(QScreen* leaving = nullptr);
  void Follow(QScreen* screen);
  static QScreen* ScreenOf(const Monitor& monitor, bool& head);
  // The keys of the monitors that are Xinerama heads: 1 and up.
  static constexpr std::uintptr_t kHeadKey = 1;
  static bool X11();
  void HoldInput();
  void CheckInput();
  SaverWindow* Find(WindowId id) const;

  std::string no_display_;
  std::unique_ptr<ShmDisplay> display_;  // before the screens: it outlives every presenter
  std::map<WindowId, std::unique_ptr<SaverWindow>> windows_;
  Screens screens_;
  QPointer<HintWindow> hint_;
  QTimer wake_;  // the one wake, single-shot
  bool input_held_ = false;
  QPointer<QWidget> input_holder_;  // the window the grab was taken on
  double input_checked_ = 0;        // when the server was last asked about the grab
  bool cursor_visible_ = true;
};

}  // namespace tamaro::qt
