#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_lines.h"
#include "shell/command_line.h"
#include "shell/idle_start.h"

namespace tamaro {
namespace {

TEST(IdleStart, TheIdleTimeTable) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> seconds;
  };
  for (const Case& c : {
           Case{"600", 600},       Case{"600s", 600},     Case{"10m", 600},   Case{"1h", 3600},
           Case{"1", 1},           Case{"86400", 86400},  Case{"1440m", 86400}, Case{"24h", 86400},
           Case{"0", {}},          Case{"0m", {}},        Case{"86401", {}},  Case{"1441m", {}},
           Case{"25h", {}},        Case{"", {}},          Case{"m", {}},      Case{"-5", {}},
           Case{"+5", {}},         Case{"5 ", {}},        Case{" 5", {}},     Case{"5x", {}},
           Case{"1.5m", {}},       Case{"10mm", {}},      Case{"99999999999999999999", {}},
           Case{"4294967296", {}}, Case{"71582789m", {}},  // past 32 bits once multiplied
       }) {
    EXPECT_EQ(IdleTimeSetting(c.text), c.seconds) << '"' << c.text << '"';
  }
  for (const char* line : {"--idle 600", "--idle=10m", "--idle", "--idle x"})
    EXPECT_EQ(Dispatch(line), StartAction::WaitForIdle) << line;
  for (const char* line : {"--idler 5", "--idle5", "-idle 5"}) EXPECT_EQ(Dispatch(line), StartAction::Unknown) << line;
  EXPECT_EQ(IdleArgument("--idle 10m"), "10m");
  EXPECT_EQ(IdleArgument("--idle=10m"), "10m");
  EXPECT_EQ(IdleArgument("--idle"), "");
  // "--lock" alone locks; after the idle time, the saver that idle starts
  // locks.
  EXPECT_EQ(Dispatch("--lock"), StartAction::Lock);
  for (const char* line : {"--lock ", "--locked", "--lock 5", "-lock"}) EXPECT_EQ(Dispatch(line), StartAction::Unknown) << line;
  EXPECT_EQ(Dispatch("--idle 10m --lock"), StartAction::WaitForIdle);
  EXPECT_EQ(IdleArgument("--idle 10m --lock"), "10m");
  EXPECT_EQ(IdleArgument("--idle=600 --lock"), "600");
  EXPECT_TRUE(IdleLocks("--idle 10m --lock"));
  EXPECT_FALSE(IdleLocks("--idle 10m"));
  EXPECT_FALSE(IdleLocks("--idle 10m --lockx"));
  EXPECT_FALSE(IdleTimeSetting(IdleArgument("--idle --lock --lock"))) << "no time is no time";
}

// The event lines of a run of the rules, with the saver's starts among them.
struct IdleRig {
  LogLines log;
  std::vector<std::string>& lines = log.lines;
  bool starts_ok = true;
  int starts = 0;
  IdleStart rules{[this] {
    ++starts;
    return starts_ok;
  }};
};

TEST(IdleStart, OneStartForEachIdlePeriod) {
  IdleRig rig;
  rig.rules.Watching(IdleSource::MutterMonitor, 600);
  rig.rules.Active();  // a source that reads the idle time says so at once
  rig.rules.Idle();
  rig.rules.Idle();  // said again while idle (a reading source, once a second)
  EXPECT_EQ(rig.starts, 1);
  EXPECT_TRUE(rig.rules.saver_running());
  rig.rules.Active();  // the key that brings the hint
  rig.rules.Idle();    // idle again while the saver still runs: no second one
  EXPECT_EQ(rig.starts, 1);
  rig.rules.SaverEnded(0);
  rig.rules.Active();
  rig.rules.Idle();
  EXPECT_EQ(rig.starts, 2);
  EXPECT_EQ(rig.lines, (std::vector<std::string>{"waiting for 600 s idle by org.gnome.Mutter.IdleMonitor", "idle",
                                                  "saver started", "active", "idle", "saver ended with status 0",
                                                  "active", "idle", "saver started"}));
}

TEST(IdleStart, ASaverThatEndsAtOnceIsNotStartedAgainUntilTheNextPeriod) {
  IdleRig rig;
  rig.rules.Idle();
  rig.rules.SaverEnded(0);  // another copy ran, say
  rig.rules.Idle();
  EXPECT_EQ(rig.starts, 1);
  rig.rules.SaverEnded(-1);  // nothing runs: nothing to say
  rig.starts_ok = false;     // a saver that cannot be started
  rig.rules.Active();
  rig.rules.Idle();
  EXPECT_EQ(rig.starts, 2);
  EXPECT_FALSE(rig.rules.saver_running());
  rig.rules.SaverEnded(3);  // no saver runs: not said
  rig.starts_ok = true;
  rig.rules.Active();
  rig.rules.Idle();
  rig.rules.SaverEnded(-1);
  EXPECT_EQ(rig.lines.back(), "saver crashed");
  EXPECT_EQ(std::count(rig.lines.begin(), rig.lines.end(), "saver started"), 2);
}

TEST(IdleStart, AReadingSourceLooksWhenTheIdleTimeCouldBeReached) {
  EXPECT_EQ(NextIdleLook(0, 600), 600000u);
  EXPECT_EQ(NextIdleLook(599999, 600), 1u);
  EXPECT_EQ(NextIdleLook(600000, 600), 1000u) << "idle: once a second, to see input";
  EXPECT_EQ(NextIdleLook(UINT64_MAX, 600), 1000u);
  EXPECT_FALSE(IsIdle(599999, 600));
  EXPECT_TRUE(IsIdle(600000, 600));
  EXPECT_EQ(NextIdleLook(0, kLongestIdleSeconds), kLongestIdleSeconds * 1000u);
}

// A key between two readings ends the idle period, even where the second
// reading is past the idle time again: the idle time grew less than the
// clock. Readings that grow with the clock (within the slack) are no input.
TEST(IdleStart, InputBetweenTwoReadingsEndsTheIdlePeriod) {
  IdleRig rig;
  IdleReadings readings(1, rig.rules);
  EXPECT_EQ(readings.Read(10'000, 1'000), 1000u);  // idle: the saver starts
  rig.rules.SaverEnded(0);                         // Escape in its hint
  // A key 30 ms after the reading, the next reading 1050 ms after it: past
  // the idle time again, but 970 ms short of what it would be.
  readings.Read(11'050, 1'020);
  EXPECT_EQ(rig.starts, 2) << "the key ended the period, and this is a new one";
  readings.Read(12'050, 2'020 - IdleReadings::kSlackMilliseconds + 1);  // late within the slack
  readings.Read(13'050, 3'100);
  EXPECT_EQ(rig.starts, 2);
  readings.Read(14'050, 200);  // plainly active
  EXPECT_EQ(rig.lines, (std::vector<std::string>{"idle", "saver started", "saver ended with status 0", "active",
                                                  "idle", "saver started", "active"}));
  // A clock that went back tells nothing about input.
  rig.rules.SaverEnded(0);
  readings.Read(100, 5'000);
  EXPECT_EQ(rig.starts, 3);
}

}  // namespace
}  // namespace tamaro
