// The one way a conversion fails: the message for the user and, when the
// fault sits on one line of the listing, that line's number.
#pragma once

#include <stdexcept>
#include <string>

namespace kalmur::convert {

class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message, int line_number = 0)
      : std::runtime_error(message), line_number_(line_number) {}
  // 1 for the listing's first line; 0 when no one line is to blame.
  int line_number() const { return line_number_; }

 private:
  int line_number_;
};

}  // namespace kalmur::convert
