// The renderer's run: the saver's own screens core with one window of the
// renderer's size, on a headless front-end whose clock is the displayed
// frames (a sixtieth of a second each), driven a frame at a time and
// restarted as the hint's closing restarts the live saver (the same code).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "shell/screens.h"
#include "shell/screens_inspector.h"

namespace tamaro::render {

class RenderRun : private FrontEnd, private BlockWatch {
 public:
  // A picture of `width` x `height` pixels at 96 DPI, drawn with `text`;
  // `seed` seeds the first run, seed + 1 the run after the first restart,
  // and so on (the seed rule of shell/screens.h); `test_request` is the
  // dialog frame's caption ("テスト" for none, "T5" for pattern 5).
  RenderRun(int width, int height, TextHook text, std::uint64_t seed, std::string test_request);

  void StartTrace(std::ostream* out) { inspect_.StartTrace(0, out); }
  // The run stops once `blocks` blocks have ended.
  void StopAfterBlocks(int blocks) { blocks_ = blocks; }
  // One displayed frame of work. False once the run is over.
  bool Frame();
  // A key brings the hint and a character key closes it: the run under way
  // is dropped at its yield point and a new one starts with the one-second
  // wait and a new first pattern (the test request's again, if any).
  void Restart();

  const Surface& surface() const { return *inspect_.surface(0); }
  std::int64_t frames() const { return frames_; }
  int blocks_done() const { return blocks_done_; }
  int current_block() const { return current_block_; }
  int blocks_started() const { return blocks_started_; }
  std::uint64_t doevents_count() const { return inspect_.doevents_count(0); }
  const WorkState& state() const { return *inspect_.state(0); }

 private:
  ScreensSettings Settings(std::uint64_t seed, std::string test_request);
  void OpenWindow(WindowId, const Monitor&) override {}
  void PlaceWindow(WindowId, const Monitor&) override {}
  void CloseWindow(WindowId) override {}
  void ShowWindow(WindowId) override {}
  void FocusWindow(WindowId) override {}
  std::unique_ptr<Presenter> NewPresenter(WindowId, int, int) override { return nullptr; }
  TextHook SaverText() override { return text_; }
  TextHook HintText() override { return nullptr; }
  void ShowCursor(bool) override {}
  void ShowHint(WindowId, const Rect&, const HintPicture&) override {}
  void CloseHint(WindowId) override {}
  void WakeAt(double) override {}
  void EndProgram() override {}
  void BlockStarted(WindowId, int block) override;
  bool BlockEnded(WindowId, int block) override;

  TextHook text_;
  double now_ = 0;
  std::int64_t frames_ = 0;
  int blocks_ = 1, blocks_done_ = 0, blocks_started_ = 0, current_block_ = -1;
  Screens screens_;  // after the members it asks from its start
  ScreensInspector inspect_{screens_};
};

}  // namespace tamaro::render
