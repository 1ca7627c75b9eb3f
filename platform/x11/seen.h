// Whether anybody can see the saver's windows on X11: the monitors' power
// state (the DPMS extension's, asked at the saver's slow wakes, as the
// server sends no notice of it) and each window's visibility
// (the core protocol's notice of a window fully covered).
#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;
struct xcb_dpms_info_reply_t;
struct xcb_visibility_notify_event_t;

namespace tamaro::x11 {

// The monitors are lit: DPMS says on, or it is disabled (then the server
// never powers them down). Standby, suspend and off are unlit.
bool DpmsLit(const xcb_dpms_info_reply_t& reply);
// A window that is not fully covered can be seen.
bool VisibilitySeen(const xcb_visibility_notify_event_t& event);

// Asks the server for WINDOW's visibility notices, beside the events its
// toolkit asked for.
void SelectVisibility(xcb_connection_t* connection, std::uint32_t window);

class DpmsWatch {
 public:
  explicit DpmsWatch(xcb_connection_t* connection);
  // Whether the monitors are lit now (one round trip); none where the
  // display has no DPMS (Xvfb, a nested server) or does not answer.
  std::optional<bool> Lit();

 private:
  xcb_connection_t* connection_;
  bool present_ = false;
};

}  // namespace tamaro::x11
