#include "platform/x11/shm_presenter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "platform/x11/xcb_util.h"

namespace tamaro::x11 {
namespace {

// The visual of a window: true colour with red, green and blue in the low
// three bytes of a 32-bit pixel, as the surface keeps them.
bool PixelsMatch(xcb_connection_t* c, std::uint32_t window, std::uint8_t& depth, std::string& why) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!attributes || !geometry) return why = "the window is gone", false;
  depth = geometry->depth;
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return why = "the server's pixels are big-endian", false;
  if (depth != 24 && depth != 32) return why = "the window is " + std::to_string(depth) + "-bit", false;
  bool bits32 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) bits32 = f.data->bits_per_pixel == 32;
  if (!bits32) return why = "the server's pixels are not 32 bits", false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == attributes->visual)
          return v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF
                     ? true
                     : (why = "the window's colours are not 8 bits each", false);
  return why = "the window's visual is unknown", false;
}

}  // namespace

std::unique_ptr<ShmDisplay> ShmDisplay::Open(xcb_connection_t* windows, std::string& why) {
  if (!windows) return why = "the display is not X11", nullptr;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return why = "cannot open a second connection to the display", nullptr;
  }
  return std::unique_ptr<ShmDisplay>(new ShmDisplay(windows, c));
}

ShmDisplay::~ShmDisplay() { xcb_disconnect(connection_); }

int ShmDisplay::fd() const { return xcb_get_file_descriptor(connection_); }

// A put-image the server could not do (the window went) sends an error, not
// the word: the picture is as good as taken.
void ShmDisplay::Read(double now) {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    const XcbReply<xcb_generic_event_t> owned(event);
    if ((event->response_type & 0x7F) == completion_event_) {
      auto* done = reinterpret_cast<xcb_shm_completion_event_t*>(event);
      if (auto it = segments_.find(done->shmseg); it != segments_.end()) it->second->Completed(now);
    } else if (event->response_type == 0) {
      // An error that names no window of ours (a segment, a graphics
      // context) is taken as every presenter's oldest picture given up, so
      // that no picture waits for a word that will not come.
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
      const bool named = std::any_of(segments_.begin(), segments_.end(), [&](const auto& entry) {
        return entry.second->window() == error->resource_id;
      });
      for (const auto& [segment, presenter] : segments_)
        if (!named || presenter->window() == error->resource_id) presenter->Completed(now);
    }
  }
}

struct ShmPresenter::Impl {
  ShmDisplay* display = nullptr;
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_shm_seg_t segment = 0;
  std::uint8_t depth = 24;
  std::size_t bytes = 0;
};

std::unique_ptr<ShmPresenter> ShmPresenter::Create(ShmDisplay& display, std::uint32_t window, int width, int height,
                                                   std::string& why) {
  xcb_connection_t* c = display.connection();
  // The window was made on the other connection: the server must know it
  // before this connection names it.
  const XcbReply<xcb_get_input_focus_reply_t> made(
      xcb_get_input_focus_reply(display.windows(), xcb_get_input_focus(display.windows()), nullptr));
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (!extension || !extension->present) return why = "the display has no MIT-SHM", nullptr;
  const XcbReply<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  if (!version || (version->major_version < 1 || (version->major_version == 1 && version->minor_version < 2)))
    return why = "the display's MIT-SHM is older than 1.2", nullptr;
  if (width <= 0 || height <= 0) return why = "the window is empty", nullptr;
  if (width > 32767 || height > 32767) return why = "the window is larger than X11 draws", nullptr;
  std::uint8_t depth = 24;
  if (!PixelsMatch(c, window, depth, why)) return nullptr;

  std::unique_ptr<ShmPresenter> p(new ShmPresenter);
  p->impl_ = std::make_unique<Impl>();
  Impl& impl = *p->impl_;
  impl.display = &display;
  impl.connection = c;
  impl.window = window;
  impl.depth = depth;
  impl.bytes = std::size_t(width) * std::size_t(height) * 4;
  // Memory passed to the server as a file descriptor: only a server on this
  // machine can take it, so a remote display falls back cleanly.
  const int fd = memfd_create("tamaro-picture", MFD_CLOEXEC);
  if (fd < 0) return why = "no shared memory", nullptr;
  if (ftruncate(fd, static_cast<off_t>(impl.bytes)) != 0) {
    close(fd);
    return why = "no shared memory for the picture", nullptr;
  }
  void* memory = mmap(nullptr, impl.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return why = "cannot map the shared memory", nullptr;
  }
  p->pixels_ = static_cast<std::uint32_t*>(memory);
  p->width_ = width;
  p->height_ = height;
  impl.segment = xcb_generate_id(c);
  // The server takes the descriptor (and closes it after use).
  const XcbReply<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_shm_attach_fd_checked(c, impl.segment, fd, 0)));
  if (error) {
    munmap(memory, impl.bytes);
    p->pixels_ = nullptr;
    impl.segment = 0;
    return why = "the display refused the shared memory", nullptr;
  }
  impl.gc = xcb_generate_id(c);
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(c, impl.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  display.set_completion_event(static_cast<std::uint8_t>(extension->first_event + XCB_SHM_COMPLETION));
  display.Add(impl.segment, p.get());
  return p;
}

ShmPresenter::~ShmPresenter() {
  if (!impl_) return;
  if (impl_->segment) {
    impl_->display->Remove(impl_->segment);
    xcb_shm_detach(impl_->connection, impl_->segment);
    xcb_free_gc(impl_->connection, impl_->gc);
    // The server must be done with the memory before it is unmapped here;
    // a round trip makes sure (once, when the window goes).
    const XcbReply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(impl_->connection, xcb_get_input_focus(impl_->connection), nullptr));
  }
  if (pixels_) munmap(pixels_, impl_->bytes);
}

std::uint32_t ShmPresenter::window() const { return impl_->window; }

void ShmPresenter::Completed(double now) {
  if (sent_ == 0) return;
  if (--sent_ == 0) Taken(now);
}

bool ShmPresenter::Present(const Surface&, const ChangedRegion& changed) { return Send(changed); }

bool ShmPresenter::Expose(const Surface&, const Rect& area) {
  ChangedRegion region;
  region.Unite(area);
  return Send(region);
}

// One put-image request a rectangle; the server's word that it has read the
// pixels is asked for on the last (it handles them in order).
bool ShmPresenter::Send(const ChangedRegion& region) {
  std::array<Rect, ChangedRegion::kMaxRects> rects;
  std::size_t n = 0;
  for (const Rect& r : region.rects()) {
    const Rect c = r.ClippedTo(width_, height_);
    if (!c.empty()) rects[n++] = c;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Rect& r = rects[i];
    xcb_shm_put_image(impl_->connection, impl_->window, impl_->gc, static_cast<std::uint16_t>(width_),
                      static_cast<std::uint16_t>(height_), static_cast<std::uint16_t>(r.x0),
                      static_cast<std::uint16_t>(r.y0), static_cast<std::uint16_t>(r.x1 - r.x0),
                      static_cast<std::uint16_t>(r.y1 - r.y0), static_cast<std::int16_t>(r.x0),
                      static_cast<std::int16_t>(r.y0), impl_->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, i + 1 == n ? 1 : 0,
                      impl_->segment, 0);
  }
  if (n > 0) {
    xcb_flush(impl_->connection);
    ++sent_;
  }
  return sent_ > 0;
}

}  // namespace tamaro::x11
