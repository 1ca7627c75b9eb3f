#include "engine/runtime.h"

#include <charconv>
#include <cstdio>

#include "engine/pacing.h"

namespace tamaro {
namespace {

// Shortest text that reads back to the same value.
template <typename T>
void AppendNumber(std::string& out, T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, ec == std::errc() ? end : buf);
}

void AppendColour(std::string& out, Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(c & 0xFFFFFFu));
  out += buf;
}

}  // namespace

RunTime::RunTime(Surface& surface, Host& host) : surface_(surface), host_(host) {}

void RunTime::TraceLine(std::string_view line) {
  if (!trace_) return;
  trace_->write(line.data(), static_cast<std::streamsize>(line.size()));
  trace_->put('\n');
}

void RunTime::StartTrace(std::ostream* out) {
  trace_ = out;
  TraceLine("tamaro-trace 1");
  std::string w = "window ";
  AppendNumber(w, ScaleWidth());
  w += ' ';
  AppendNumber(w, ScaleHeight());
  w += ' ';
  AppendNumber(w, Width());
  w += ' ';
  AppendNumber(w, Height());
  TraceLine(w);
}

float RunTime::Rnd() {
  float v;
  if (!scripted_.empty()) {
    v = scripted_.front();
    scripted_.pop_front();
  } else {
    v = random_.Next();
  }
  if (trace_) {
    std::string line = "rnd ";
    AppendNumber(line, v);
    TraceLine(line);
  }
  return v;
}

void RunTime::Randomize() {
  random_.Seed(host_.RandomSeed());
  TraceLine("randomize");
}

double RunTime::Timer() {
  // A run that reads the clock is waiting for it: let the frame end.
  yield_soon_ = true;
  return host_.Now();
}

void RunTime::Grant(std::int64_t budget) {
  budget_ = budget;
  granted_at_doevents_ = doevents_;
  granted_at_pixels_ = surface_.pixels_written();
  granted_at_merged_ = surface_.merged_pixels_written();
  yield_soon_ = false;
}

std::int64_t RunTime::WorkSinceGrant() const {
  auto doevents = static_cast<std::int64_t>(doevents_ - granted_at_doevents_);
  auto merged = static_cast<std::int64_t>(surface_.merged_pixels_written() - granted_at_merged_);
  auto copied = static_cast<std::int64_t>(surface_.pixels_written() - granted_at_pixels_) - merged;
  return doevents * pacing::kDoEventsCost + copied + merged * pacing::kMergedPixelCost;
}

bool RunTime::CountDoEvents() {
  ++doevents_;
  TraceLine("doevents");
  if (yield_soon_) return false;
  if (static_cast<std::int64_t>(doevents_ - granted_at_doevents_) >= pacing::kMaxDoEventsPerResume) return false;
  return WorkSinceGrant() < budget_;
}

void RunTime::Cls() {
  surface_.Cls();
  TraceLine("cls");
}

void RunTime::Print(std::string_view text) {
  surface_.Print(text);
  if (trace_) TraceLine("print " + std::string(text));
}

void RunTime::HideLabels() { host_.HideLabels(); }

void RunTime::SetDrawMode(int mode) {
  surface_.SetDrawMode(mode);
  if (trace_) TraceLine("drawmode " + std::to_string(mode));
}

void RunTime::SetDrawWidth(int width) {
  surface_.SetDrawWidth(width);
  if (trace_) TraceLine("drawwidth " + std::to_string(width));
}

void RunTime::HideCursor(WorkState& ws) {
  ws.SavedCursor = host_.SetCursor(kNoCursor);
  TraceLine("hidecursor");
}

void RunTime::TraceShape(const char* kind, float a, float b, float c, float d, Colour colour, bool four) {
  if (!trace_) return;
  std::string line = kind;
  line += ' ';
  AppendNumber(line, a);
  line += ' ';
  AppendNumber(line, b);
  line += ' ';
  AppendNumber(line, c);
  if (four) {
    line += ' ';
    AppendNumber(line, d);
  }
  line += ' ';
  AppendColour(line, colour);
  TraceLine(line);
}

void RunTime::Line(float x1, float y1, float x2, float y2, Colour c) {
  surface_.Line(x1, y1, x2, y2, c);
  TraceShape("line", x1, y1, x2, y2, c, true);
}

void RunTime::Box(float x1, float y1, float x2, float y2, Colour c) {
  surface_.Box(x1, y1, x2, y2, c);
  TraceShape("box", x1, y1, x2, y2, c, true);
}

void RunTime::FilledBox(float x1, float y1, float x2, float y2, Colour c) {
  surface_.FilledBox(x1, y1, x2, y2, c);
  TraceShape("fbox", x1, y1, x2, y2, c, true);
}

void RunTime::Circle(float x, float y, float r, Colour c) {
  surface_.Circle(x, y, r, c);
  TraceShape("circle", x, y, r, 0, c, false);
}

void RunTime::BlockStarted(int block) {
  if (on_block_start) on_block_start(block);
}

void RunTime::BlockEnded(int block) {
  if (on_block_end) on_block_end(block);
}

}  // namespace tamaro
