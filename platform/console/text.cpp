// Text services: substring and text to number.
#include "platform/console/text.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/system/failure.h"

namespace kalmur {

std::string_view substring(std::string_view text, int start, int length) {
  if (start < 1 || length < 0) fail(ErrorCode::IllegalFunctionCall);
  const auto first = static_cast<std::size_t>(start) - 1;
  if (first >= text.size()) return {};
  return text.substr(first, static_cast<std::size_t>(length));
}

namespace {

bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text's characters one at a time, passing over blanks, tabs and line
// breaks wherever they stand.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { skip_ignored(); }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool at(char wanted) const { return at_ < text_.size() && text_[at_] == wanted; }
  bool at_digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
  void advance() {
    ++at_;
    skip_ignored();
  }
  std::size_t position() const { return at_; }
  // The characters passed over since `start`, ignored ones included.
  std::string_view passed_since(std::size_t start) const { return text_.substr(start, at_ - start); }

 private:
  void skip_ignored() {
    while (at_ < text_.size() && is_ignored(text_[at_])) ++at_;
  }
  std::string_view text_;
  std::size_t at_ = 0;
};

// An exponent beyond this sends any number of a realistic length out of the
// double range; holding it there keeps the sum below from overflowing.
constexpr std::int64_t exponent_limit = 1'000'000'000'000;

// The number read, ready for one correctly rounded conversion.
struct CleanNumber {
  bool negative = false;
  std::string_view mantissa_text; // digits, at most one point, and the blanks among them
  bool has_digits = false;
  bool has_nonzero_digit = false;
  std::int64_t magnitude = 0;     // where the first significant digit stands
  std::int64_t exponent = 0;
  // The digits read as one whole number, while it stays exact in a double,
  // and how many of them stand after the point.
  std::uint64_t whole = 0;
  bool whole_is_exact = true;
  std::int64_t fraction_digits = 0;
};

// A double holds every whole number up to this one exactly.
constexpr std::uint64_t largest_exact_whole = std::uint64_t{1} << 53;

void add_to_whole(CleanNumber& number, char digit, bool after_point) {
  if (number.whole > (largest_exact_whole - 9) / 10) {
    number.whole_is_exact = false;
    return;
  }
  number.whole = number.whole * 10 + static_cast<std::uint64_t>(digit - '0');
  if (after_point) ++number.fraction_digits;
}

void read_sign(Cursor& cursor, bool& negative) {
  if (cursor.at('+') || cursor.at('-')) {
    negative = cursor.at('-');
    cursor.advance();
  }
}

void add_mantissa_digit(CleanNumber& number, char digit, bool after_point) {
  if (number.whole_is_exact) add_to_whole(number, digit, after_point);
  number.has_digits = true;
  if (digit != '0') number.has_nonzero_digit = true;
  if (!after_point && number.has_nonzero_digit) ++number.magnitude;
  if (after_point && !number.has_nonzero_digit) --number.magnitude;
}

void read_mantissa(Cursor& cursor, CleanNumber& number) {
  const std::size_t start = cursor.position();
  bool after_point = false;
  for (;;) {
    if (cursor.at_digit()) {
      add_mantissa_digit(number, cursor.peek(), after_point);
    } else if (cursor.at('.') && !after_point) {
      after_point = true;
    } else {
      break;
    }
    cursor.advance();
  }
  number.mantissa_text = cursor.passed_since(start);
}

bool at_exponent_mark(const Cursor& cursor) {
  return cursor.at('E') || cursor.at('e') || cursor.at('D') || cursor.at('d');
}

// A mark without digits after it ("1E", "1E+") leaves the number as it was.
void read_exponent(Cursor& cursor, CleanNumber& number) {
  if (!at_exponent_mark(cursor)) return;
  cursor.advance();
  bool negative = false;
  read_sign(cursor, negative);
  std::int64_t exponent = 0;
  for (; cursor.at_digit(); cursor.advance()) {
    if (exponent < exponent_limit) exponent = exponent * 10 + (cursor.peek() - '0');
  }
  number.exponent = negative ? -exponent : exponent;
}

// from_chars leaves the value alone when it is out of range, so the side
// is told by where the first significant digit ends up.
double out_of_range_value(const CleanNumber& number) {
  const bool too_large = number.magnitude + number.exponent > 0;
  return too_large ? std::numeric_limits<double>::infinity() : 0.0;
}

// The sample fields are short: most numbers are a whole number of up to 16
// digits times or over a power of ten up to 10^22. Both are exact in a
// double, so the one multiplication or division rounds the decimal value
// once, to nearest, and gives the same double as the full conversion, some
// five times sooner; the reading converts five numbers a sample.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double at each step");
constexpr int largest_exact_power = 22;
constexpr std::array<double, largest_exact_power + 1> powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::optional<double> exact_operands_value(const CleanNumber& number) {
  if (!number.whole_is_exact) return std::nullopt;
  const std::int64_t power = number.exponent - number.fraction_digits;
  if (power < -largest_exact_power || power > largest_exact_power) return std::nullopt;
  const double whole = static_cast<double>(number.whole);
  if (power < 0) return whole / powers_of_ten[static_cast<std::size_t>(-power)];
  return whole * powers_of_ten[static_cast<std::size_t>(power)];
}

// The digits without the blanks among them, and the exponent with its mark
// written as E, read in one correctly rounded conversion.
double convert(const CleanNumber& number) {
  if (!number.has_nonzero_digit) return 0.0;
  if (std::optional<double> value = exact_operands_value(number)) return *value;
  std::string text = "0";
  for (char c : number.mantissa_text) {
    if (!is_ignored(c)) text += c;
  }
  text += 'e';
  text += std::to_string(number.exponent);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) value = out_of_range_value(number);
  return value;
}

// The usual field, read in one pass: blanks, a sign, up to 15 digits with
// at most one point among them, blanks, and nothing else. Its whole number
// and power of ten are exact, so the one division gives what the full
// reading gives. Anything else is left to the full reading.
std::optional<double> plain_number(std::string_view text) {
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end && *at == ' ') ++at;
  while (end > at && end[-1] == ' ') --end;
  if (at == end) return std::nullopt;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  constexpr int most_digits = 15;
  std::uint64_t whole = 0;  // wraps past 19 digits, which are refused below
  int digits = 0;
  const char* point = nullptr;
  for (; at < end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit < 10) {
      whole = whole * 10 + digit;
      ++digits;
    } else if (*at == '.' && point == nullptr) {
      point = at;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > most_digits) return std::nullopt;
  if (whole == 0) return 0.0;
  const auto fraction_digits = static_cast<std::size_t>(point == nullptr ? 0 : end - point - 1);
  const double value = static_cast<double>(whole) / powers_of_ten[fraction_digits];
  return negative ? -value : value;
}

// Every other text: blanks anywhere, exponents, long digit strings. Kept
// out of line, so that the usual field does not pay for its set-up.
[[gnu::noinline]] double any_number(std::string_view text) {
  Cursor cursor(text);
  CleanNumber number;
  read_sign(cursor, number.negative);
  read_mantissa(cursor, number);
  if (!number.has_digits) return 0.0;
  read_exponent(cursor, number);
  const double value = convert(number);
  if (value == 0.0) return 0.0;
  return number.negative ? -value : value;
}

}  // namespace

double text_to_number(std::string_view text) {
  if (std::optional<double> value = plain_number(text)) return *value;
  return any_number(text);
}

}  // namespace kalmur
