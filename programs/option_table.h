// The options a program takes, declared one line each beside the field
// each sets, and the reading of a command line against them. All programs
// read their command lines here, so they all take grouped short options
// (-bo PNG), a value in the same argument or the next one (-oPNG, -o PNG,
// --output=PNG, --output PNG), "--" as the end of the options, and
// --help and --version, and list their options in the help alike.
//
// A program declares its options in one function, a line each beside
// nothing but the field the option sets (declare_options in
// programs/command_line.cpp and programs/nec2pat_main.cpp): a new option
// is that line and its field.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalmur {

enum class CommandLineAction { Run, ShowHelp, ShowVersion, Refuse };

// Why a command line could not be read, for its program to tell in its
// own words.
struct Refusal {
  enum class Kind {
    UnknownOption,    // no option of the program
    MissingValue,     // the option ended the command line without its value
    UnwantedValue,    // a switch given a value (--batch=yes)
    EmptyValue,       // a file name that is empty
    NotAWholeNumber,  // `value` is no whole number
    BadValue,         // `said` tells what is wrong, in the option's own words
  };
  // What the option takes.
  enum class Value { None, FileName, WholeNumber, Text, Other };
  Kind kind = Kind::UnknownOption;
  Value takes = Value::None;
  std::string option;    // as typed where it can be told: "-o", "--output", "-."
  std::string argument;  // the whole argument that held the option: "-b.pat"
  std::string value;
  std::string said;
  // An unknown option in an argument that looks like a file name: the
  // command line with that argument after "--", where a file name that
  // starts with '-' belongs ("kalmur -b -- -b.pat").
  std::string as_file;
};

struct OptionReading {
  CommandLineAction action = CommandLineAction::Run;
  std::optional<Refusal> refusal;  // with Refuse
};

// "kalmur 1.0.0": every program has the build's version.
std::string version_line(std::string_view program);

class OptionTable {
 public:
  // Says what is wrong with a value, or nothing.
  using Check = std::function<std::optional<std::string>(int)>;

  // The arguments that are no options go to `operands`, named
  // `operand_name` (FILE) in the help.
  OptionTable(std::string program, std::string operand_name, std::vector<std::string>& operands);
  ~OptionTable();
  OptionTable(const OptionTable&) = delete;
  OptionTable& operator=(const OptionTable&) = delete;

  // `names` lists the option's names, "-b,--batch" or "--dbi"; `help`
  // is one sentence for the option list, wrapped there (a '\n' in it
  // starts a new line); `value_name`
  // stands for the value in the help ("PNG"). Given twice, the last
  // value counts.
  void flag(const std::string& names, bool& field, const std::string& help);
  // A file name is never empty; "-" is a name like any other here, for the
  // program to take as standard input or output.
  void file(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
            const std::string& help);
  // A whole number, as written in decimal with an optional sign; `check`
  // may refuse it in the option's own words.
  // Any text but an empty one.
  void text(const std::string& names, const std::string& value_name, std::optional<std::string>& field,
            const std::string& help);
  void whole_number(const std::string& names, const std::string& value_name, int& field, const std::string& help,
                    Check check = {});

  // Any other value: `take` reads it into the program's field, or says
  // what is wrong with it in the option's own words.
  using Take = std::function<std::optional<std::string>(const std::string&)>;
  void value(const std::string& names, const std::string& value_name, const std::string& help, Take take);

  // Fills the fields. A refusal wins over --help and --version (kalmur
  // --bogus --help is refused); the program's own checks of the whole line,
  // such as how many files it names, are for a run.
  OptionReading read(std::span<const std::string_view> arguments);
  // Whether the option was on the command line.
  bool given(const std::string& name) const;

  // One entry an option, the help beside its names, --help, --version
  // and "--" last.
  std::string options_text() const;

 private:
  // An option as the help lists it and the reading finds it.
  struct Entry {
    std::string names;
    std::string value_name;  // empty for a switch
    std::string help;
    Refusal::Value value;    // None for a switch
    std::vector<std::string> each_name;  // "-o", "--output"
    // Reads one value into the program's field, or says why it cannot.
    std::function<std::optional<Refusal>(const std::string&)> take;
    bool listed = true;      // --help and --version are listed after the rest
    // What the command line gave it, in order.
    int times_given = 0;
    std::vector<std::string> values;
    // As refusals name it: its first long name, else its short one.
    const std::string& name() const;
  };
  // What the reading of the arguments found, before the values are taken.
  struct Placed {
    std::optional<Refusal> at_once;  // refused whatever else the line holds
    std::optional<Refusal> missing_value;
    std::optional<Refusal> unknown;  // the first unknown option
    std::vector<std::string> operands;
  };
  void add_entry(const std::string& names, const std::string& value_name, const std::string& help,
                 Refusal::Value value, std::function<std::optional<Refusal>(const std::string&)> take);
  Entry* find(std::string_view option);
  const Entry* find(std::string_view option) const;
  Placed place(std::span<const std::string_view> arguments);
  std::optional<Refusal> refused_value() const;
  Refusal unknown_option_in(const std::string& option, std::span<const std::string_view> arguments,
                            std::size_t at) const;
  std::string with_file_after_end_of_options(std::span<const std::string_view> arguments, std::size_t file_at) const;

  std::string program_;
  std::string operand_name_;
  std::vector<std::string>& operands_;
  std::vector<Entry> entries_;
  bool help_ = false;
  bool version_ = false;
};

}  // namespace kalmur
