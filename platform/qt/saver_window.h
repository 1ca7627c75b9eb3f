// The saver on Qt: a saver window Form1 on every monitor and the exit hint
// Form3, on the front-end contract. They open, present and report; the
// screens core holds every rule.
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
#include <string>

#include "platform/qt/saver_clock.h"
#include "platform/qt/x11_presenter.h"
#include "shell/screens.h"

namespace tamaro::qt {

class HintWindow : public QWidget {
 public:
  // At `at`, device pixels of `owner`.
  HintWindow(QWidget& owner, Screens& screens, const Rect& at);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Screens& screens_;
  QTimer timer_;
};

// The hint's picture as the hint window shows it, for a front-end that
// draws it itself: its colour, and its label centred in the hint's font;
// `width` x `height` device pixels (0xFFRRGGBB rows) at a logical DPI and
// device pixel ratio.
void PaintHint(std::uint32_t* pixels, int width, int height, double dpi, double dpr);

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
class SaverScreens : public QObject, private FrontEnd {
 public:
  SaverScreens();
  ~SaverScreens() override;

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
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at) override;
  void CloseHint(WindowId on) override;
  void HideLabels(WindowId window) override;
  Point Pointer() override;
  double Now() override;
  std::uint64_t ClockSeed() override;
  void EndProgram() override;

  // Every screen there is, less one that is leaving.
  void ReportMonitors(QScreen* leaving = nullptr);
  void Follow(QScreen* screen);
  static QScreen* ScreenOf(const Monitor& monitor, bool& head);
  // The keys of the monitors that are Xinerama heads: 1 and up.
  static constexpr std::uintptr_t kHeadKey = 1;
  void HoldInput();
  void CheckInput();
  SaverWindow* Find(WindowId id) const;

  std::string no_display_;
  std::unique_ptr<ShmDisplay> display_;  // before the screens: it outlives every presenter
  std::map<WindowId, std::unique_ptr<SaverWindow>> windows_;
  Screens screens_;
  QPointer<HintWindow> hint_;
  QTimer wake_timer_;
  QTimer input_timer_;
  bool input_held_ = false;
  QPointer<QWidget> input_holder_;  // the window the grab was taken on
  int quiet_checks_ = 0;
  SaverClock clock_;
  bool cursor_visible_ = true;
};

}  // namespace tamaro::qt
