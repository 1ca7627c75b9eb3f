// A front-end for tests: it records what the screens core asks of it, and
// its presenters record the pieces they were given.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/front_end.h"
#include "shell/screens.h"

namespace tamaro {

struct FakePresenter : Presenter {
  explicit FakePresenter(std::vector<Rect>* into) : sent(into) {}
  // While `hold`, the display reads each picture sent until Take.
  bool Present(const Surface&, const ChangedRegion& changed) override {
    for (const Rect& r : changed.rects()) sent->push_back(r);
    return hold;
  }
  bool Expose(const Surface&, const Rect& area) override {
    sent->push_back(area);
    return hold;
  }
  void Take(double now) { Taken(now); }
  std::vector<Rect>* sent;
  bool hold = false;
};

// Records what the core asks of it.
struct FakeFrontEnd : FrontEnd {
  void OpenWindow(WindowId w, const Monitor& m) override { Call("open " + std::to_string(w) + " " + Size(m)); }
  void PlaceWindow(WindowId w, const Monitor& m) override { Call("place " + std::to_string(w) + " " + Size(m)); }
  void CloseWindow(WindowId w) override { Call("close " + std::to_string(w)); }
  void ShowWindow(WindowId w) override { Call("show " + std::to_string(w)); }
  void FocusWindow(WindowId w) override { Call("focus " + std::to_string(w)); }
  std::unique_ptr<Presenter> NewPresenter(WindowId w, int width, int height) override {
    Call("presenter " + std::to_string(w) + " " + std::to_string(width) + "x" + std::to_string(height));
    auto p = std::make_unique<FakePresenter>(&sent[w]);
    presenters[w] = p.get();
    return p;
  }
  // Text as a box of 40 x 16 pixels in the colour asked for.
  static TextHook Boxes() {
    return [](const TextRequest& r) {
      for (int y = std::max(r.y, 0); y < std::min(r.y + 16, r.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + 40, r.width); ++x)
          r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] = 0xFF000000u | r.colour;
      return TextResult{16, Rect{r.x, r.y, r.x + 40, r.y + 16}};
    };
  }
  TextHook SaverText() override { return Boxes(); }
  // The hint's text is drawn as boxes too; its words are kept.
  TextHook HintText() override {
    return [this](const TextRequest& r) {
      hint_text = std::string(r.text);
      return Boxes()(r);
    };
  }
  void ShowCursor(bool visible) override { Call(visible ? "cursor on" : "cursor off"); }
  void ShowHint(WindowId on, const Rect& at, const HintPicture& p) override {
    Call("hint on " + std::to_string(on));
    hint_at = at;
    hint_picture = p;
  }
  void CloseHint(WindowId on) override { Call("hint off " + std::to_string(on)); }
  void WakeAt(double at) override {
    wake = at;
    ++wakes_asked;
  }
  // The core's clock seeds come from here: `seeds`, then 12345 and up.
  ScreensSettings Seeding(ScreensSettings settings) {
    if (!settings.clock_seed)
      settings.clock_seed = [this] {
        const std::size_t taken = std::size_t(clock_seeds++);
        return taken < seeds.size() ? seeds[taken] : 12345 + taken;
      };
    return settings;
  }
  void EndProgram() override { Call("end"); }
  // The lock's: what was given to check, as it was then.
  void CheckPassword(std::span<const char> typed) override {
    checked = std::string(typed.data(), typed.size());
    Call("check");
  }
  void Unlock() override { Call("unlock"); }
  void LookAtInput(bool ask_display) override {
    Call(ask_display ? "look at input, asking" : "look at input");
    if (ask_display && answer_input) answer_input();
  }
  void LookAtPower() override { Call("look at power"); }

  static std::string Size(const Monitor& m) { return std::to_string(m.width) + "x" + std::to_string(m.height); }
  void Call(const std::string& c) { calls.push_back(c); }
  bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }

  std::vector<std::string> calls;
  std::map<WindowId, std::vector<Rect>> sent;
  std::map<WindowId, FakePresenter*> presenters;
  Point pointer{-1000, -1000};  // where the reports say the pointer is
  double now = 0;               // the time the reports carry
  double wake = kNoWake;  // the one wake the core asked for
  int wakes_asked = 0;
  Rect hint_at;
  HintPicture hint_picture;
  std::string hint_text;  // the hint's label as last drawn
  std::string checked;    // the password last given to check
  int clock_seeds = 0;
  std::vector<std::uint64_t> seeds;
  std::function<void()> answer_input;  // what the display answers when asked about the input  // the clock's seeds, in turn; then 12345, 12346, ...
};

}  // namespace tamaro
