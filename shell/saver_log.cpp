/*
 * Turns each saver event into one short line of text and passes it to the event log through the
 * local Line helper. The free functions keep no state, so calling one twice writes two lines.
 * PresentingLog alone remembers what it last wrote, and it words its lines through the same
 * Presenter functions.
 */
#include "shell/saver_log.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/event_log.h"

namespace tamaro::saver_log {
namespace {

void Line(const std::string& text) { event_log::Line(text); }
std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

void Start() { Line("start"); }
void Monitors(std::size_t count) { Line("monitors " + std::to_string(count)); }
void Screen(int width, int height) { Line("screen " + Size(width, height)); }
void Block(int window, int block) {
  Line("block " + std::to_string(block) + (window == 0 ? std::string() : " on " + std::to_string(window)));
}
void Cursor(bool visible) { Line(visible ? "cursor shown" : "cursor hidden"); }
void Seen(int window, bool seen) { Line("window " + std::to_string(window) + (seen ? " seen" : " unseen")); }
void HintShown() { Line("hint shown"); }
void HintClosed() { Line("hint closed"); }
void End() { Line("end"); }
void PasswordWrong(int count) { Line("password wrong " + std::to_string(count)); }
void Unlocked() { Line("unlocked"); }
void Locked() { Line("locked"); }

void PresenterShared() { Line("presenter MIT-SHM"); }
void PresenterLayerShell() { Line("presenter layer shell"); }
void PresenterXdgShell() { Line("presenter xdg shell"); }
void PresenterToolkit(std::string_view why) { Line("presenter Qt: " + std::string(why)); }
void InputHeld(bool held) { Line(held ? "input held" : "input not held"); }
void Font(std::string_view family) { Line("font " + std::string(family)); }
void NoOneCopyCheck() { Line("running without the one-copy check"); }
void SecondCopy() { Line("another copy runs here: end"); }
void NoWaitableTimer() { Line("no waitable timer: frames on a thread timer"); }
void DrawingInto(int width, int height) { Line("drawing into " + Size(width, height)); }
void Picture(int width, int height, double scale) {
  char text[32];
  // Rounds to three decimals first, then %g drops trailing zeros: 1.33333 becomes 1333 / 1000 and
  // prints "1.333", while 1.0 prints "1".
  std::snprintf(text, sizeof text, "%g", std::round(scale * 1000) / 1000);
  Line("picture " + Size(width, height) + " at scale " + text);
}

// path_ starts empty, so the first report is always written. The reason is compared for every
// path, though only Toolkit prints it: a new reason on another path writes that path's line again.
void PresentingLog::Report(PresentPath path, std::string_view why) {
  if (path_ == path && why_ == why) return;
  path_ = path;
  // Copied into a string because the caller's view may not outlive the call, and the next report
  // is compared with it.
  why_ = std::string(why);
  switch (path) {
    case PresentPath::X11SharedMemory: PresenterShared(); break;
    case PresentPath::LayerShell: PresenterLayerShell(); break;
    case PresentPath::XdgShell: PresenterXdgShell(); break;
    case PresentPath::Toolkit: PresenterToolkit(why); break;
  }
}

}  // namespace tamaro::saver_log
