// PLACEHOLDER: replaced by the pattern reader.
#include "input/pattern_reader.h"
namespace kalmur {
Sample sample_from_item(std::string_view) { return {}; }
void read_pattern_file(RunState&) {}
void read_patterns_from(RunState&, TextFile&) {}
}  // namespace kalmur
