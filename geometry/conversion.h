// Samples become points: elevation, amplitude, radius, coordinates and the
// view tilt, stored as 16-bit integers in the point table.
#pragma once

#include <cstdint>
#include <memory>

#include "base/point_table.h"
#include "base/settings.h"
#include "base/numbers.h"

namespace kalmur {

// angle x 6.2831852 / 360, both constants in double precision.
long double degrees_to_radians(float angle_deg);

struct CosineSine {
  long double cosine, sine;
};

// What the conversion has worked out once and looks up from then on, for
// the rest of the run: the samples of a row share their vertical angle,
// the rows repeat the same azimuths, and a pattern repeats a few hundred
// levels over thousands of samples. Every value is kept with what it was
// worked out from, so a lookup gives what working it out again would;
// the run owns it and a new run starts with nothing kept.
class ConversionMemory {
 public:
  ConversionMemory();
  ~ConversionMemory();
  ConversionMemory(const ConversionMemory&) = delete;
  ConversionMemory& operator=(const ConversionMemory&) = delete;

  // cosl and sinl of the stored elevation of a whole number of degrees.
  CosineSine elevation(std::int16_t degrees);
  // cosl and sinl of the stored azimuth of a whole number of degrees turned
  // by the azimuth offset.
  CosineSine turned_azimuth(std::int16_t degrees, float offset_rad);
  // cosl and sinl of the view tilt, which never changes within a run.
  CosineSine tilt(float tilt_rad);
  // 10^(level / 20) / level divisor, single precision.
  float amplitude(float level_db, std::int16_t level_divisor);

  // Nothing kept, as when the run began.
  void forget();
  // Nothing kept, and the memory it took given back: what is kept serves
  // the reading alone, and the picture's save, the run's largest need of
  // memory, comes after it.
  void release();

 private:
  struct Kept;
  struct FreePages {
    void operator()(Kept* kept) const;
  };
  Kept& kept();
  std::unique_ptr<Kept, FreePages> kept_;
};

// The radius of the peak on every scale but voltage: that of a 0 dB level
// on the voltage scale, full scale / level divisor (5461).
std::int16_t peak_radius(const Settings& settings);

// Converts one sample, stores it as point n and returns its radius, on the
// settings' level scale.
std::int16_t convert_and_store(const Settings& settings, const Int16Arith& ints, ConversionMemory& memory,
                               PointTable& points, std::int16_t vertical_angle_deg, std::int16_t azimuth_deg,
                               float third_level_db, std::int16_t n);

}  // namespace kalmur
