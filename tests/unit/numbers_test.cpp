/*
 * Checks the number helpers by exact value at their edges: rounding, 16-bit saturation, colour
 * packing, fading and the seeded random source, each test standing alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "surface/numbers.h"

namespace tamaro {
namespace {

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; NaN gives 0.
TEST(Round16, NearestWithTiesToEvenAndSaturation) {
  struct Case {
    double in;
    int out;
  };
  const Case cases[] = {
      {0.5, 0},         {1.5, 2},         {2.5, 2},           {3.5, 4},          {-0.5, 0},
      {-1.5, -2},       {-2.5, -2},       {2.4999, 2},        {2.5001, 3},       {-2.7, -3},
      {32766.5, 32766}, {32767.4, 32767}, {32767.5, 32767},   {40000.0, 32767},  {1e30, 32767},
      {-32768.4, -32768}, {-32768.5, -32768}, {-40000.0, -32768}, {-1e30, -32768},
      {std::numeric_limits<double>::infinity(), 32767}, {-std::numeric_limits<double>::infinity(), -32768},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Round16(c.in), c.out) << "round(" << c.in << ")";
}

TEST(Int16Arithmetic, SaturatesInsteadOfWrapping) {
  // The true result, -60000, would wrap to 5536 in 16 bits.
  EXPECT_EQ(Sub16(-30000, 30000), -32768);
  EXPECT_EQ(Add16(30000, 30000), 32767);
  // 32768 has no 16-bit form, so the result stops one short.
  EXPECT_EQ(Abs16(-32768), 32767);
  EXPECT_EQ(Sub16(100, 250), -150);
  EXPECT_EQ(Abs16(-7), 7);
}

TEST(Colour, RgbClampsChannelsAbove255) {
  EXPECT_EQ(RGB(0, 255, 255), 0x00FFFFu);
  EXPECT_EQ(RGB(405, 256, 300), 0xFFFFFFu);
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x123456u);
  EXPECT_EQ(RGB(-5, 0, 1), 0x000001u);
}

TEST(Fade, ChannelBelowOneBecomesZero) {
  Int16 red = 9;
  Fade(red, 8);
  EXPECT_EQ(red, 1);
  // 1 - 8 is -7, which becomes 0, and a further fade stays there.
  Fade(red, 8);
  EXPECT_EQ(red, 0);
  Fade(red, 8);
  EXPECT_EQ(red, 0);
  float green = 8.9f;
  Fade(green, 8);
  EXPECT_EQ(green, 0.0f);  // 0.9 is below 1
  float blue = 10.0f;
  Fade(blue, 8);
  EXPECT_FLOAT_EQ(blue, 2.0f);
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
  Random a(42), b(42), c(43);
  bool differs = false;
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    float x = a.Next();
    ASSERT_EQ(x, b.Next());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    // Scaling by 2^24 is exact in a float, so a whole result proves x is a multiple of 2^-24.
    EXPECT_EQ(x * 16777216.0f, std::floor(x * 16777216.0f));  // 24 bits
    // Once a difference is found, the short circuit stops drawing from c.
    differs = differs || x != c.Next();
    sum += x;
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

}  // namespace
}  // namespace tamaro
