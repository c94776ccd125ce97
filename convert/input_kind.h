// What a converter input is, told by its first bytes, never by its name:
// a file called .out may be a deck, and a vendor's file comes with any
// extension.
#pragma once

#include <string>
#include <string_view>

namespace kalmur::convert {

enum class InputKind {
  NecListing,      // the output listing of a NEC-2 engine
  NecDeck,         // the cards a NEC-2 engine reads (CM, CE, GW ...)
  Msi,             // a planning tool's antenna file: header keys and two cuts
  Csv,             // theta,phi,gain_dbi
  Hdf5FarField,    // a far field written by an FDTD engine as HDF5
  Unknown,
};

// How many first bytes `input_kind` looks at, at most.
constexpr std::size_t input_kind_head_bytes = 16384;

InputKind input_kind(std::string_view head);

// "a NEC-2 deck", for messages.
std::string_view input_kind_name(InputKind kind);

// Throws ConversionError when the file cannot be opened or read.
InputKind input_kind_of_file(const std::string& path);

}  // namespace kalmur::convert
