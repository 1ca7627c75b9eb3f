/*
 * Keeps one process-wide sink in a function-local static, built on first use; lines are dropped
 * while it is empty.
 */
#include "engine/event_log.h"

#include <utility>

namespace tamaro::event_log {
namespace {

Sink& TheSink() {
  static Sink sink;
  return sink;
}

}  // namespace

void SetSink(Sink sink) { TheSink() = std::move(sink); }

void Line(std::string_view line) {
  if (const Sink& sink = TheSink()) sink(line);
}

}  // namespace tamaro::event_log
