// Text services: substring and text to number.
#pragma once

#include <string>
#include <string_view>

namespace kalmur {

// Characters from position `start` (1 = first) for `length` characters:
// past the end "", too long the rest.
std::string_view substring(std::string_view text, int start, int length);

// Reads a number from the start of the text, ignoring blanks, tabs, CR and
// LF anywhere: optional sign, digits with an optional point, an optional
// exponent (E or D, optional sign); stops at any other character; 0 when
// there are no digits.
double text_to_number(std::string_view text);

}  // namespace kalmur
