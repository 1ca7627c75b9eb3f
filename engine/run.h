// A resumable run on a run time: a front-end starts it (dropping the run
// before at its yield point) and resumes it for a budget of work at a time.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/runtime.h"
#include "engine/task.h"

namespace tamaro {

class Run {
 public:
  explicit Run(RunTime& rt) : rt_(rt) {}
  // The new run's frame is made before the old one's frames are destroyed.
  void Start(Task task) {
    task_ = std::move(task);
    rt_.set_leaf(task_.handle());
  }
  void Stop() { task_.Reset(); }
  // Runs until the budget is spent at a DoEvents (or kMaxDoEventsPerResume
  // of them have passed); false once the run ended.
  bool Resume(std::int64_t budget) {
    if (!running()) return false;
    rt_.Grant(budget);
    rt_.leaf().resume();
    return running();
  }
  bool running() const { return task_ && !task_.done(); }

 private:
  RunTime& rt_;
  Task task_;
};

}  // namespace tamaro
