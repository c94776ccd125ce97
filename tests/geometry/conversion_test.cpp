// Samples to points: radius, coordinates before and after the view tilt,
// and the failures the conversion can meet.
#include "geometry/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::TestRun;

struct Coordinates {
  int x, y, z;
};

struct WorkedPoint {
  std::int16_t vertical_angle_deg, azimuth_deg;
  float level_db;
  int radius;
  Coordinates untilted, tilted;
};

const WorkedPoint worked_points[] = {
    {0, 0, 0.0f, 5461, {0, 0, 5461}, {3464, 0, 4221}},
    {90, 0, 0.0f, 5461, {5226, 1585, 0}, {4040, 1585, -3315}},
    {10, 0, 0.0f, 5461, {907, 275, 5378}, {4113, 275, 3582}},
    {-10, 0, 0.0f, 5461, {-907, -275, -5378}, {-4113, -275, -3582}},
    {45, 90, -6.0f, 2737, {-562, 1852, 1935}, {793, 1852, 1852}},
};

std::int16_t convert(RunState& state, std::int16_t vertical_angle_deg, std::int16_t azimuth_deg, float level_db,
                     std::int16_t n) {
  return convert_and_store(state.settings, state.ints, state.conversion, state.points, vertical_angle_deg,
                           azimuth_deg, level_db, n);
}

Coordinates point_of(const RunState& state, int n) {
  return {state.points.x[n], state.points.y[n], state.points.z[n]};
}

void expect_point(const RunState& state, int n, Coordinates expected, const char* what) {
  Coordinates actual = point_of(state, n);
  EXPECT_EQ(actual.x, expected.x) << what << " x of point " << n;
  EXPECT_EQ(actual.y, expected.y) << what << " y of point " << n;
  EXPECT_EQ(actual.z, expected.z) << what << " z of point " << n;
}

// A sample of 0 dB (radius 5461) seen from other views: the view's azimuth
// turns it about the vertical axis, its elevation tilts the eye up.
TEST(Conversion, TheViewTurnsAndTiltsThePoints) {
  struct Case {
    View view;
    std::int16_t vertical_angle_deg, azimuth_deg;
    Coordinates tilted;
  };
  const Case cases[] = {
      {{0.0L, 0.0L}, 90, 0, {5461, 0, 0}},     // level: along the depth
      {{0.0L, 0.0L}, 0, 0, {0, 0, 5461}},      // straight up: up the screen
      {{90.0L, 0.0L}, 90, 0, {0, 5461, 0}},    // turned a quarter: to the right
      {{-90.0L, 0.0L}, 90, 90, {5461, 0, 0}},  // turned back a quarter
      {{0.0L, 90.0L}, 90, 0, {0, 0, -5461}},   // seen from above: down the screen
      {{0.0L, 90.0L}, 0, 0, {5461, 0, 0}},     // straight up: towards the eye
      {{0.0L, -90.0L}, 0, 0, {-5461, 0, 0}},   // seen from below: away from it
      {{45.0L, 0.0L}, 90, 0, {3862, 3862, 0}},
  };
  for (const Case& c : cases) {
    TestRun run;
    run.state.settings = make_settings(c.view, LevelScale{});
    EXPECT_EQ(convert(run.state, c.vertical_angle_deg, c.azimuth_deg, 0.0f, 1), 5461);
    expect_point(run.state, 1, c.tilted, "viewed");
  }
}

TEST(Conversion, WorkedPointsAfterTheTilt) {
  TestRun run;
  std::int16_t n = 1;
  for (const WorkedPoint& point : worked_points) {
    EXPECT_EQ(convert(run.state, point.vertical_angle_deg, point.azimuth_deg, point.level_db, n), point.radius);
    EXPECT_EQ(run.state.points.radius[n], point.radius) << "point " << n;
    EXPECT_EQ(run.state.points.draw_order[n], point_capacity) << "point " << n;
    expect_point(run.state, n, point.tilted, "tilted");
    ++n;
  }
}

// With no tilt the stored point is the one before the tilt.
TEST(Conversion, WorkedPointsBeforeTheTilt) {
  TestRun run;
  run.state.settings.tilt_angle = 0.0f;
  std::int16_t n = 1;
  for (const WorkedPoint& point : worked_points) {
    convert(run.state, point.vertical_angle_deg, point.azimuth_deg, point.level_db, n);
    expect_point(run.state, n, point.untilted, "untilted");
    ++n;
  }
}

TEST(Conversion, RadiansUseTheProgramsOwnTwoPi) {
  EXPECT_EQ(degrees_to_radians(360.0f), static_cast<long double>(6.2831852));
  EXPECT_NE(degrees_to_radians(360.0f), 2 * std::acos(-1.0L));
}

// The point as the formulas give it, every cosine and power worked out
// afresh.
Coordinates point_the_long_way(const Settings& settings, int vertical_deg, int azimuth_deg, float level_db) {
  const int elevation_deg = vertical_deg < 0 ? vertical_deg - 90 : 90 - vertical_deg;
  const float amplitude =
      to_single(std::pow(10.0L, static_cast<long double>(level_db) / 20.0L) / settings.level_divisor);
  const long double r = round_to_int16(static_cast<long double>(settings.full_scale) * amplitude);
  const float elevation = to_single(degrees_to_radians(static_cast<float>(elevation_deg)));
  const float azimuth = to_single(degrees_to_radians(static_cast<float>(azimuth_deg)));
  const float turned = to_single(static_cast<long double>(azimuth) + settings.azimuth_offset);
  const std::int16_t x = round_to_int16(r * cosl(turned) * cosl(elevation));
  const std::int16_t y = round_to_int16(r * sinl(turned) * cosl(elevation));
  const std::int16_t z = round_to_int16(r * sinl(elevation));
  const long double cos_tilt = cosl(settings.tilt_angle), sin_tilt = sinl(settings.tilt_angle);
  return {round_to_int16(x * cos_tilt - z * sin_tilt), y, round_to_int16(x * sin_tilt + z * cos_tilt)};
}

// The cosines, sines and powers of ten are kept from sample to sample:
// however many angles and levels come and in whatever order, and whatever
// the azimuth offset, the level divisor and the view tilt, and across a
// forgetting or a giving back of what was kept, each point is the one its
// own sample gives.
TEST(Conversion, EverySampleGivesItsOwnPoint) {
  TestRun run;
  const float offsets_rad[] = {run.state.settings.azimuth_offset, 0.0f, -1.25f};
  const std::int16_t divisors[] = {run.state.settings.level_divisor, 12};
  // A tilt of 0 first: all zero is also what nothing kept looks like.
  const float tilts_rad[] = {0.0f, run.state.settings.tilt_angle, 0.5f};
  std::mt19937 random(11);
  for (int k = 0; k < 20000; ++k) {
    run.state.settings.tilt_angle = tilts_rad[k / 700 % 3];
    run.state.settings.azimuth_offset = offsets_rad[k / 1000 % 3];
    run.state.settings.level_divisor = divisors[k / 1500 % 2];
    if (k % 2500 == 1250) k % 5000 < 2500 ? run.state.conversion.forget() : run.state.conversion.release();
    const int vertical_deg = static_cast<int>(random() % 401) - 200;
    const int azimuth_deg = static_cast<int>(random() % 721) - 360;
    const float level_db = static_cast<float>(random() % 11500) / 100.0f - 99.99f;
    convert(run.state, static_cast<std::int16_t>(vertical_deg), static_cast<std::int16_t>(azimuth_deg),
                      level_db, 1);
    const Coordinates expected = point_the_long_way(run.state.settings, vertical_deg, azimuth_deg, level_db);
    const Coordinates actual = point_of(run.state, 1);
    ASSERT_EQ(actual.x, expected.x) << vertical_deg << " " << azimuth_deg << " " << level_db;
    ASSERT_EQ(actual.y, expected.y) << vertical_deg << " " << azimuth_deg << " " << level_db;
    ASSERT_EQ(actual.z, expected.z) << vertical_deg << " " << azimuth_deg << " " << level_db;
  }
}

// A level far below the rest puts its point at the centre.
TEST(Conversion, VeryLowLevelLandsAtTheCentre) {
  TestRun run;
  EXPECT_EQ(convert(run.state, 0, 0, -200.0f, 1), 0);
  EXPECT_EQ(run.state.points.radius[1], 0);
  expect_point(run.state, 1, Coordinates{0, 0, 0}, "very low level");
}

TEST(Conversion, Failures) {
  struct Case {
    const char* what;
    std::int16_t vertical_angle_deg;
    float level_db;
    std::int16_t n;
    std::optional<ErrorCode> error;
  };
  const Case cases[] = {
      {"radius just below 32767.5", 0, 15.563f, 1, std::nullopt},
      {"radius reaches 32767.5", 0, 15.5633f, 1, ErrorCode::Overflow},
      {"amplitude beyond single precision", 0, 1000.0f, 1, ErrorCode::Overflow},
      {"power beyond every range", 0, 3e38f, 1, ErrorCode::Overflow},
      {"lowest elevation", -32678, 0.0f, 1, std::nullopt},
      {"elevation below -32768", -32679, 0.0f, 1, ErrorCode::Overflow},
      {"past the point table", 0, 0.0f, 15001, ErrorCode::SubscriptOutOfRange},
  };
  for (const Case& c : cases) {
    TestRun run;
    EXPECT_EQ(error_of([&] { convert(run.state, c.vertical_angle_deg, 0, c.level_db, c.n); }), c.error)
        << c.what;
  }
}

// kalmur1 wraps the elevation round and goes on with it.
TEST(Conversion, ElevationWrapsInTheSecondProgram) {
  TestRun run(kalmur1_program());
  convert(run.state, -32679, 0, 0.0f, 1);
  const PointTable& points = run.state.points;
  long double distance = std::hypot(static_cast<long double>(points.x[1]), points.y[1], points.z[1]);
  EXPECT_NEAR(static_cast<double>(distance), 5461.0, 2.0);
}

TEST(Conversion, SentinelIsOverwrittenByPoint15000) {
  TestRun run;
  convert(run.state, 90, 0, 0.0f, 15000);
  EXPECT_EQ(run.state.points.x[15000], 4040);
}

}  // namespace
}  // namespace kalmur
