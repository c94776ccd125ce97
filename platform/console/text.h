// Text services: substring and text to number.
#pragma once

#include <string>
#include <string_view>

namespace kalmur {

// Characters from position `start` (1 = first) for `length` characters:
// past the end "", too long the rest. "Illegal function call" when start is
// below 1 or length is negative.
std::string_view substring(std::string_view text, int start, int length);

// Reads a number from the start of the text, ignoring blanks, tabs, CR and
// LF anywhere: optional sign, digits with an optional point, an optional
// exponent (E or D, either case, optional sign); stops at any other
// character; 0 when there are no digits. The result is the double nearest
// to the decimal number read. A number beyond the double range gives an
// infinity of its sign (the store that follows, into an integer or single
// precision, then fails with "Overflow"); one too small for a double gives
// 0. A zero never comes back negative.
double text_to_number(std::string_view text);

}  // namespace kalmur
