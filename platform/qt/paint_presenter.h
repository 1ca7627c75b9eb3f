// A saver window's presenter on Qt: from X11 shared memory where the display
// gives it (platform/x11/shm_presenter.h), else the toolkit's path, where Qt
// paints the changed area from the surface.
#pragma once

#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/x11/shm_presenter.h"
#include "shell/canvas.h"

namespace tamaro::qt {

// Qt's own path: the window repaints the changed area (in its logical
// pixels) from the surface's own pixels, so nothing is held.
class QtPaintPresenter : public Presenter {
 public:
  using Update = std::function<void(const QRect& logical)>;
  QtPaintPresenter(Update update, double dpr) : update_(std::move(update)), dpr_(dpr) {}
  bool Present(const Surface& surface, const ChangedRegion& changed) override;
  bool Expose(const Surface& surface, const Rect& area) override;

 private:
  Update update_;
  double dpr_;
};

// The presenter for native window `window`: from shared memory where
// `display` can give it, else Qt's path (`no_display` says why there is
// no display to share memory with). `shared` says which it is, `why` why
// it had to be Qt's.
std::unique_ptr<Presenter> PresenterFor(x11::ShmDisplay* display, std::string_view no_display, std::uint32_t window,
                                        int width, int height, double dpr, QtPaintPresenter::Update update,
                                        bool& shared, std::string& why);

// The shared-memory display's words, read when the server writes them; and
// once the event loop comes back after a round trip on its connection (a
// presenter made or gone), which may have read some of them already.
class ShmWatch : public QObject {
 public:
  explicit ShmWatch(x11::ShmDisplay& display);
  void ReadSoon();

 private:
  x11::ShmDisplay& display_;
  QSocketNotifier notifier_;
};

}  // namespace tamaro::qt
