// PLACEHOLDER: replaced by the text services.
#include "platform/text.h"
namespace kalmur {
std::string_view substring(std::string_view, int, int) { return {}; }
double text_to_number(std::string_view) { return 0; }
}  // namespace kalmur
