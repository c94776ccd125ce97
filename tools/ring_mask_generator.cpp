// Writes the reference rings' dots as a C++ source file, at build time: the
// rings drawn the long way on a blank screen with the 16-bit rules of both
// programs, which must dot the same pixels.
//
// usage: kalmur_ring_mask_generator OUTPUT.cpp
#include <cstdio>
#include <fstream>

#include "render/ring_mask.h"

namespace {

void write_array(std::ofstream& out, const char* name, const std::vector<std::uint32_t>& values) {
  out << "const std::uint32_t " << name << "[] = {\n";
  for (std::size_t i = 0; i < values.size(); ++i) out << values[i] << (i % 12 == 11 ? ",\n" : ", ");
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalmur_ring_mask_generator OUTPUT.cpp\n");
    return 2;
  }
  const kalmur::DrawnRingDots dots = kalmur::ring_dots_by_drawing(kalmur::Int16Arith(kalmur::Overflow::Test));
  const kalmur::DrawnRingDots wrapped = kalmur::ring_dots_by_drawing(kalmur::Int16Arith(kalmur::Overflow::Wrap));
  if (dots.pixels != wrapped.pixels || dots.ring_ends != wrapped.ring_ends) {
    std::fprintf(stderr, "kalmur_ring_mask_generator: the two programs dot different ring pixels\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// The reference rings' dots, written at build time by kalmur_ring_mask_generator.\n"
         "#include \"render/ring_mask.h\"\n\nnamespace kalmur {\n\nnamespace {\n\n";
  write_array(out, "dot_pixels", dots.pixels);
  write_array(out, "ring_ends", dots.ring_ends);
  out << "}  // namespace\n\nRingDots compiled_ring_dots() { return {dot_pixels, ring_ends}; }\n\n"
         "}  // namespace kalmur\n";
  return out ? 0 : 1;
}
