// Each kind is told by what its writers always put first: HDF5's
// signature, the engine's banner, a deck's first card, an antenna file's
// NAME key or cut line, a CSV file's header.
#include "convert/input_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/conversion_error.h"
#include "convert/csv/csv_file.h"
#include "convert/msi/msi_file.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

// Given with its length so the view holds exactly these eight bytes; it is matched against the raw
// head before the head is split into lines.
constexpr std::string_view hdf5_signature{"\x89HDF\r\n\x1a\n", 8};
constexpr std::string_view listing_banner = "NUMERICAL ELECTROMAGNETICS CODE";
// The same number of first lines the listing reader searches for its own banner.
constexpr int listing_banner_lines = 40;
// The cards a deck starts with: comments, or the first of its geometry.
constexpr std::array<std::string_view, 8> first_cards{"CM", "CE", "GW", "GA", "GH", "GF", "SP", "SM"};

bool is_listing(const std::vector<std::string_view>& lines) {
  // Clamped so a short head is searched only as far as it goes: a head of 12 lines is searched
  // through 12, one of 500 lines through 40.
  const std::size_t count = std::min(lines.size(), static_cast<std::size_t>(listing_banner_lines));
  return std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count),
                     [](std::string_view line) { return line.find(listing_banner) != std::string_view::npos; });
}

// The first line that holds anything but blanks.
std::string_view first_filled(const std::vector<std::string_view>& lines, bool skip_comments) {
  for (std::string_view line : lines) {
    // Only the CSV test strips comments; the deck and MSI tests take the line merely trimmed.
    const std::string_view text = skip_comments ? without_comment(line) : trimmed(line);
    if (text.empty()) continue;
    return text;
  }
  return {};
}

bool is_deck(const std::vector<std::string_view>& lines) {
  const std::string_view first = first_filled(lines, false);
  // This also guards the read of first[2] below.
  if (first.size() < 2) return false;
  const std::string card = upper(first.substr(0, 2));
  // The card must stand alone: "GW 1 5" and "gw,1" pass, while "CMOS" fails; the size test comes
  // first, so first[2] is read only when it exists.
  const bool card_alone = first.size() == 2 || first[2] == ' ' || first[2] == '\t' || first[2] == ',';
  return card_alone && std::find(first_cards.begin(), first_cards.end(), card) != first_cards.end();
}

bool is_msi(const std::vector<std::string_view>& lines) {
  // A first key NAME, in any case, is enough; failing that, a cut key line anywhere in the head
  // will do.
  if (upper(first_word(first_filled(lines, false))) == "NAME") return true;
  return std::any_of(lines.begin(), lines.end(), is_cut_line);
}

bool is_csv(const std::vector<std::string_view>& lines) { return is_csv_header(first_filled(lines, true)); }

}  // namespace

InputKind input_kind(std::string_view head) {
  // The first test to match wins; the MSI test, which accepts a cut line anywhere in the head,
  // goes last.
  if (head.starts_with(hdf5_signature)) return InputKind::Hdf5FarField;
  const std::vector<std::string_view> lines = lines_of(head);
  if (is_listing(lines)) return InputKind::NecListing;
  if (is_deck(lines)) return InputKind::NecDeck;
  if (is_csv(lines)) return InputKind::Csv;
  if (is_msi(lines)) return InputKind::Msi;
  return InputKind::Unknown;
}

std::string_view input_kind_name(InputKind kind) {
  switch (kind) {
    case InputKind::NecListing: return "a NEC-2 output listing";
    case InputKind::NecDeck: return "a NEC-2 deck";
    case InputKind::Msi: return "an MSI antenna file";
    case InputKind::Csv: return "a CSV pattern";
    case InputKind::Hdf5FarField: return "an HDF5 far field";
    case InputKind::Unknown: break;
  }
  // Unknown, like any value outside the enumerators, falls through to here.
  return "an unknown file";
}

InputKind input_kind_of_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
  std::string head(input_kind_head_bytes, '\0');
  const std::size_t count = std::fread(head.data(), 1, head.size(), file);
  const bool failed = std::ferror(file);
  // errno is taken before fclose, which may change it.
  const int error = errno;
  std::fclose(file);
  if (failed) throw ConversionError(std::string("cannot read it: ") + std::strerror(error));
  // Cut to the bytes read, so a file shorter than the buffer brings no zero padding into the
  // tests.
  head.resize(count);
  return input_kind(head);
}

}  // namespace kalmur::convert
