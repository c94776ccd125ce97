/*
 * Writes a made-up far field to an HDF5 file in nf2ff's layout. The file has a Mesh group with the
 * theta, phi and radius axes, and an nf2ff group with frequency, radiated-power and
 * peak-directivity attributes plus, for each frequency with a field, the real and imaginary parts
 * of E_theta and E_phi. write_far_field samples the made-up field once over the evenly spaced mesh
 * and works out the peak directivity from the largest intensity it finds. It then writes those
 * same field arrays under every frequency that gets a field. write_dataset and write_attribute
 * throw std::runtime_error when the library reports a failure.
 */
#include "tests/support/far_field_writer.h"

#include <hdf5.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kalmur::testing {

namespace {

void write_dataset(hid_t parent, const std::string& name, const std::vector<hsize_t>& dims, hid_t file_type,
                   hid_t memory_type, const void* values) {
  const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t set = H5Dcreate2(parent, name.c_str(), file_type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (set < 0 || H5Dwrite(set, memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) {
    throw std::runtime_error("cannot write the dataset " + name);
  }
  H5Dclose(set);
  H5Sclose(space);
}

void write_attribute(hid_t parent, const char* name, hid_t file_type, hid_t memory_type,
                     const std::vector<double>& values) {
  const hsize_t count = values.size();
  const hid_t space = H5Screate_simple(1, &count, nullptr);
  const hid_t attribute = H5Acreate2(parent, name, file_type, space, H5P_DEFAULT, H5P_DEFAULT);
  // Attribute values arrive as doubles; a float copy is made so the buffer matches a native-float
  // memory type, and the doubles are used otherwise.
  std::vector<float> floats(values.begin(), values.end());
  const void* data = memory_type == H5T_NATIVE_FLOAT ? static_cast<const void*>(floats.data()) : values.data();
  if (attribute < 0 || H5Awrite(attribute, memory_type, data) < 0) throw std::runtime_error("cannot write " + std::string(name));
  H5Aclose(attribute);
  H5Sclose(space);
}

hid_t make_group(hid_t parent, const char* name) {
  return H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
}

// Spreads count angles from 0 to last_rad inclusive, so count must be at least 2; a count of 3
// over pi gives 0, pi/2 and pi.
std::vector<float> evenly(int count, double last_rad) {
  std::vector<float> angles(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) angles[static_cast<std::size_t>(i)] = static_cast<float>(last_rad * i / (count - 1));
  return angles;
}

}  // namespace

// As nf2ff lays it out: the mesh and the frequencies in float32, the
// field, the powers and the peak directivity in float64.
void write_far_field(const std::string& path, const MadeUpFarField& made_up) {
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  if (file < 0) throw std::runtime_error("cannot create " + path);
  const std::vector<float> theta = evenly(made_up.theta_count, std::numbers::pi);
  const std::vector<float> phi = evenly(made_up.phi_count, 2 * std::numbers::pi);
  const float radius = static_cast<float>(made_up.radius_m);
  const hid_t mesh = make_group(file, "Mesh");
  write_dataset(mesh, "theta", {theta.size()}, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, theta.data());
  write_dataset(mesh, "phi", {phi.size()}, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, phi.data());
  write_dataset(mesh, "r", {1}, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, &radius);
  H5Gclose(mesh);

  const hid_t far = make_group(file, "nf2ff");
  const std::size_t frequencies = made_up.frequencies_hz.size();
  const std::vector<hsize_t> dims = made_up.theta_major ? std::vector<hsize_t>{theta.size(), phi.size()}
                                                        : std::vector<hsize_t>{phi.size(), theta.size()};
  double largest_intensity = 0;
  std::vector<double> parts[4];
  for (auto& part : parts) part.resize(theta.size() * phi.size());
  for (std::size_t p = 0; p < phi.size(); ++p) {
    for (std::size_t t = 0; t < theta.size(); ++t) {
      const auto [e_theta, e_phi] = made_up.field(theta[t], phi[p]);
      // The flat index matches dims: theta-major runs phi fastest. With 3 thetas and 4 phis, t = 1
      // and p = 2 land at 1 x 4 + 2 = 6 theta-major and at 2 x 3 + 1 = 7 otherwise.
      const std::size_t at = made_up.theta_major ? t * phi.size() + p : p * theta.size() + t;
      parts[0][at] = e_theta.real();
      parts[1][at] = e_theta.imag();
      parts[2][at] = e_phi.real();
      parts[3][at] = e_phi.imag();
      // The largest |E_theta|^2 + |E_phi|^2 over the mesh feeds the peak directivity.
      largest_intensity = std::max(largest_intensity, std::norm(e_theta) + std::norm(e_phi));
    }
  }
  // mu0 times c, the free-space wave impedance, about 376.7 ohms.
  const double impedance_ohm = 4e-7 * std::numbers::pi * 299792458.0;
  // Peak intensity over the mean: 4 pi r^2 |E|^2 / (2 Z0 Prad).
  const double peak = 4 * std::numbers::pi * made_up.radius_m * made_up.radius_m * largest_intensity /
                      (2 * impedance_ohm * made_up.radiated_power_w);
  write_attribute(far, "Frequency", H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, made_up.frequencies_hz);
  // One Prad and one Dmax per frequency, all the same value.
  write_attribute(far, "Prad", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, std::vector<double>(frequencies, made_up.radiated_power_w));
  write_attribute(far, "Dmax", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, std::vector<double>(frequencies, peak));
  // A negative count writes the field under every frequency; otherwise only the first that many
  // frequencies get datasets, with the same arrays under each.
  const std::size_t with_field =
      made_up.frequencies_with_field < 0 ? frequencies : static_cast<std::size_t>(made_up.frequencies_with_field);
  const char* components[2] = {"E_theta", "E_phi"};
  for (int c = 0; c < 2; ++c) {
    const hid_t component = make_group(far, components[c]);
    const hid_t domain = make_group(component, "FD");
    for (std::size_t n = 0; n < with_field; ++n) {
      const std::string name = std::string("f").append(std::to_string(n));
      // parts[2c] and parts[2c+1] hold component c's real and imaginary parts, written as f0_real,
      // f0_imag, f1_real and so on.
      write_dataset(domain, name + "_real", dims, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, parts[2 * c].data());
      write_dataset(domain, name + "_imag", dims, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, parts[2 * c + 1].data());
    }
    H5Gclose(domain);
    H5Gclose(component);
  }
  H5Gclose(far);
  H5Fclose(file);
}

}  // namespace kalmur::testing
