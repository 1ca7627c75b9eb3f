// What the web page's address asks for: values that parse count, others are
// as if they were not there.
#include <gtest/gtest.h>

#include "platform/web/page.h"

namespace tamaro::web {
namespace {

// Each case expects a bad value to read as its key being absent, with the rest of the query still
// applied. A size is dropped as a whole: 640 alone, a zero width or 9000x10 leave both sides at 0.
TEST(PageRequest, Table) {
  struct Case {
    const char* query;
    bool dialog;
    std::optional<std::uint64_t> seed;
    std::optional<int> first;
    int width, height;
    std::int64_t stop;
  };
  for (const Case& c : {
           Case{"", false, {}, {}, 0, 0, 0},
           Case{"?dialog", true, {}, {}, 0, 0, 0},
           Case{"?seed=7&first=9&size=640x480&stop=600", false, 7, 9, 640, 480, 600},
           Case{"?seed=18446744073709551615", false, 18446744073709551615u, {}, 0, 0, 0},
           Case{"?seed=-1&first=10&size=0x5&stop=0", false, {}, {}, 0, 0, 0},
           Case{"?seed=7x&first=&size=640&stop=abc", false, {}, {}, 0, 0, 0},
           Case{"?size=9000x10&first=3", false, {}, 3, 0, 0, 0},
           Case{"?size=53x40&&unknown=1&dialog=", true, {}, {}, 53, 40, 0},
       }) {
    const PageRequest r = ParsePageRequest(c.query);
    EXPECT_EQ(r.dialog, c.dialog) << c.query;
    EXPECT_EQ(r.seed, c.seed) << c.query;
    EXPECT_EQ(r.first, c.first) << c.query;
    EXPECT_EQ(r.width, c.width) << c.query;
    EXPECT_EQ(r.height, c.height) << c.query;
    EXPECT_EQ(r.stop, c.stop) << c.query;
  }
}

}  // namespace
}  // namespace tamaro::web
