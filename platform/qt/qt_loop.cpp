/*
 * Drives each added source from Qt's notifiers and timers: Run hands it what happened, and
 * BeforeSleep re-arms its write notifier and timeout before the loop blocks. A source that returns
 * false from either ends the loop with status 1, and ended_ then keeps later signals from reaching
 * the sources.
 */
#include "platform/qt/qt_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "shell/front_end.h"

namespace tamaro::qt {

struct QtLoop::Watch {
  linux_env::LoopSource* source = nullptr;
  std::unique_ptr<QSocketNotifier> read, write;
  QTimer timeout;
};

QtLoop::QtLoop() {
  deadline_.setSingleShot(true);
  deadline_.setTimerType(Qt::PreciseTimer);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    if (due) due(SteadySeconds());
  });
  // The application object must exist by now: before it there is no dispatcher to connect to.
  connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { BeforeSleep(); });
}

QtLoop::~QtLoop() = default;

void QtLoop::Add(linux_env::LoopSource& source) {
  auto watch = std::make_unique<Watch>();
  // The lambdas below keep this reference; it stays good when watches_ grows, because the Watch
  // itself is on the heap.
  Watch& w = *watch;
  w.source = &source;
  w.read = std::make_unique<QSocketNotifier>(source.fd(), QSocketNotifier::Read);
  connect(w.read.get(), &QSocketNotifier::activated, this, [this, &w] { Run(w, POLLIN); });
  w.write = std::make_unique<QSocketNotifier>(source.fd(), QSocketNotifier::Write);
  // Off until BeforeSleep sees POLLOUT wanted: a socket with room to write would otherwise wake
  // the loop again and again.
  w.write->setEnabled(false);
  connect(w.write.get(), &QSocketNotifier::activated, this, [this, &w] { Run(w, POLLOUT); });
  w.timeout.setSingleShot(true);
  connect(&w.timeout, &QTimer::timeout, this, [this, &w] { Run(w, 0); });
  watches_.push_back(std::move(watch));
}

void QtLoop::WakeAt(double at) {
  const int delay = WakeDelayMilliseconds(at, SteadySeconds());
  delay < 0 ? deadline_.stop() : deadline_.start(delay);
}

void QtLoop::Quit(int status) {
  ended_ = true;
  deadline_.stop();
  QCoreApplication::exit(status);
}

void QtLoop::Run(Watch& watch, short revents) {
  if (ended_) return;
  if (!watch.source->Run(revents, lost_)) Lost();
}

void QtLoop::BeforeSleep() {
  if (ended_) return;
  for (const auto& watch : watches_) {
    if (!watch->source->BeforeSleep(lost_)) return Lost();
    watch->write->setEnabled((watch->source->events() & POLLOUT) != 0);
    const int timeout = watch->source->timeout();
    timeout < 0 ? watch->timeout.stop() : watch->timeout.start(timeout);
  }
}

void QtLoop::Lost() { Quit(1); }

}  // namespace tamaro::qt
