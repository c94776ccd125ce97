// A NEC-2 deck run through the engine (Debian's nec2c, or the program
// the NEC2C environment variable names) to get its output listing.
#pragma once

#include <string>

#include "convert/nec/listing.h"

namespace kalmur::convert {

// The engine's name: $NEC2C when set and not empty, else "nec2c".
std::string nec_engine();

// Runs the engine on the deck in a private temporary folder (removed
// after) and parses the listing it writes. Throws ConversionError naming
// what went wrong and what the engine said: the engine missing or
// failing, or its listing holding no pattern table.
Listing run_nec_deck(const std::string& deck_path);

}  // namespace kalmur::convert
