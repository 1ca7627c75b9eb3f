#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/instance_lock.h"

namespace tamaro::linux_env {
namespace {

using Result = InstanceLock::Result;

// A private runtime directory for each test.
struct RuntimeDir : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/tamaro-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

// One copy per display: a second lock is refused while the first lives, and
// free again once it is gone (as when its process ends, however it ends).
TEST_F(RuntimeDir, OneHolderPerDisplay) {
  {
    InstanceLock first(dir, ":0");
    ASSERT_EQ(first.result(), Result::Acquired) << first.reason();
    InstanceLock second(dir, ":0");
    EXPECT_EQ(second.result(), Result::HeldByAnother);
    InstanceLock other_display(dir, ":1");
    EXPECT_EQ(other_display.result(), Result::Acquired);
  }
  InstanceLock again(dir, ":0");
  EXPECT_EQ(again.result(), Result::Acquired);
  struct stat file {};
  ASSERT_EQ(stat((dir + "/" + InstanceLock::FileName(":0")).c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// What is not a live copy never counts as one: the lock is unavailable, and
// the program runs and says why.
TEST_F(RuntimeDir, AnythingButALiveCopyIsUnavailable) {
  // A symlink planted where the lock file goes.
  ASSERT_EQ(symlink("/etc/passwd", (dir + "/" + InstanceLock::FileName(":5")).c_str()), 0);
  InstanceLock planted(dir, ":5");
  EXPECT_EQ(planted.result(), Result::Unavailable);
  EXPECT_NE(planted.reason().find(InstanceLock::FileName(":5")), std::string::npos) << planted.reason();

  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  InstanceLock open_dir(dir, ":0");
  EXPECT_EQ(open_dir.result(), Result::Unavailable);
  EXPECT_NE(open_dir.reason().find("0700"), std::string::npos) << open_dir.reason();

  for (const char* bad : {"", "relative/dir", "/no/such/dir"}) {
    InstanceLock lock(bad, ":0");
    EXPECT_EQ(lock.result(), Result::Unavailable) << bad;
    EXPECT_FALSE(lock.reason().empty()) << bad;
  }
}

TEST(InstanceLockName, DisplayNamesCannotLeaveTheDirectory) {
  EXPECT_EQ(InstanceLock::FileName(":0"), "tamaro-_0.lock");
  EXPECT_EQ(InstanceLock::FileName("../../x:1.0"), "tamaro-.._.._x_1.0.lock");
  EXPECT_EQ(InstanceLock::FileName("wayland-0"), "tamaro-wayland-0.lock");
  // A very long display name still gives a short file name.
  EXPECT_LE(InstanceLock::FileName(std::string(5000, 'd')).size(), 160u);
}

}  // namespace
}  // namespace tamaro::linux_env
