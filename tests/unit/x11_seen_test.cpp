// The X11 front-end's reading of the server's own reply and event shapes:
// DPMS's power level, and a window's visibility notice.
#include <gtest/gtest.h>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include "platform/x11/seen.h"

namespace tamaro::x11 {
namespace {

// The last case carries the rule that is easy to lose: with DPMS disabled (state 0) the power
// level is ignored, so even MODE_OFF reads as lit. While it is enabled, only MODE_ON does; standby
// and suspend count as dark.
TEST(X11Seen, DpmsPowerLevels) {
  struct Case {
    std::uint16_t power_level;
    std::uint8_t enabled;
    bool lit;
  };
  for (const Case& c : {Case{XCB_DPMS_DPMS_MODE_ON, 1, true}, Case{XCB_DPMS_DPMS_MODE_STANDBY, 1, false},
                        Case{XCB_DPMS_DPMS_MODE_SUSPEND, 1, false}, Case{XCB_DPMS_DPMS_MODE_OFF, 1, false},
                        Case{XCB_DPMS_DPMS_MODE_OFF, 0, true}}) {
    xcb_dpms_info_reply_t reply{};
    reply.response_type = XCB_DPMS_INFO;
    reply.power_level = c.power_level;
    reply.state = c.enabled;
    EXPECT_EQ(DpmsLit(reply), c.lit) << c.power_level << " enabled " << int(c.enabled);
  }
}

TEST(X11Seen, VisibilityNotices) {
  struct Case {
    std::uint8_t state;
    bool seen;
  };
  // A partly covered window still counts as seen; only full obscuring makes it unseen. The window
  // id is an arbitrary non-zero value that no check reads.
  for (const Case& c : {Case{XCB_VISIBILITY_UNOBSCURED, true}, Case{XCB_VISIBILITY_PARTIALLY_OBSCURED, true},
                        Case{XCB_VISIBILITY_FULLY_OBSCURED, false}}) {
    xcb_visibility_notify_event_t event{};
    event.response_type = XCB_VISIBILITY_NOTIFY;
    event.window = 0x200001;
    event.state = c.state;
    EXPECT_EQ(VisibilitySeen(event), c.seen) << int(c.state);
  }
}

}  // namespace
}  // namespace tamaro::x11
