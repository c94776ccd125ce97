// Samples become points: the elevation, the amplitude and radius, the
// coordinates before the view tilt, and the tilt into the viewing direction.
#include "geometry/conversion.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#include "geometry/level_scale.h"
#include "platform/system/blank_pages.h"

namespace kalmur {

namespace {

CosineSine cosine_sine_of(float angle_rad) { return {cosl(angle_rad), sinl(angle_rad)}; }

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The angle of a whole number of degrees as it is stored, in radians, and
// the same for an azimuth turned by the azimuth offset.
float elevation_rad_of(std::int16_t degrees, float) { return to_single(degrees_to_radians(degrees)); }
float turned_azimuth_rad_of(std::int16_t degrees, float offset_rad) {
  return to_single(static_cast<long double>(to_single(degrees_to_radians(degrees))) + offset_rad);
}

// cosl and sinl of the stored angle of each degree from -360 to 360, with
// the offset they were worked out for: the same degrees make another angle
// when the azimuth offset is another. A kept degree needs neither its
// angle nor its cosine worked out again. Nothing kept is all zero bytes.
template <float (*angle_of)(std::int16_t degrees, float offset_rad)>
class KeptByDegree {
 public:
  CosineSine get(std::int16_t degrees, float offset_rad) {
    if (degrees < -widest || degrees > widest) return cosine_sine_of(angle_of(degrees, offset_rad));
    Kept& kept = kept_[static_cast<std::size_t>(degrees + widest)];
    if (!kept.known || !same_bits(kept.offset_rad, offset_rad)) {
      kept = {offset_rad, cosine_sine_of(angle_of(degrees, offset_rad)), true};
    }
    return kept.value;
  }

 private:
  static constexpr int widest = 360;
  struct Kept {
    float offset_rad = 0.0f;
    CosineSine value{};
    bool known = false;
  };
  std::array<Kept, 2 * widest + 1> kept_{};
};

// 10^(level / 20) / level divisor: a level of 0 dB gives 1/6.
float amplitude_worked_out(float level_db, std::int16_t level_divisor) {
  return to_single(std::pow(10.0L, static_cast<long double>(level_db) / 20.0L) / level_divisor);
}

// The power of ten is the slowest step of a sample, and the division after
// it the next: each amplitude is kept, with its level's bit pattern and
// the divisor, in a slot chosen by the bit pattern, until another level
// that falls in the same slot takes it. A level whose amplitude fails is
// never kept, so it fails again each time it comes.
class KeptAmplitudes {
 public:
  float get(float level_db, std::int16_t level_divisor) {
    const auto bits = std::bit_cast<std::uint32_t>(level_db);
    Kept& slot = kept_[(bits * 0x9E3779B1u) >> (32 - slot_bits)];
    if (!slot.known || slot.level_bits != bits || slot.level_divisor != level_divisor) {
      slot = {bits, level_divisor, true, amplitude_worked_out(level_db, level_divisor)};
    }
    return slot.amplitude;
  }

 private:
  static constexpr int slot_bits = 12;
  struct Kept {
    std::uint32_t level_bits;
    std::int16_t level_divisor;
    bool known;
    float amplitude;
  };
  std::array<Kept, 1 << slot_bits> kept_{};
};

// The tilt, with the angle it was worked out for.
struct KeptTilt {
  float tilt_rad = 0.0f;
  CosineSine value{};
  bool known = false;
};

}  // namespace

struct ConversionMemory::Kept {
  KeptByDegree<elevation_rad_of> elevations;
  KeptByDegree<turned_azimuth_rad_of> azimuths;
  KeptAmplitudes amplitudes;
  KeptTilt tilt;
};

// Nothing kept is all zero bytes, so what is kept lies on blank pages of
// its own: a page is taken only when a sample first writes to it, and none
// is cleared byte by byte. A run that ends before its first sample (a
// missing file, a bad header) takes none.
void ConversionMemory::FreePages::operator()(Kept* kept) const { release_blank_pages(kept, sizeof(Kept)); }

ConversionMemory::ConversionMemory() = default;
ConversionMemory::~ConversionMemory() = default;

ConversionMemory::Kept& ConversionMemory::kept() {
  static_assert(std::is_trivially_destructible_v<Kept> && std::is_aggregate_v<Kept>);
  if (!kept_) [[unlikely]] {
    void* pages = blank_pages(sizeof(Kept));
    if (!pages) throw std::bad_alloc();
    // Blank pages are what value-initialising a Kept leaves: no byte is
    // written here.
    kept_.reset(static_cast<Kept*>(pages));
  }
  return *kept_;
}

CosineSine ConversionMemory::elevation(std::int16_t degrees) { return kept().elevations.get(degrees, 0.0f); }

CosineSine ConversionMemory::turned_azimuth(std::int16_t degrees, float offset_rad) {
  return kept().azimuths.get(degrees, offset_rad);
}

CosineSine ConversionMemory::tilt(float tilt_rad) {
  KeptTilt& kept_tilt = kept().tilt;
  if (!kept_tilt.known || !same_bits(kept_tilt.tilt_rad, tilt_rad)) {
    kept_tilt = {tilt_rad, cosine_sine_of(tilt_rad), true};
  }
  return kept_tilt.value;
}

float ConversionMemory::amplitude(float level_db, std::int16_t level_divisor) {
  return kept().amplitudes.get(level_db, level_divisor);
}

// Made again where it stands: a run after another finds the pages it
// wrote already the process's, where new ones would each be a fault.
void ConversionMemory::forget() {
  if (!kept_) return;
  std::destroy_at(kept_.get());
  std::construct_at(kept_.get());
}

void ConversionMemory::release() { kept_.reset(); }

namespace {

// A vertical angle of 0 points straight up; a negative one lands on the far
// side of the centre from its positive twin.
std::int16_t elevation_of(const Int16Arith& ints, std::int16_t vertical_angle_deg) {
  if (vertical_angle_deg < 0) return ints.sub(vertical_angle_deg, 90);
  return ints.sub(90, vertical_angle_deg);
}

// The coordinates before the tilt, r times the first factor, times the second.
struct Direction {
  std::int16_t elevation_deg, azimuth_deg;
  float azimuth_offset_rad;
};

void store_untilted(ConversionMemory& memory, PointTable& points, std::int16_t n, std::int16_t radius,
                    const Direction& direction) {
  long double r = radius;
  const CosineSine elevation = memory.elevation(direction.elevation_deg);
  const CosineSine turned_azimuth = memory.turned_azimuth(direction.azimuth_deg, direction.azimuth_offset_rad);
  points.x[n] = round_to_int16(r * turned_azimuth.cosine * elevation.cosine);
  points.y[n] = round_to_int16(r * turned_azimuth.sine * elevation.cosine);
  points.z[n] = round_to_int16(r * elevation.sine);
}

// The draw-order slot points at the depth sentinel until the sort fills it.
void store_radius(PointTable& points, std::int16_t n, std::int16_t radius) {
  points.draw_order[n] = point_capacity;
  points.radius[n] = radius;
}

// Turns x and z about y by the tilt angle; the new z needs the old x.
void tilt_into_view(const Settings& settings, ConversionMemory& memory, PointTable& points, std::int16_t n) {
  const CosineSine tilt = memory.tilt(settings.tilt_angle);
  const long double cos_tilt = tilt.cosine, sin_tilt = tilt.sine;
  const std::int16_t x0 = points.x[n];
  points.x[n] = round_to_int16(x0 * cos_tilt - points.z[n] * sin_tilt);
  points.z[n] = round_to_int16(x0 * sin_tilt + points.z[n] * cos_tilt);
}

// The voltage scale: full scale times the amplitude, the same for every
// pattern.
std::int16_t voltage_radius(const Settings& settings, ConversionMemory& memory, float level_db) {
  const float amplitude = memory.amplitude(level_db, settings.level_divisor);
  return round_to_int16(static_cast<long double>(settings.full_scale) * amplitude);
}

// The other scales: a fraction of the peak's radius, by how far the level
// lies below the peak.
std::int16_t scaled_radius(const Settings& settings, float level_db) {
  const long double below_peak = static_cast<long double>(settings.scale.peak_db) - level_db;
  return round_to_int16(peak_radius(settings) * radius_fraction(settings.scale, below_peak));
}

}  // namespace

std::int16_t peak_radius(const Settings& settings) {
  return round_to_int16(static_cast<long double>(settings.full_scale) / settings.level_divisor);
}

long double degrees_to_radians(float angle_deg) {
  return static_cast<long double>(angle_deg) * static_cast<long double>(6.2831852) /
         static_cast<long double>(360.0);
}

std::int16_t convert_and_store(const Settings& settings, const Int16Arith& ints, ConversionMemory& memory,
                               PointTable& points, std::int16_t vertical_angle_deg, std::int16_t azimuth_deg,
                               float third_level_db, std::int16_t n) {
  const std::int16_t elevation_deg = elevation_of(ints, vertical_angle_deg);
  const std::int16_t radius = settings.scale.kind == ScaleKind::Voltage
                                   ? voltage_radius(settings, memory, third_level_db)
                                   : scaled_radius(settings, third_level_db);
  store_untilted(memory, points, n, radius, {elevation_deg, azimuth_deg, settings.azimuth_offset});
  store_radius(points, n, radius);
  tilt_into_view(settings, memory, points, n);
  return radius;
}

}  // namespace kalmur
