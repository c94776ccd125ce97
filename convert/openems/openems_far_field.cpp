// Reading nf2ff's HDF5 file. Every refusal names the dataset or attribute
// at fault, so that a user who hands over another of openEMS's outputs
// (a field dump, a port's voltages) learns what the file holds instead.
#include "convert/openems/openems_far_field.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>

#include "convert/conversion_error.h"
#include "convert/openems/hdf5_library.h"

namespace kalmur::convert {

namespace {

constexpr std::string_view hdf5_signature{"\x89HDF\r\n\x1a\n", 8};
// The free-space wave impedance, mu0 c, in ohms, as openEMS takes it.
constexpr double free_space_impedance_ohm = 4e-7 * std::numbers::pi * 299792458.0;
// As many directions as a listing may hold, a table; and in all, about
// 100 MB of samples.
constexpr std::size_t most_directions = 250000;
constexpr std::size_t most_samples = 2500000;

const Hdf5Library& h5() { return hdf5_library(); }

// An HDF5 identifier closed when it goes out of scope.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// The most specific reason on HDF5's error stack, such as "truncated
// file: eof = ...", read before the next call clears it.
std::string innermost_error() {
  std::string text;
  h5().Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* error, void* out) -> herr_t {
        if (n == 0 && error->desc) *static_cast<std::string*>(out) = error->desc;
        return 0;
      },
      &text);
  return text;
}

bool exists(hid_t file, const std::string& path) {
  // H5Lexists wants every folder above the link to exist.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (h5().Lexists(file, part.c_str(), H5P_DEFAULT) <= 0) return false;
    if (slash == std::string::npos) return true;
  }
}

// The link information's type was renamed in HDF5 1.12.
#if H5_VERSION_GE(1, 12, 0)
using LinkInfo = H5L_info2_t;
#else
using LinkInfo = H5L_info_t;
#endif

std::string top_level_names(hid_t file) {
  std::string names;
  h5().Literate(
      file, H5_INDEX_NAME, H5_ITER_INC, nullptr,
      [](hid_t, const char* name, const LinkInfo*, void* out) -> herr_t {
        std::string& list = *static_cast<std::string*>(out);
        list += (list.empty() ? "/" : ", /") + std::string(name);
        return 0;
      },
      &names);
  return names.empty() ? "nothing" : names;
}

// The value a float32 stands for, as its shortest decimal: 1.4175e9 Hz
// stored as a float reads 1417499904 otherwise.
double shortest_decimal(float value) {
  char text[32];
  // Scientific: in fixed notation a large whole float prints all its digits.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  double decimal = value;
  std::from_chars(text, written.ptr, decimal);
  return decimal;
}

// Angles come as float32 radians, which never give whole degrees back:
// 5 degrees reads 4.9999997. Ten-thousandths are far finer than any mesh.
double degrees_of_radians(double radians) {
  return std::round(radians * 180 / std::numbers::pi * 1e4) / 1e4;
}

std::vector<hsize_t> extent(hid_t object, bool is_attribute) {
  const Handle space(is_attribute ? h5().Aget_space(object) : h5().Dget_space(object), h5().Sclose);
  const int rank = h5().Sget_simple_extent_ndims(space.get());
  std::vector<hsize_t> dims(rank > 0 ? static_cast<std::size_t>(rank) : 0);
  if (rank > 0) h5().Sget_simple_extent_dims(space.get(), dims.data(), nullptr);
  return dims;
}

std::string dims_text(const std::vector<hsize_t>& dims) {
  if (dims.empty()) return "a single value";
  std::string text;
  for (hsize_t dim : dims) text += (text.empty() ? "" : " x ") + std::to_string(dim);
  return text + " values";
}

std::size_t count_of(const std::vector<hsize_t>& dims) {
  std::size_t count = 1;
  for (hsize_t dim : dims) count *= static_cast<std::size_t>(dim);
  return count;
}

// Numbers of a dataset or attribute, read in the precision they are
// stored in: a float32 keeps its shortest decimal. The memory type is the
// stored type's native twin, which HDF5 works out from the file.
std::vector<double> numbers_of(hid_t object, bool is_attribute, const std::string& name) {
  const Handle type(is_attribute ? h5().Aget_type(object) : h5().Dget_type(object), h5().Tclose);
  if (h5().Tget_class(type.get()) != H5T_FLOAT) throw ConversionError(name + " does not hold floating-point numbers");
  const Handle memory_type(h5().Tget_native_type(type.get(), H5T_DIR_ASCEND), h5().Tclose);
  const std::size_t size = h5().Tget_size(memory_type.get());
  if (size != sizeof(float) && size != sizeof(double)) {
    throw ConversionError(name + " holds numbers of " + std::to_string(size) + " bytes, neither float nor double");
  }
  const std::size_t count = count_of(extent(object, is_attribute));
  std::vector<double> values(count);
  std::vector<float> floats(size == sizeof(float) ? count : 0);
  void* buffer = size == sizeof(float) ? static_cast<void*>(floats.data()) : values.data();
  const herr_t status = is_attribute ? h5().Aread(object, memory_type.get(), buffer)
                                     : h5().Dread(object, memory_type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer);
  if (status < 0) throw ConversionError("cannot read " + name + ": " + innermost_error());
  for (std::size_t i = 0; i < floats.size(); ++i) values[i] = shortest_decimal(floats[i]);
  return values;
}

// A file cut short is the common case (a copy or a download stopped half
// way): told in bytes. HDF5 says "truncated file: eof = 125810,
// sblock->base_addr = 0, stored_eof = 251620".
std::string unopened_reason(const std::string& hdf5_reason) {
  long long size = 0, whole = 0;
  if (std::sscanf(hdf5_reason.c_str(), "truncated file: eof = %lld, %*[^,], stored_eof = %lld", &size, &whole) == 2) {
    return "an HDF5 file cut short: " + std::to_string(size) + " of its " + std::to_string(whole) + " bytes";
  }
  return "a damaged HDF5 file, which HDF5 cannot open: " + hdf5_reason;
}

class FarFieldFile {
 public:
  explicit FarFieldFile(const std::string& path) : file_(open(path), h5().Fclose) {}

  void require(const std::string& path, const std::string& what) const {
    if (!exists(file_.get(), path)) {
      throw ConversionError("an HDF5 file without " + what + ": no " + path + " (it holds " +
                            top_level_names(file_.get()) + ")");
    }
  }

  // A dataset of `expected` values; an empty `expected` takes any 1-D one.
  std::vector<double> dataset(const std::string& path, const std::vector<hsize_t>& expected) const {
    require(path, "the far field's data");
    const Handle set(h5().Dopen2(file_.get(), path.c_str(), H5P_DEFAULT), h5().Dclose);
    if (!set.valid()) throw ConversionError(path + " is not a dataset: " + innermost_error());
    const std::vector<hsize_t> dims = extent(set.get(), false);
    const bool fits =
        expected.empty() ? dims.size() == 1 && dims[0] > 0 && dims[0] <= most_directions : dims == expected;
    if (!fits) {
      throw ConversionError(path + " holds " + dims_text(dims) + " where " +
                            (expected.empty() ? std::string("a list of numbers") : dims_text(expected)) +
                            " were expected");
    }
    std::vector<double> values = numbers_of(set.get(), false, path);
    if (!std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); })) {
      throw ConversionError(path + " holds a value that is not a number");
    }
    return values;
  }

  std::vector<double> attribute(const std::string& group_path, const std::string& name) const {
    const Handle group(h5().Gopen2(file_.get(), group_path.c_str(), H5P_DEFAULT), h5().Gclose);
    const std::string full_name = "the attribute " + name + " of " + group_path;
    if (!group.valid() || h5().Aexists(group.get(), name.c_str()) <= 0) {
      throw ConversionError("an HDF5 file without the far field's " + name + ": " + full_name + " is missing");
    }
    const Handle attribute(h5().Aopen(group.get(), name.c_str(), H5P_DEFAULT), h5().Aclose);
    return numbers_of(attribute.get(), true, full_name);
  }

 private:
  static hid_t open(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
    char head[8] = {};
    const std::size_t count = std::fread(head, 1, sizeof head, probe);
    std::fclose(probe);
    if (std::string_view(head, count) != hdf5_signature) throw ConversionError("not an HDF5 file");
    // H5F_ACC_RDONLY, whose macro would call into a library not linked in.
    constexpr unsigned read_only = 0x0000u;
    const hid_t file = h5().Fopen(path.c_str(), read_only, H5P_DEFAULT);
    if (file < 0) throw ConversionError(unopened_reason(innermost_error()));
    return file;
  }

  Handle file_;
};

std::string field_path(const char* component, std::size_t frequency, const char* part) {
  return "/nf2ff/" + std::string(component) + "/FD/f" + std::to_string(frequency) + "_" + part;
}

std::vector<std::complex<double>> component(const FarFieldFile& file, const char* name, std::size_t frequency,
                                            const std::vector<hsize_t>& dims) {
  const std::vector<double> real = file.dataset(field_path(name, frequency, "real"), dims);
  const std::vector<double> imag = file.dataset(field_path(name, frequency, "imag"), dims);
  std::vector<std::complex<double>> values(real.size());
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = {real[i], imag[i]};
  return values;
}

std::string mhz_text(double frequency_hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%g MHz", frequency_hz / 1e6);
  return text;
}

double level_db(double ratio) {
  const double db = 10 * std::log10(ratio);
  return ratio > 0 && db > no_field_db ? db : no_field_db;
}

PatternTable table_at(const FarField& field, const FarFieldAtFrequency& at) {
  if (!(at.radiated_power_w > 0) || !std::isfinite(at.radiated_power_w)) {
    throw ConversionError("the radiated power at " + mhz_text(at.frequency_hz) +
                          " is not a number above 0 W, so the far field gives no directivity");
  }
  // Directivity is 4 pi times the power a unit solid angle takes, r^2 |E|^2 / 2 Z0,
  // over the power radiated in all.
  const double scale = 4 * std::numbers::pi * field.radius_m * field.radius_m /
                       (2 * free_space_impedance_ohm * at.radiated_power_w);
  PatternTable table;
  table.frequency_mhz = at.frequency_hz / 1e6;
  table.gain = GainKind::Directive;
  table.gain_names = {"VERTC", "HORIZ", "TOTAL"};
  char line[160];
  std::snprintf(line, sizeof line, "OPENEMS FAR FIELD AT %g M   RADIATED POWER %.6g W", field.radius_m,
                at.radiated_power_w);
  table.labels.push_back(line);
  const std::size_t theta_count = field.theta_deg.size();
  table.samples.reserve(theta_count * field.phi_deg.size());
  for (std::size_t t = 0; t < theta_count; ++t) {
    for (std::size_t p = 0; p < field.phi_deg.size(); ++p) {
      const double vertical = std::norm(at.e_theta[p * theta_count + t]) * scale;
      const double horizontal = std::norm(at.e_phi[p * theta_count + t]) * scale;
      table.samples.push_back({field.theta_deg[t], field.phi_deg[p], level_db(vertical), level_db(horizontal),
                               level_db(vertical + horizontal)});
    }
  }
  return table;
}

}  // namespace

bool looks_like_openems(std::string_view head) {
  return head.starts_with(hdf5_signature) && head.find(std::string_view("Mesh\0", 5)) != std::string_view::npos &&
         head.find(std::string_view("nf2ff\0", 6)) != std::string_view::npos;
}

FarField read_far_field_file(const std::string& path) {
  const FarFieldFile file(path);
  file.require("/nf2ff", "a far field");
  file.require("/Mesh", "the far field's directions");
  FarField field;
  for (double radians : file.dataset("/Mesh/theta", {})) field.theta_deg.push_back(degrees_of_radians(radians));
  for (double radians : file.dataset("/Mesh/phi", {})) field.phi_deg.push_back(degrees_of_radians(radians));
  field.radius_m = file.dataset("/Mesh/r", {}).front();
  if (!(field.radius_m > 0)) throw ConversionError("the far field's radius /Mesh/r is not above 0 m");
  const std::vector<double> frequencies = file.attribute("/nf2ff", "Frequency");
  const std::vector<double> powers = file.attribute("/nf2ff", "Prad");
  const std::vector<double> peaks = file.attribute("/nf2ff", "Dmax");
  if (!std::all_of(frequencies.begin(), frequencies.end(), [](double f) { return std::isfinite(f) && f >= 0; })) {
    throw ConversionError("the far field's frequencies (the attribute Frequency of /nf2ff) are not all numbers of Hz");
  }
  if (frequencies.empty() || powers.size() != frequencies.size() || peaks.size() != frequencies.size()) {
    throw ConversionError("the far field's attributes disagree: " + std::to_string(frequencies.size()) +
                          " frequencies, " + std::to_string(powers.size()) + " radiated powers and " +
                          std::to_string(peaks.size()) + " peak directivities");
  }
  const std::size_t directions = field.theta_deg.size() * field.phi_deg.size();
  if (directions > most_directions || directions * frequencies.size() > most_samples) {
    throw ConversionError("too many directions: " + std::to_string(field.theta_deg.size()) + " THETA x " +
                          std::to_string(field.phi_deg.size()) + " PHI at " + std::to_string(frequencies.size()) +
                          " frequencies (at most " + std::to_string(most_directions) + " directions a frequency, " +
                          std::to_string(most_samples) + " in all)");
  }
  const std::vector<hsize_t> dims{field.phi_deg.size(), field.theta_deg.size()};
  for (std::size_t n = 0; n < frequencies.size(); ++n) {
    field.frequencies.push_back({frequencies[n], powers[n], peaks[n], component(file, "E_theta", n, dims),
                                 component(file, "E_phi", n, dims)});
  }
  return field;
}

std::vector<PatternTable> directivity_tables(const FarField& field) {
  std::vector<PatternTable> tables;
  for (const FarFieldAtFrequency& at : field.frequencies) tables.push_back(table_at(field, at));
  return tables;
}

std::vector<PatternTable> read_openems_far_field(const std::string& path) {
  return directivity_tables(read_far_field_file(path));
}

}  // namespace kalmur::convert
