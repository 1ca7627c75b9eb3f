// The saver's event-log words, every one written here once: the lines that
// tests and diagnostics read ("monitors 2", "block 5 on 1", "hint shown").
// The screens core writes most of them; a front-end writes the facts only
// it can see (which presenter runs, the font it chose) through the calls
// at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/front_end.h"

namespace tamaro::saver_log {

void Start();
void Monitors(std::size_t count);
void Screen(int width, int height);
// Window 0 (the first monitor's) says "block N"; others add "on W".
void Block(int window, int block);
void Cursor(bool visible);
// Whether anybody can see window W's picture: "window W unseen", "window W seen".
void Seen(int window, bool seen);
void HintShown();
void HintClosed();
void End();
// The lock's checks: "password wrong N" counts the wrong ones (never what
// was typed), "unlocked" the right one.
void PasswordWrong(int count);
void Unlocked();

// Facts of a front-end, each written when a front-end finds it: the core
// has no rule for them.
// The path that shows a front-end's pictures, as it finds it for each
// window: logged when it changes.
class PresentingLog {
 public:
  void Report(PresentPath path, std::string_view why = {});

 private:
  std::optional<PresentPath> path_;
  std::string why_;
};
// The path that shows the picture: shared memory, or the toolkit's own path
// with the reason it had to be taken.
void PresenterShared();
// Wayland's overlay layer surfaces, from shared memory.
void PresenterLayerShell();
// Wayland's fullscreen toplevels, where the compositor has no layer shell.
void PresenterXdgShell();
void PresenterToolkit(std::string_view why);
void InputHeld(bool held);
// The compositor confirmed the session's lock.
void Locked();
void Font(std::string_view family);
void NoOneCopyCheck();
void SecondCopy();
void NoWaitableTimer();
void DrawingInto(int width, int height);
// A window's picture in device pixels, and the scale from the desktop's
// units to them.
void Picture(int width, int height, double scale);

}  // namespace tamaro::saver_log
