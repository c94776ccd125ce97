// Reading a command line against a program's options, and the option list
// of the help. The C library's getopt_long reads the arguments: it runs at
// every start, and brings neither streams nor locale start-up with it.
#include "programs/option_table.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kalmur {

namespace {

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

}  // namespace

OptionTable::OptionTable(std::string program, std::string operand_name, std::vector<std::string>& operands)
    : program_(std::move(program)), operand_name_(std::move(operand_name)), operands_(operands) {
  add_entry("-h,--help", "", "show this help and end", Refusal::Value::None, [this](const std::string&) {
    help_ = true;
    return std::optional<Refusal>();
  });
  add_entry("--version", "", "show the version and end", Refusal::Value::None, [this](const std::string&) {
    version_ = true;
    return std::optional<Refusal>();
  });
  for (Entry& entry : entries_) entry.listed = false;
}

OptionTable::~OptionTable() = default;

const std::string& OptionTable::Entry::name() const {
  auto long_name = std::find_if(each_name.begin(), each_name.end(), [](const std::string& n) { return n.starts_with("--"); });
  return long_name != each_name.end() ? *long_name : each_name.front();
}

void OptionTable::add_entry(const std::string& names, const std::string& value_name, const std::string& help,
                            Refusal::Value value, std::function<std::optional<Refusal>(const std::string&)> take) {
  Entry entry;
  entry.names = names;
  entry.value_name = value_name;
  entry.help = help;
  entry.value = value;
  entry.each_name = names_in(names);
  entry.take = std::move(take);
  entries_.push_back(std::move(entry));
}

OptionTable::Entry* OptionTable::find(std::string_view option) {
  for (Entry& entry : entries_) {
    if (std::find(entry.each_name.begin(), entry.each_name.end(), option) != entry.each_name.end()) return &entry;
  }
  return nullptr;
}

const OptionTable::Entry* OptionTable::find(std::string_view option) const {
  return const_cast<OptionTable*>(this)->find(option);
}

void OptionTable::flag(const std::string& names, bool& field, const std::string& help) {
  add_entry(names, "", help, Refusal::Value::None, [&field](const std::string&) {
    field = true;
    return std::optional<Refusal>();
  });
}

void OptionTable::file(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
                       const std::string& help) {
  add_entry(names, value_name, help, Refusal::Value::FileName, [&field](const std::string& value) {
    if (value.empty()) return std::optional<Refusal>(refusal_of(Refusal::Kind::EmptyValue, Refusal::Value::FileName, {}));
    field = value;
    return std::optional<Refusal>();
  });
}

void OptionTable::text(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
                       const std::string& help) {
  add_entry(names, value_name, help, Refusal::Value::Text, [&field](const std::string& value) {
    if (value.empty()) return std::optional<Refusal>(refusal_of(Refusal::Kind::EmptyValue, Refusal::Value::Text, {}));
    field = value;
    return std::optional<Refusal>();
  });
}

void OptionTable::whole_number(const std::string& names, const std::string& value_name, int& field,
                               const std::string& help, Check check) {
  add_entry(names, value_name, help, Refusal::Value::WholeNumber,
            [&field, check = std::move(check)](const std::string& value) -> std::optional<Refusal> {
              int number = 0;
              const char* end = value.data() + value.size();
              const char* start = value.data() + (value.starts_with('+') ? 1 : 0);
              auto [stop, error] = std::from_chars(start, end, number);
              if (value.empty() || stop != end || error != std::errc()) {
                Refusal refusal = refusal_of(Refusal::Kind::NotAWholeNumber, Refusal::Value::WholeNumber, {});
                refusal.value = value;
                return refusal;
              }
              if (std::optional<std::string> wrong = check ? check(number) : std::nullopt) {
                Refusal refusal = refusal_of(Refusal::Kind::BadValue, Refusal::Value::WholeNumber, {});
                refusal.value = value;
                refusal.said = *wrong;
                return refusal;
              }
              field = number;
              return std::nullopt;
            });
}

void OptionTable::value(const std::string& names, const std::string& value_name, const std::string& help, Take take) {
  add_entry(names, value_name, help, Refusal::Value::Other,
            [take = std::move(take)](const std::string& value) -> std::optional<Refusal> {
              std::optional<std::string> wrong = take(value);
              if (!wrong) return std::nullopt;
              Refusal refusal = refusal_of(Refusal::Kind::BadValue, Refusal::Value::Other, {});
              refusal.value = value;
              refusal.said = *wrong;
              return refusal;
            });
}

// getopt_long reads the arguments in order, an operand as it comes, and
// stops at "--"; what it cannot tell is the table's: an abbreviated long
// name (getopt_long takes "--out" for --output) is unknown and takes no
// value, the rest of a short group after an unknown letter is not read,
// and "--output=" (an empty value, where "--output" would take the next
// argument), "--batch=true" (a switch given a value) and a '-' in a group
// of short options ("-b-", which is neither "-b" nor "-b --") are refused
// whatever else the line holds.
OptionTable::Placed OptionTable::place(std::span<const std::string_view> arguments) {
  std::vector<std::string> texts{program_};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // '-': operands in order; ':': a missing value told apart from an unknown option.
  std::string letters = "-:";
  std::vector<option> longs;
  std::vector<Entry*> long_entries;
  longs.reserve(entries_.size() * 2 + 1);
  long_entries.reserve(entries_.size() * 2);
  constexpr int first_long = 256;  // above every letter
  for (Entry& entry : entries_) {
    const int has_arg = entry.value == Refusal::Value::None ? no_argument : required_argument;
    for (const std::string& name : entry.each_name) {
      if (name.size() > 2 && name[1] == '-') {
        longs.push_back({name.c_str() + 2, has_arg, nullptr, first_long + static_cast<int>(longs.size())});
        long_entries.push_back(&entry);
      } else if (name.size() == 2) {
        letters += name.substr(1) + (has_arg == no_argument ? "" : ":");
      }
    }
  }
  longs.push_back({});

  Placed placed;
  auto note_unknown = [&](const std::string& option, std::size_t at) {
    if (!placed.unknown) placed.unknown = unknown_option_in(option, arguments, at);
  };
  const int argc = static_cast<int>(argv.size()) - 1;
  int skipped = 0;  // arguments before the one getopt_long takes for the program's name
  opterr = 0;
  optind = 0;
  for (;;) {
    const int next = std::max(optind, 1);
    const int found = getopt_long(argc - skipped, argv.data() + skipped, letters.c_str(), longs.data(), nullptr);
    if (found == -1) break;
    const std::size_t at = static_cast<std::size_t>(skipped + next - 1);
    const std::string_view argument = arguments[at];
    if (found == 1) {
      placed.operands.emplace_back(argument);
    } else if (argument.starts_with("--")) {
      const std::string typed(argument.substr(0, argument.find('=')));
      const int matched = (found == '?' || found == ':' ? optopt : found) - first_long;
      Entry* entry = matched >= 0 && typed == "--" + std::string(longs[matched].name) ? long_entries[matched] : nullptr;
      if (entry == nullptr) {
        note_unknown(typed == "--" ? std::string(argument) : typed, at);  // "--=3" names no option
        optind = next + 1;  // whatever getopt_long took for its value is read on its own
        continue;
      }
      ++entry->times_given;
      if (found == '?') {
        placed.at_once = refusal_of(Refusal::Kind::UnwantedValue, entry->value, typed, std::string(argument));
        return placed;
      }
      if (found == ':') {
        placed.missing_value = refusal_of(Refusal::Kind::MissingValue, entry->value, typed, std::string(argument));
      } else if (entry->value != Refusal::Value::None) {
        if (*optarg == '\0' && typed.size() < argument.size()) {
          placed.at_once = refusal_of(Refusal::Kind::EmptyValue, entry->value, typed, std::string(argument));
          return placed;
        }
        entry->values.emplace_back(optarg);
      }
    } else {
      const std::string option{'-', static_cast<char>(found == '?' || found == ':' ? optopt : found)};
      if (found == '?') {
        if (option == "--") {
          placed.at_once = unknown_option_in(option, arguments, at);
          return placed;
        }
        note_unknown(option, at);
        if (optind == next) {  // within the group: start again after it
          skipped += next;
          optind = 0;
        }
        continue;
      }
      Entry* entry = find(option);
      ++entry->times_given;
      if (found == ':') {
        placed.missing_value = refusal_of(Refusal::Kind::MissingValue, entry->value, option, std::string(argument));
      } else if (entry->value != Refusal::Value::None) {
        entry->values.emplace_back(optarg);
      }
    }
  }
  placed.operands.insert(placed.operands.end(), arguments.begin() + (skipped + optind - 1), arguments.end());
  return placed;
}

// Each option's values in the order the options were declared, each in
// the order given; the last one counts.
std::optional<Refusal> OptionTable::refused_value() const {
  for (const Entry& entry : entries_) {
    const int switched = entry.value == Refusal::Value::None ? entry.times_given : 0;
    for (int time = 0; time < switched; ++time) entry.take({});
    for (const std::string& value : entry.values) {
      if (std::optional<Refusal> refusal = entry.take(value)) {
        refusal->option = entry.name();
        return refusal;
      }
    }
  }
  return std::nullopt;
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
  for (std::string_view argument : line) {
    shown += ' ';
    shown += for_the_shell(argument);
  }
  return shown;
}

// A refusal wins over --help and --version: first one refused whatever
// else the line holds, then an option left without its value (only the last
// argument can be), then a value its option refuses, then an unknown
// option.
OptionReading OptionTable::read(std::span<const std::string_view> arguments) {
  auto refused = [](Refusal refusal) { return OptionReading{CommandLineAction::Refuse, std::move(refusal)}; };
  Placed placed = place(arguments);
  if (placed.at_once) return refused(*placed.at_once);
  if (placed.missing_value) return refused(*placed.missing_value);
  if (std::optional<Refusal> refusal = refused_value()) return refused(*refusal);
  if (placed.unknown) return refused(*placed.unknown);
  operands_ = std::move(placed.operands);
  if (help_) return {CommandLineAction::ShowHelp, std::nullopt};
  if (version_) return {CommandLineAction::ShowVersion, std::nullopt};
  return {CommandLineAction::Run, std::nullopt};
}

bool OptionTable::given(const std::string& name) const {
  const Entry* entry = find(name);
  return entry != nullptr && entry->times_given > 0;
}

std::string OptionTable::options_text() const {
  std::vector<const Entry*> entries;
  for (const Entry& entry : entries_) {
    if (entry.listed) entries.push_back(&entry);
  }
  for (const Entry& entry : entries_) {
    if (!entry.listed) entries.push_back(&entry);
  }
  // Long names line up under each other when some options have a short one.
  const bool some_short =
      std::any_of(entries.begin(), entries.end(), [](const Entry* e) { return has_short_name(e->names); });
  std::vector<std::string> shown;
  for (const Entry* entry : entries) {
    shown.push_back((some_short && !has_short_name(entry->names) ? "    " : "") +
                    shown_names(entry->names, entry->value_name));
  }
  const std::size_t column =
      2 +
      std::max_element(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); })
          ->size() +
      2;
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) text += wrapped("  " + shown[i], column, entries[i]->help);
  return text + wrapped("  --", column, "end of the options: the next argument is " + operand_name_);
}

std::string version_line(std::string_view program) { return std::string(program) + " " + KALMUR_VERSION; }

}  // namespace kalmur
