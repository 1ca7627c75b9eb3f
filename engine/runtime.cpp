/*
 * Forwards the engine's calls to the surface or the host and records most of them in the trace, in
 * the order made. The DoEvents count and the work budget meet here: counting a call decides
 * whether the run suspends, and reading the clock ends its frame early. Surface and host are held
 * by reference, so both must outlive this object.
 */
#include "engine/runtime.h"

namespace tamaro {

RunTime::RunTime(Surface& surface, Host& host) : surface_(surface), host_(host) {}

void RunTime::StartTrace(std::ostream* out) { trace_.Start(out, ScaleWidth(), ScaleHeight(), Width(), Height()); }

void RunTime::Restarted() { trace_.Line("restart"); }

float RunTime::Rnd() {
  float v;
  // Scripted values do not advance the generator: once they run out, its sequence begins where it
  // stood. They are traced like drawn ones.
  if (!scripted_.empty()) {
    v = scripted_.front();
    scripted_.pop_front();
  } else {
    v = random_.Next();
  }
  trace_.Value("rnd", v);
  return v;
}

void RunTime::Randomize() {
  random_.Seed(host_.RunSeed());
  trace_.Line("randomize");
}

double RunTime::Timer() {
  // A run that reads the clock is waiting for it: let the frame end.
  budget_.EndFrame();
  return host_.Now();
}

bool RunTime::CountDoEvents() {
  // Counted before the budget is asked, so this call's own cost is included. With a grant of
  // 780000 and no pixels written, call 64 makes 768000 and goes on; call 65 reaches 780000 and
  // suspends.
  ++doevents_;
  trace_.Line("doevents");
  return budget_.Lasts(surface_, doevents_);
}

void RunTime::Cls() {
  surface_.Cls();
  trace_.Line("cls");
}

void RunTime::Print(std::string_view text) {
  surface_.Print(text);
  trace_.Text("print", text);
}

void RunTime::HideLabels() { host_.HideLabels(); }

void RunTime::SetDrawMode(int mode) {
  surface_.SetDrawMode(mode);
  trace_.Value("drawmode", mode);
}

void RunTime::SetDrawWidth(int width) {
  surface_.SetDrawWidth(width);
  trace_.Value("drawwidth", width);
}

void RunTime::HideCursor(WorkState& work) {
  work.SavedCursor = host_.SetCursor(kNoCursor);
  trace_.Line("hidecursor");
}

void RunTime::Line(float x1, float y1, float x2, float y2, Colour c) {
  surface_.Line(x1, y1, x2, y2, c);
  trace_.Shape("line", {x1, y1, x2, y2}, c);
}

void RunTime::Box(float x1, float y1, float x2, float y2, Colour c) {
  surface_.Box(x1, y1, x2, y2, c);
  trace_.Shape("box", {x1, y1, x2, y2}, c);
}

void RunTime::FilledBox(float x1, float y1, float x2, float y2, Colour c) {
  surface_.FilledBox(x1, y1, x2, y2, c);
  trace_.Shape("fbox", {x1, y1, x2, y2}, c);
}

void RunTime::Circle(float x, float y, float r, Colour c) {
  surface_.Circle(x, y, r, c);
  trace_.Shape("circle", {x, y, r}, c);
}

void RunTime::BlockStarted(int block) {
  // Calling an empty std::function throws, so the test lets a front-end leave the notice unset.
  if (on_block_start) on_block_start(block);
}

void RunTime::BlockEnded(int block) {
  if (on_block_end) on_block_end(block);
}

}  // namespace tamaro
