// The Linux programs' loop sources run on Qt's event loop, where the saver
// runs beside a Qt window (the settings dialog on Wayland): a socket
// notifier for each descriptor, a timer for the deadline and for each
// source's own time, and the sources' work before sleeping done whenever
// Qt's loop is about to sleep.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/event_loop.h"

namespace tamaro::qt {

class QtLoop : public QObject, public linux_env::EventLoop {
 public:
  QtLoop();
  ~QtLoop() override;

  void Add(linux_env::LoopSource& source) override;
  void WakeAt(double at) override;
  // Ends Qt's loop with `status`.
  void Quit(int status) override;
  // Why a source's other end went, when it did (Qt's loop then ends with 1).
  const std::string& lost() const { return lost_; }

 private:
  struct Watch;
  void Run(Watch& watch, short revents);
  void BeforeSleep();
  void Lost();

  std::vector<std::unique_ptr<Watch>> watches_;
  QTimer deadline_;
  std::string lost_;
  bool ended_ = false;
};

}  // namespace tamaro::qt
