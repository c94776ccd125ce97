// The two programs.
#include "programs/program.h"

namespace kalmur {

const Program& kalmur_program() {
  // Each program is built on its first call and the same object is returned after that. The two
  // programs differ only in row offset, overflow rule and largest fitting level.
  static const Program program{kalmur_profile(), {.picture_row_offset = 20, .overflow_rule = Overflow::Test}, 3.5};
  return program;
}

const Program& kalmur1_program() {
  static const Program program{kalmur1_profile(), {.picture_row_offset = 30, .overflow_rule = Overflow::Wrap}, 4.0};
  return program;
}

}  // namespace kalmur
