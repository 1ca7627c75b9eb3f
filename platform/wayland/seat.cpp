/*
 * Turns the events of one wl_seat into characters, focus changes, pointer moves and Caps Lock
 * changes, and sets the cursor image. The capabilities event creates or releases the keyboard and
 * pointer; their handlers store the new state in Seat before they call its std::function members,
 * so a callback that asks the seat sees the current state. Keys need a keymap first, and the
 * cursor needs an enter first, since its serial goes with the request.
 */
#include "platform/wayland/seat.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/wayland/connection.h"

namespace tamaro::wayland {

// libwayland ends the program when an event meets a null handler, so events of no interest here
// get this one, which fits any signature that starts with the user data.
template <typename... A>
void Ignore(void*, A...) {}

// A named struct because Seat makes it a friend: the handlers set its private fields. The entries
// of a listener must keep the protocol's event order.
struct SeatListeners {
  static Seat& Of(void* data) { return *static_cast<Seat*>(data); }

  static constexpr wl_seat_listener kSeat{
      [](void* data, wl_seat*, std::uint32_t capabilities) { Of(data).OnCapabilities(capabilities); },
      Ignore<wl_seat*, const char*>};

  static constexpr wl_keyboard_listener kKeyboard{
      [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        // The descriptor is ours once the event arrives: OnKeymap closes it, and with another
        // format it must be closed here or it leaks.
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
          Of(data).OnKeymap(fd, size);
        else
          close(fd);
      },
      // enter
      [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        Seat& seat = Of(data);
        seat.keyboard_focus_ = surface;
        if (seat.keyboard_entered) seat.keyboard_entered(surface);
      },
      // leave
      [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        Seat& seat = Of(data);
        seat.keyboard_focus_ = nullptr;
        if (seat.keyboard_left) seat.keyboard_left();
      },
      // key: Wayland's key codes are the kernel's; xkb's are 8 higher.
      [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        Seat& seat = Of(data);
        if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !seat.xkb_state_) return;
        // The A key is 30 to the kernel and 38 to xkb; a US layout makes it 'a', or 'A' with Shift
        // held.
        const char32_t character = xkb_state_key_get_utf32(seat.xkb_state_, key + 8);
        if (seat.key) seat.key(character);
      },
      // modifiers
      [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
         std::uint32_t group) {
        Seat& seat = Of(data);
        xkb_state* state = seat.xkb_state_;
        if (!state) return;
        // The group goes in as the locked layout, so later keys are read in the layout the
        // compositor chose.
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
        // The call gives -1 when the keymap has no such modifier, which counts as off.
        const bool caps = xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
        // This event comes for Shift and the like too, so only a real change of Caps Lock is
        // reported.
        if (caps == seat.caps_locked_) return;
        seat.caps_locked_ = caps;
        if (seat.caps_lock) seat.caps_lock(caps);
      },
      Ignore<wl_keyboard*, std::int32_t, std::int32_t>};

  static constexpr wl_pointer_listener kPointer{
      // enter
      [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        Seat& seat = Of(data);
        // A set_cursor request must carry the serial of the latest enter; the compositor ignores
        // it otherwise.
        seat.pointer_serial_ = serial;
        seat.pointer_focus_ = surface;
        seat.pointer_x_ = wl_fixed_to_double(x);
        seat.pointer_y_ = wl_fixed_to_double(y);
        seat.pointer_known_ = true;
        // After an enter the cursor image is undefined until the client sets it, even if nothing
        // changed here.
        seat.ApplyCursor();
      },
      // leave
      [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { Of(data).pointer_focus_ = nullptr; },
      // motion
      [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Seat& seat = Of(data);
        seat.pointer_x_ = wl_fixed_to_double(x);
        seat.pointer_y_ = wl_fixed_to_double(y);
        if (seat.pointer_moved) seat.pointer_moved(seat.pointer_focus_);
      },
      Ignore<wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>,  // button
      Ignore<wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t>,                    // axis
      Ignore<wl_pointer*>,                                                              // frame
      Ignore<wl_pointer*, std::uint32_t>,                                               // axis source
      Ignore<wl_pointer*, std::uint32_t, std::uint32_t>,                                // axis stop
      Ignore<wl_pointer*, std::uint32_t, std::int32_t>,                                 // axis discrete
      Ignore<wl_pointer*, std::uint32_t, std::int32_t>                                  // axis value120
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
      ,
      Ignore<wl_pointer*, std::uint32_t, std::uint32_t>  // axis relative direction (libwayland 1.23 on)
#endif
};
};

Seat::Seat(Connection& connection) : connection_(connection), xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

Seat::~Seat() {
  if (cursor_surface_) wl_surface_destroy(cursor_surface_);
  if (cursor_theme_) wl_cursor_theme_destroy(cursor_theme_);
  if (pointer_) Release(pointer_, 3, WL_POINTER_RELEASE);
  if (keyboard_) Release(keyboard_, 3, WL_KEYBOARD_RELEASE);
  if (seat_) Release(seat_, 5, WL_SEAT_RELEASE);
  if (xkb_state_) xkb_state_unref(xkb_state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
}

bool Seat::OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view what, std::uint32_t version) {
  if (what != wl_seat_interface.name || seat_) return false;
  seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 7u)));
  wl_seat_add_listener(seat_, &SeatListeners::kSeat, this);
  return true;
}

void Seat::OnCapabilities(std::uint32_t capabilities) {
  // The event gives the whole set of capabilities, not a difference, so it is compared with the
  // objects held; a repeated set changes nothing.
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &SeatListeners::kKeyboard, this);
  } else if (!keyboard && keyboard_) {
    Release(keyboard_, 3, WL_KEYBOARD_RELEASE);
    keyboard_ = nullptr;
    // No leave event can reach a released keyboard, so its focus is cleared here.
    keyboard_focus_ = nullptr;
  }
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &SeatListeners::kPointer, this);
  } else if (!pointer && pointer_) {
    Release(pointer_, 3, WL_POINTER_RELEASE);
    pointer_ = nullptr;
    pointer_focus_ = nullptr;
  }
}

void Seat::OnKeymap(int fd, std::uint32_t size) {
  void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  // The mapping outlives the descriptor, so closing it here covers the failure paths below as
  // well.
  close(fd);
  if (text == MAP_FAILED || !xkb_) return;
  // The size sent counts the terminating null, which the parser must not see as text; strnlen
  // stops before it and still stays within the mapping if there is none.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text),
                                                  strnlen(static_cast<const char*>(text), size),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  // A keymap that does not compile leaves the former one in use.
  if (!keymap) return;
  if (xkb_state_) xkb_state_unref(xkb_state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  // The new state has no modifiers set until the next modifiers event fills it.
  xkb_state_ = xkb_state_new(keymap_);
}

bool Seat::pointer_at(double& x, double& y) const {
  if (!pointer_known_ || !pointer_focus_) return false;
  x = pointer_x_;
  y = pointer_y_;
  return true;
}

void Seat::ShowCursor(bool visible) {
  // The wish is kept even while the pointer is elsewhere; the next enter applies it.
  cursor_visible_ = visible;
  ApplyCursor();
}

void Seat::Forget(wl_surface* surface) {
  if (keyboard_focus_ == surface) keyboard_focus_ = nullptr;
  // Until the next enter, moves then report a null surface and pointer_at() returns false.
  if (pointer_focus_ == surface) pointer_focus_ = nullptr;
}

// Over our surfaces the pointer has no image while the cursor is hidden,
// and the theme's arrow when it shows.
void Seat::ApplyCursor() {
  if (!pointer_ || !pointer_focus_) return;
  if (!cursor_visible_) {
    wl_pointer_set_cursor(pointer_, pointer_serial_, nullptr, 0, 0);
    return;
  }
  if (!cursor_theme_) {
    // Loaded when the cursor first has to show, so a seat that keeps it hidden reads no theme. The
    // null name means the default theme.
    cursor_theme_ = wl_cursor_theme_load(nullptr, 24, connection_.shm);
    if (cursor_theme_) {
      cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
      if (!cursor_) cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "default");
    }
    cursor_surface_ = wl_compositor_create_surface(connection_.compositor);
  }
  if (!cursor_ || cursor_->image_count == 0) return;
  // The first image alone is used, so an animated cursor stands still.
  wl_cursor_image* image = cursor_->images[0];
  // The buffer belongs to the theme and goes with it; it must not be destroyed here.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  wl_surface_attach(cursor_surface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursor_surface_);
  wl_pointer_set_cursor(pointer_, pointer_serial_, cursor_surface_, static_cast<std::int32_t>(image->hotspot_x),
                        static_cast<std::int32_t>(image->hotspot_y));
}

}  // namespace tamaro::wayland
