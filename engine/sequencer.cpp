#include "engine/sequencer.h"

#include "engine/fade_out.h"
#include "patterns/patterns.h"

namespace tamaro {

int BlockForMode(int mode) {
  if (mode < 0 || mode > 9) return -1;
  return mode == 2 ? 3 : mode;
}

int NextBlock(int block) {
  for (std::size_t i = 0; i + 1 < std::size(kBlockOrder); ++i)
    if (kBlockOrder[i] == block) return kBlockOrder[i + 1];
  return 9;  // after block 0 the chain starts again
}

std::string_view BlockTitle(int block) {
  switch (block) {
    case 9: return "男達の挽歌 and Windows";
    case 8: return "関節 or ピラミッド";
    case 7: return "うずまき";
    case 6: return "のたうち";
    case 5: return "スパイラル";
    case 4: return "ぶっとび or 扇子";
    case 3: return "内臓 or クロス＋";
    case 1: return "じゅず";
    case 0: return "トンネル";
    default: return "";
  }
}

Int16 TestRequestMode(std::string_view caption) {
  // The value of the last character, as the run time's Val reads it: a
  // digit gives its value, anything else 0.
  if (caption.empty()) return 0;
  char last = caption.back();
  return last >= '0' && last <= '9' ? static_cast<Int16>(last - '0') : Int16{0};
}

namespace {

Task PatternBody(int block, RunTime& rt, WorkState& ws) {
  switch (block) {
    case 9: co_await Pattern9(rt, ws); break;
    case 8: co_await Pattern8(rt, ws); break;
    case 7: co_await Pattern7(rt, ws); break;
    case 6: co_await Pattern6(rt, ws); break;
    case 5: co_await Pattern5(rt, ws); break;
    case 4: co_await Pattern4(rt, ws); break;
    case 3: co_await Pattern3(rt, ws); break;  // patterns 2 and 3 share a block
    case 1: co_await Pattern1(rt, ws); break;
    case 0: co_await Pattern0(rt, ws); break;
    default: break;
  }
}

Task RunBlock(int block, RunTime& rt, WorkState& ws) {
  rt.BlockStarted(block);
  rt.Cls();
  rt.HideLabels();
  rt.Print(BlockTitle(block));
  co_await PatternBody(block, rt, ws);
  co_await FadeOut(rt, ws);
  rt.BlockEnded(block);
  co_await rt.Checkpoint();
}

}  // namespace

Task FormActivate(RunTime& rt, WorkState& ws) {
  // The one-second wait runs on the front-end's monotonic clock, so a run
  // that starts just before midnight still waits one second, not for ever.
  const double start = rt.Timer();
  ws.StartTime = static_cast<float>(start);
  while (rt.Timer() < start + 1.0) co_await rt.DoEvents();
  rt.Randomize();
  ws.DegToRad = static_cast<float>(3.1415 / 180);
  ws.Mode = Round16(rt.Rnd() * 10);
  const std::string caption = rt.TestRequest();
  if (caption != kNoTestRequest) ws.Mode = TestRequestMode(caption);

  int block = BlockForMode(ws.Mode);
  if (block < 0) {
    co_await rt.DoEvents();
    block = 9;
  }
  for (;;) {
    co_await RunBlock(block, rt, ws);
    block = NextBlock(block);
    if (block == 9) co_await rt.DoEvents();
  }
}

}  // namespace tamaro
