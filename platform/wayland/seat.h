// The seat: the keyboard (its keys as characters through xkbcommon) and the
// pointer (its moves, the surface it is over, the cursor shown or hidden
// there). It knows surfaces, not windows: the front-end says whose they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct wl_cursor;
struct wl_cursor_theme;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace tamaro::wayland {

class Connection;

class Seat {
 public:
  explicit Seat(Connection& connection);
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;
  ~Seat();

  // Binds the first wl_seat; true when taken.
  bool OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view interface, std::uint32_t version);
  wl_seat* seat() const { return seat_; }

  // What the seat reports.
  std::function<void(wl_surface* surface)> keyboard_entered;
  std::function<void()> keyboard_left;
  std::function<void(char32_t character)> key;  // 0 for a key that makes none
  std::function<void(wl_surface* surface)> pointer_moved;
  std::function<void(bool on)> caps_lock;  // Caps Lock went on or off

  wl_surface* keyboard_focus() const { return keyboard_focus_; }
  wl_surface* pointer_focus() const { return pointer_focus_; }
  // Where the pointer is on its surface, in surface units; false when it is
  // over none of ours.
  bool pointer_at(double& x, double& y) const;
  void ShowCursor(bool visible);
  // A surface goes: nothing of the seat points to it any more.
  void Forget(wl_surface* surface);

 private:
  friend struct SeatListeners;
  void OnCapabilities(std::uint32_t capabilities);
  void OnKeymap(int fd, std::uint32_t size);
  void ApplyCursor();

  Connection& connection_;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* xkb_state_ = nullptr;
  bool caps_locked_ = false;
  wl_surface* keyboard_focus_ = nullptr;
  wl_surface* pointer_focus_ = nullptr;
  std::uint32_t pointer_serial_ = 0;
  double pointer_x_ = 0, pointer_y_ = 0;
  bool pointer_known_ = false;
  bool cursor_visible_ = true;
  wl_cursor_theme* cursor_theme_ = nullptr;
  wl_cursor* cursor_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;
};

}  // namespace tamaro::wayland
