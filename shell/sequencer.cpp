#include "shell/sequencer.h"

#include <array>

#include "engine/fade_out.h"
#include "engine/test_request.h"
#include "patterns/patterns.h"

namespace tamaro {
namespace {

constexpr std::array<Block, 9> kChain{{
    {9, "男達の挽歌 and Windows", Pattern9},
    {8, "関節 or ピラミッド", Pattern8},
    {7, "うずまき", Pattern7},
    {6, "のたうち", Pattern6},
    {5, "スパイラル", Pattern5},
    {4, "ぶっとび or 扇子", Pattern4},
    {3, "内臓 or クロス＋", Pattern3},  // patterns 2 and 3 share a block
    {1, "じゅず", Pattern1},
    {0, "トンネル", Pattern0},
}};

const Block* Find(int number) {
  for (const Block& b : kChain)
    if (b.number == number) return &b;
  return nullptr;
}

Task RunBlock(const Block& block, RunTime& rt, WorkState& work) {
  rt.BlockStarted(block.number);
  rt.Cls();
  rt.HideLabels();
  rt.Print(block.title);
  co_await block.body(rt, work);
  co_await FadeOut(rt, work);
  rt.BlockEnded(block.number);
  co_await rt.Checkpoint();
}

}  // namespace

std::span<const Block> Chain() { return kChain; }

int BlockForMode(int mode) {
  if (mode < 0 || mode > 9) return -1;
  return mode == 2 ? 3 : mode;
}

int NextBlock(int block) {
  for (std::size_t i = 0; i + 1 < kChain.size(); ++i)
    if (kChain[i].number == block) return kChain[i + 1].number;
  return kChain.front().number;  // after the last block the chain starts again
}

std::string_view BlockTitle(int block) {
  const Block* b = Find(block);
  return b ? b->title : std::string_view{};
}

Task FormActivate(RunTime& rt, WorkState& work) {
  // Departure: the one-second wait runs on the run's own clock (its frame
  // clock, from zero), so a run that starts just before midnight still waits
  // one second, not for ever.
  const double start = rt.Timer();
  work.StartTime = static_cast<float>(start);
  while (rt.Timer() < start + 1.0) co_await rt.DoEvents();
  rt.Randomize();
  work.DegToRad = static_cast<float>(3.1415 / 180);
  work.Mode = Round16(rt.Rnd() * 10);
  const std::string caption = rt.TestRequest();
  if (caption != kNoTestRequest) work.Mode = TestRequestMode(caption);

  int block = BlockForMode(work.Mode);
  if (block < 0) {
    co_await rt.DoEvents();
    block = kChain.front().number;
  }
  for (;;) {
    co_await RunBlock(*Find(block), rt, work);
    block = NextBlock(block);
    if (block == kChain.front().number) co_await rt.DoEvents();
  }
}

}  // namespace tamaro
