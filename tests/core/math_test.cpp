/*
 * Pins down the numeric helpers: random ranges and their repeatability, vectors, quaternions,
 * matrices, colour packing, and number to text conversion. The random tests seed the shared
 * generator first, so their draws are the same on every run. Results that pass through sines or
 * square roots are mostly compared with a tolerance, and those that must come out exactly with
 * plain equality.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/EngineHost.h"
#include "zaxel/Color.h"
#include "zaxel/Text.h"
#include "zaxel/ZaxelMath.h"

TEST(Random, IntAndFloatRanges) {
  SeedRandom(1234);
  EXPECT_EQ(RandomInt(3, 3), 3);
  int low = 100, high = -100;
  for (int i = 0; i < 2000; ++i) {
    // The distance between the arguments, 3, is added upwards from the first one, so 2 itself
    // never comes out.
    int v = RandomInt(5, 2);  // one-sided: from 5 up to 8
    low = std::min(low, v);
    high = std::max(high, v);
    int r = Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 8);
  EXPECT_FLOAT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence) {
  SeedRandom(42);
  int a = Rand(), b = Rand();
  SeedRandom(42);
  EXPECT_EQ(Rand(), a);
  EXPECT_EQ(Rand(), b);
}

TEST(Random, FloatReachesBothEnds) {
  // u = rand() / 32767 can be exactly 0 and exactly 1.
  bool sawZero = false, sawOne = false;
  SeedRandom(7);
  // One draw in 32768 gives a particular end, so 200000 draws should meet each about six times;
  // the loop stops once both are seen.
  for (int i = 0; i < 200000 && !(sawZero && sawOne); ++i) {
    float v = RandomFloat(0.0f, 1.0f);
    sawZero = sawZero || v == 0.0f;
    sawOne = sawOne || v == 1.0f;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
}

TEST(Random, UnitVectorHasLengthOne) {
  SeedRandom(3);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(RandomUnitVector().Length(), 1.0f, 1e-5f);
}

TEST(Vector, Operations) {
  Vector3 zero;
  zero.Normalize();
  // A vector without length has no direction; it stays zero instead of turning into a division by
  // zero.
  EXPECT_EQ(zero, Vector3(0, 0, 0));
  Vector3 v(3, 0, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  EXPECT_FALSE(Vector3(0, 0.5f, 0).IsZero());
  // IsZero allows a small tolerance in each component, in both directions.
  EXPECT_TRUE(Vector3(0.000001f, -0.000001f, 0).IsZero());
  EXPECT_EQ(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3(2, 4, 6) / 2.0f, Vector3(1, 2, 3));
}

TEST(Quaternion, Operations) {
  Quaternion tiny(0.002f, 0, 0, 0);
  tiny.Normalize();
  EXPECT_EQ(tiny, Quaternion());

  Quaternion half = Quaternion::FromAxisAngle(Vector3(0, 1, 0), kPi);
  // A quaternion stores half the angle: for a turn by pi, w is cos(pi / 2) = 0 and y is sin(pi /
  // 2) = 1.
  EXPECT_NEAR(half.w, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(half.y, 1.0f);

  Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kPi / 2);
  Vector3 x(1, 0, 0);
  q.Rotate(x);
  EXPECT_NEAR(x.x, 0.0f, 1e-6f);
  EXPECT_NEAR(x.y, 1.0f, 1e-6f);

  Quaternion negated(-q.w, -q.x, -q.y, -q.z);
  // q and its negative stand for the same rotation, so halfway between them is q itself. A plain
  // blend would cancel to zero.
  EXPECT_EQ(Quaternion::Slerp(0.5f, q, negated), q);

  // The Hamilton product applies the right-hand rotation first.
  Quaternion a = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kPi / 2);
  Quaternion b = Quaternion::FromAxisAngle(Vector3(1, 0, 0), kPi / 2);
  Vector3 y(0, 1, 0);
  (a * b).Rotate(y);  // b takes y to z, a leaves z
  EXPECT_NEAR(y.z, 1.0f, 1e-5f);
}

TEST(Quaternion, RotationBetweenTakesOneDirectionToTheOther) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite directions turn half way round an axis across them, the
  // vertical one where it is across.
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 1}},  {{1, 0, 0}, {0.6f, 0, -0.8f}}, {{1, 0, 0}, {-1, 0, 0}},
      {{0, 0, 1}, {0, 0, -1}}, {{0, 1, 0}, {0, -1, 0}},        {{0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::RotationBetween(c.from, c.to);
    // Both checks are needed: the length shows that the result is a proper rotation, the rotated
    // vector that it is the right one.
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
    Vector3 v = c.from;
    q.Rotate(v);
    EXPECT_NEAR((v - c.to).Length(), 0.0f, 1e-5f) << c.to.x << " " << c.to.y << " " << c.to.z;
  }
  // A half turn round any axis across x takes x to -x, but only the vertical axis leaves up where
  // it was.
  Vector3 up(0, 1, 0);
  Quaternion::RotationBetween(Vector3(1, 0, 0), Vector3(-1, 0, 0)).Rotate(up);
  EXPECT_NEAR((up - Vector3(0, 1, 0)).Length(), 0.0f, 1e-6f);
}

TEST(Matrix, TransformNormalIgnoresTranslation) {
  Matrix m;
  // The fours are rows with the translation at their end. The matrix swaps x and y, so (1, 2, 3)
  // gives (2, 1, 3); with the translation added it would be (7, 6, 8).
  const float rows[16] = {0, 1, 0, 5, 1, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 1};
  std::copy(rows, rows + 16, m.m);
  EXPECT_EQ(m.TransformNormal(Vector3(1, 2, 3)), Vector3(2, 1, 3));
  EXPECT_EQ((m * Matrix::Identity()).TransformNormal(Vector3(1, 2, 3)), Vector3(2, 1, 3));
  Matrix r = MatrixFromAxisAngle(Vector3(0, 0, 1), kPi / 2);
  Vector3 out = r.TransformNormal(Vector3(1, 0, 0));
  EXPECT_NEAR(out.y, 1.0f, 1e-6f);
}

TEST(Color, PacksARGBWithWrap) {
  EXPECT_EQ(Color(1, 0, 0, 1).ToARGB(), 0xFFFF0000u);
  // 0.5 * 255 is 127.5, cut to 127 and not rounded, hence 7F.
  EXPECT_EQ(Color(0, 0, 1, 0.5f).ToARGB(), 0x7F0000FFu);
  EXPECT_EQ(Color(1.5f, 0, 0, 0).ToARGB(), 0x007E0000u);   // 382 & 0xFF
  EXPECT_EQ(Color(0, 0, -0.5f, 0).ToARGB(), 0x00000081u);  // -127 & 0xFF
}

TEST(Text, ToStringForms) {
  EXPECT_EQ(ToString<int>(-42), "-42");
  EXPECT_EQ(ToString<unsigned>(0u), "0");
  EXPECT_EQ(ToString<float>(0.5f), "0.5");
  EXPECT_EQ(ToString<float>(2.0f), "2");
  // Six significant digits and an exponent of at least three digits, where many C libraries print
  // two.
  EXPECT_EQ(ToString<float>(1234567.0f), "1.23457e+006");
  EXPECT_EQ(ToString<float>(0.00001f), "1e-005");
}

TEST(Text, FileExistsNeedsAWritableFile) {
  test::ScratchDir scratch;
  const char* path = "file_exists_probe.txt";
  std::remove(path);
  EXPECT_FALSE(FileExists(path));
  { std::FILE* f = std::fopen(path, "w"); std::fputs("keep", f); std::fclose(f); }
  EXPECT_TRUE(FileExists(path));
  std::FILE* f = std::fopen(path, "r");
  // Zero-filled and read one byte short of its size, so the text is always terminated. Finding
  // "keep" shows that the probe opened the file without emptying it.
  char buffer[8] = {};
  std::fread(buffer, 1, 7, f);
  std::fclose(f);
  EXPECT_STREQ(buffer, "keep");
  std::remove(path);
}
