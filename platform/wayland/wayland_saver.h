// The saver on a Wayland desktop, on the front-end contract: an overlay
// layer surface on every output, above every window and panel, taking the
// keyboard for itself with the compositor's shortcuts held back, drawn from
// shared memory. Its own connection to the compositor runs in the
// program's Qt event loop. The screens core holds every rule.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/saver_clock.h"
#include "shell/screens.h"

struct wl_buffer;
struct wl_compositor;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct zwp_keyboard_shortcuts_inhibitor_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;

namespace tamaro::wayland {

// Paints the hint's picture, `width` x `height` device pixels (0xFFRRGGBB
// rows), at a logical DPI and device pixel ratio.
using HintPainter = std::function<void(std::uint32_t* pixels, int width, int height, double dpi, double dpr)>;

class WaylandSaver : public QObject, private FrontEnd {
 public:
  // Connects to the compositor of WAYLAND_DISPLAY. Null, with the reason in
  // `why` ("no layer shell" where the compositor offers none), when the
  // saver cannot run this way.
  static std::unique_ptr<WaylandSaver> Open(std::function<TextHook()> saver_text, HintPainter hint_painter,
                                            std::string& why);
  ~WaylandSaver() override;

  // Shows the saver on every output: its activation.
  void Show();
  Screens& screens() { return *screens_; }

  // Listener entry points (the protocol's callbacks land here).
  struct Output;
  struct Window;
  struct Hint;
  void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void OnGlobalRemove(std::uint32_t name);
  void OnOutputDone(Output& output);
  void OnConfigure(Window& window, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  void OnLayerClosed(Window& window);
  void OnPreferredScale(Window& window, std::uint32_t scale120);
  void OnSeatCapabilities(std::uint32_t capabilities);
  void OnKeymap(int fd, std::uint32_t size);
  void OnKeyboardEnter(wl_surface* surface);
  void OnKeyboardLeave();
  void OnKey(std::uint32_t key);
  void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
  void OnPointerLeave();
  void OnPointerMotion(double x, double y);

 private:
  WaylandSaver(wl_display* display, std::function<TextHook()> saver_text, HintPainter hint_painter);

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
  Point Pointer() override;
  double Now() override;
  std::uint64_t ClockSeed() override;
  void EndProgram() override;

  void ReportMonitors();
  void DestroyWindow(Window& window);
  // True where the window's buffers are sized to its output's fractional
  // scale and a viewport gives their size on the desktop.
  bool Fractional(const Window& window) const;
  void ReadEvents();
  void Flush();
  void Lost();
  void ApplyCursor();
  Window* Find(WindowId id);
  Window* FindBySurface(wl_surface* surface);
  Output* FindOutput(std::uint32_t name);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* inhibit_manager_ = nullptr;
  zxdg_output_manager_v1* xdg_output_manager_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::map<std::uint32_t, std::unique_ptr<Output>> outputs_;  // by global name
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  std::unique_ptr<Hint> hint_;
  bool started_ = false;

  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* xkb_state_ = nullptr;
  wl_surface* keyboard_focus_ = nullptr;
  bool input_held_ = false;

  wl_surface* pointer_focus_ = nullptr;
  std::uint32_t pointer_serial_ = 0;
  double pointer_x_ = 0, pointer_y_ = 0;
  bool pointer_known_ = false;
  bool cursor_visible_ = true;
  wl_cursor_theme* cursor_theme_ = nullptr;
  wl_cursor* cursor_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;

  std::function<TextHook()> saver_text_;
  HintPainter hint_painter_;
  qt::SaverClock clock_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer wake_timer_;
  QTimer hint_timer_;
  // Last, and reset first: its canvases hold presenters on this connection.
  std::unique_ptr<Screens> screens_;
};

}  // namespace tamaro::wayland
