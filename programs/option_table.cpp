// Reading a command line with CLI11 against a program's options, and the
// option list of the help. CLI11 stays in this file: the programs see their
// fields and, when the line is refused, why.
#include "programs/option_table.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace kalmur {

namespace {

// A value refused by its option, thrown out of CLI11's reading.
struct RefusedValue {
  Refusal refusal;
};

// The help is wrapped to fit a terminal of 80 columns.
constexpr std::size_t help_width = 80;

std::vector<std::string> names_in(const std::string& names) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t comma = std::min(names.find(',', start), names.size());
    list.push_back(names.substr(start, comma - start));
    start = comma + 1;
  }
  return list;
}

bool has_short_name(const std::string& names) {
  std::vector<std::string> list = names_in(names);
  return std::any_of(list.begin(), list.end(), [](const std::string& name) { return !name.starts_with("--"); });
}

// How the names stand in the option list: "-o, --output PNG".
std::string shown_names(const std::string& names, const std::string& value_name) {
  std::string shown;
  for (const std::string& name : names_in(names)) shown += (shown.empty() ? "" : ", ") + name;
  return value_name.empty() ? shown : shown + " " + value_name;
}

// `text` in lines that start at `column`, the first after `first`; a
// '\n' in `text` starts a new line.
std::string wrapped(std::string first, std::size_t column, std::string_view text) {
  std::string lines;
  std::string line = std::move(first);
  line.resize(column, ' ');
  bool line_has_words = false;
  auto new_line = [&] {
    lines += line + "\n";
    line = std::string(column, ' ');
    line_has_words = false;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (!word.empty()) {
      if (line_has_words && line.size() + 1 + word.size() >= help_width) new_line();
      line += (line_has_words ? " " : "") + std::string(word);
      line_has_words = true;
    }
    if (end < text.size() && text[end] == '\n') new_line();
    at = end + 1;
  }
  return lines + line + "\n";
}

// How an argument is written on a shell's command line.
std::string for_the_shell(std::string_view argument) {
  auto plain = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-_./=:,+@%").find(c) != std::string_view::npos;
  };
  if (!argument.empty() && std::all_of(argument.begin(), argument.end(), plain)) return std::string(argument);
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Refusal refusal_of(Refusal::Kind kind, Refusal::Value takes, std::string option, std::string argument = {}) {
  Refusal refusal;
  refusal.kind = kind;
  refusal.takes = takes;
  refusal.option = std::move(option);
  refusal.argument = std::move(argument);
  return refusal;
}

// The option that ends `argument`, as typed: "--output" or the last letter
// of a group of short options ("-bo" ends with "-o").
std::string option_ending(std::string_view argument) {
  if (argument.starts_with("--")) return std::string(argument.substr(0, argument.find('=')));
  return argument.empty() ? std::string() : "-" + std::string(1, argument.back());
}

}  // namespace

OptionTable::OptionTable(std::string program, std::string operand_name, std::vector<std::string>& operands)
    : program_(std::move(program)),
      operand_name_(std::move(operand_name)),
      operands_(operands),
      app_(std::make_unique<CLI::App>()) {
  // The help and the refusals are the program's own. What CLI11 cannot
  // place it keeps in order for read() to sort out: the operands, the end
  // of the options, unknown options. (Its own operand lists would read
  // "[a,b]" as two.)
  app_->set_help_flag();
  app_->allow_extras();
  app_->add_flag_callback("-h,--help", [this] { help_ = true; });
  app_->add_flag_callback("--version", [this] { version_ = true; });
}

OptionTable::~OptionTable() = default;

void OptionTable::add_entry(const std::string& names, const std::string& value_name, const std::string& help,
                            Refusal::Value value) {
  entries_.push_back({names, value_name, help, value});
}

Refusal::Value OptionTable::value_of(const std::string& option) const {
  for (const Entry& entry : entries_) {
    std::vector<std::string> names = names_in(entry.names);
    if (std::find(names.begin(), names.end(), option) != names.end()) return entry.value;
  }
  return Refusal::Value::None;
}

void OptionTable::flag(const std::string& names, bool& field, const std::string& help) {
  app_->add_flag_callback(names, [&field] { field = true; });
  add_entry(names, "", help, Refusal::Value::None);
}

void OptionTable::file(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
                       const std::string& help) {
  CLI::Option* option = app_->add_option(names);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->each([&field, option](const std::string& value) {
    if (value.empty()) {
      throw RefusedValue{refusal_of(Refusal::Kind::EmptyValue, Refusal::Value::FileName, option->get_name())};
    }
    field = value;
  });
  add_entry(names, value_name, help, Refusal::Value::FileName);
}

void OptionTable::text(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
                       const std::string& help) {
  CLI::Option* option = app_->add_option(names);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->each([&field, option](const std::string& value) {
    if (value.empty()) {
      throw RefusedValue{refusal_of(Refusal::Kind::EmptyValue, Refusal::Value::Text, option->get_name())};
    }
    field = value;
  });
  add_entry(names, value_name, help, Refusal::Value::Text);
}

void OptionTable::whole_number(const std::string& names, const std::string& value_name, int& field,
                               const std::string& help, Check check) {
  CLI::Option* option = app_->add_option(names);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->each([&field, option, check = std::move(check)](const std::string& value) {
        int number = 0;
        const char* end = value.data() + value.size();
        const char* start = value.data() + (value.starts_with('+') ? 1 : 0);
        auto [stop, error] = std::from_chars(start, end, number);
        if (value.empty() || stop != end || error != std::errc()) {
          Refusal refusal = refusal_of(Refusal::Kind::NotAWholeNumber, Refusal::Value::WholeNumber, option->get_name());
          refusal.value = value;
          throw RefusedValue{refusal};
        }
        if (std::optional<std::string> wrong = check ? check(number) : std::nullopt) {
          Refusal refusal = refusal_of(Refusal::Kind::BadValue, Refusal::Value::WholeNumber, option->get_name());
          refusal.value = value;
          refusal.said = *wrong;
          throw RefusedValue{refusal};
        }
        field = number;
      });
  add_entry(names, value_name, help, Refusal::Value::WholeNumber);
}

void OptionTable::value(const std::string& names, const std::string& value_name, const std::string& help, Take take) {
  CLI::Option* option = app_->add_option(names);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->each([option, take = std::move(take)](const std::string& value) {
        if (std::optional<std::string> wrong = take(value)) {
          Refusal refusal = refusal_of(Refusal::Kind::BadValue, Refusal::Value::Other, option->get_name());
          refusal.value = value;
          refusal.said = *wrong;
          throw RefusedValue{refusal};
        }
      });
  add_entry(names, value_name, help, Refusal::Value::Other);
}

// What CLI11 would read otherwise: it takes "--output=" for "--output"
// and the next argument for its value, "--batch=true" for "--batch", and
// a '-' in a group of short options for the start of another ("-b-" for
// "-b --"). An option's value is left as it is.
std::optional<Refusal> OptionTable::refused_before_reading(std::span<const std::string_view> arguments) const {
  for (std::size_t at = 0; at < arguments.size() && arguments[at] != "--"; ++at) {
    const std::string_view argument = arguments[at];
    if (awaits_value(argument)) {
      ++at;
      continue;
    }
    if (!argument.starts_with("--")) {
      if (dash_among_switches(argument)) return unknown_option_in("--", arguments, at);
      continue;
    }
    std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string option(argument.substr(0, equals));
    const CLI::Option* known = app_->get_option_no_throw(option);
    if (known == nullptr) continue;
    const Refusal::Value takes = value_of(option);
    if (known->get_items_expected_max() == 0) {
      return refusal_of(Refusal::Kind::UnwantedValue, takes, option, std::string(argument));
    }
    if (equals + 1 == argument.size()) {
      return refusal_of(Refusal::Kind::EmptyValue, takes, option, std::string(argument));
    }
  }
  return std::nullopt;
}

// Whether `argument` ends with an option whose value is the next argument
// ("-o", "-bo", "--output").
bool OptionTable::awaits_value(std::string_view argument) const {
  if (argument.starts_with("--")) {
    const CLI::Option* known = app_->get_option_no_throw(std::string(argument));
    return known != nullptr && known->get_items_expected_max() > 0;
  }
  for (std::size_t at = 1; at < argument.size() && argument.starts_with('-'); ++at) {
    const CLI::Option* known = app_->get_option_no_throw("-" + std::string(1, argument[at]));
    if (known == nullptr) return false;
    if (known->get_items_expected_max() > 0) return at + 1 == argument.size();
  }
  return false;
}

// Whether a '-' stands among the switches of a group of short options,
// before any option that would take the rest of the group for its value.
bool OptionTable::dash_among_switches(std::string_view argument) const {
  if (!argument.starts_with('-')) return false;
  for (std::size_t at = 1; at < argument.size(); ++at) {
    if (argument[at] == '-') return true;
    const CLI::Option* known = app_->get_option_no_throw("-" + std::string(1, argument[at]));
    if (known == nullptr || known->get_items_expected_max() > 0) return false;
  }
  return false;
}

// `remaining` is what CLI11 could not place: a whole argument ("--bogus",
// "-x"), or the rest of a group of short options after the ones it knew
// ("-b.pat" leaves "-.pat").
Refusal OptionTable::unknown_option(const std::string& remaining, std::span<const std::string_view> arguments) const {
  const bool long_option = remaining.starts_with("--");
  std::string option = long_option ? remaining.substr(0, remaining.find('=')) : remaining.substr(0, 2);
  if (option == "--") option = remaining;  // "--=3" names no option
  auto holds_it = [&](std::string_view argument) {
    return argument == remaining ||
           (!long_option && argument.starts_with('-') && argument.ends_with(std::string_view(remaining).substr(1)));
  };
  auto end_of_options = std::find(arguments.begin(), arguments.end(), "--");
  auto holder = std::find_if(arguments.begin(), end_of_options, holds_it);
  if (holder == end_of_options)
    return refusal_of(Refusal::Kind::UnknownOption, Refusal::Value::None, option, remaining);
  return unknown_option_in(option, arguments, holder - arguments.begin());
}

Refusal OptionTable::unknown_option_in(const std::string& option, std::span<const std::string_view> arguments,
                                       std::size_t at) const {
  Refusal refusal = refusal_of(Refusal::Kind::UnknownOption, Refusal::Value::None, option, std::string(arguments[at]));
  if (refusal.argument.find_first_of("./") != std::string::npos) {
    refusal.as_file = with_file_after_end_of_options(arguments, at);
  }
  return refusal;
}

std::string OptionTable::with_file_after_end_of_options(std::span<const std::string_view> arguments,
                                                        std::size_t file_at) const {
  std::vector<std::string_view> line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != file_at) line.push_back(arguments[i]);
  }
  auto end_of_options = std::find(line.begin(), line.end(), "--");
  if (end_of_options == line.end()) end_of_options = line.insert(line.end(), "--");
  line.insert(end_of_options + 1, arguments[file_at]);
  std::string shown = program_;
  for (std::string_view argument : line) shown += " " + for_the_shell(argument);
  return shown;
}

OptionReading OptionTable::read(std::span<const std::string_view> arguments) {
  auto refused = [](Refusal refusal) { return OptionReading{CommandLineAction::Refuse, std::move(refusal)}; };
  if (std::optional<Refusal> refusal = refused_before_reading(arguments)) return refused(*refusal);
  // CLI11 takes the arguments from the back of the list.
  std::vector<std::string> backwards(arguments.rbegin(), arguments.rend());
  try {
    app_->parse(backwards);
  } catch (const RefusedValue& refusal) {
    return refused(refusal.refusal);
  } catch (const CLI::ArgumentMismatch&) {
    // A value is taken whatever it looks like ("-o -b" saves to "-b"), so
    // only the last argument can lack its value.
    const std::string option = option_ending(arguments.back());
    return refused(refusal_of(Refusal::Kind::MissingValue, value_of(option), option, std::string(arguments.back())));
  }
  // Before the end of the options, an argument that starts with '-' is an
  // option, "-" alone excepted. (CLI11 lets "-5.pat" through as an operand,
  // as it would a negative number: the rule would then differ by the
  // argument's second letter.)
  const std::vector<std::string> remaining = app_->remaining();
  auto end_of_options = std::find(remaining.begin(), remaining.end(), "--");
  for (auto unplaced = remaining.begin(); unplaced != end_of_options; ++unplaced) {
    if (unplaced->size() > 1 && unplaced->starts_with('-')) return refused(unknown_option(*unplaced, arguments));
  }
  operands_.assign(remaining.begin(), end_of_options);
  if (end_of_options != remaining.end()) operands_.insert(operands_.end(), end_of_options + 1, remaining.end());
  if (help_) return {CommandLineAction::ShowHelp, std::nullopt};
  if (version_) return {CommandLineAction::ShowVersion, std::nullopt};
  return {CommandLineAction::Run, std::nullopt};
}

bool OptionTable::given(const std::string& name) const { return app_->count(name) > 0; }

std::string OptionTable::options_text() const {
  std::vector<Entry> entries = entries_;
  entries.push_back({"-h,--help", "", "show this help and end", Refusal::Value::None});
  entries.push_back({"--version", "", "show the version and end", Refusal::Value::None});
  // Long names line up under each other when some options have a short one.
  const bool some_short =
      std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return has_short_name(e.names); });
  std::vector<std::string> shown;
  for (const Entry& entry : entries) {
    shown.push_back((some_short && !has_short_name(entry.names) ? "    " : "") +
                    shown_names(entry.names, entry.value_name));
  }
  const std::size_t column =
      2 +
      std::max_element(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); })
          ->size() +
      2;
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) text += wrapped("  " + shown[i], column, entries[i].help);
  return text + wrapped("  --", column, "end of the options: the next argument is " + operand_name_);
}

std::string version_line(std::string_view program) { return std::string(program) + " " + KALMUR_VERSION; }

}  // namespace kalmur
