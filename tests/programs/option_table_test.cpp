// The option table: what a command line sets, what it is refused for and
// how the refusal points at the argument, and the option list of the help.
#include "programs/option_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalmur {
namespace {

// A program with each kind of option, both kinds of names, and a check.
struct Fields {
  // The table writes into these fields as it reads. Arguments that are not options go to `files`.
  std::vector<std::string> files;
  std::optional<std::string> output;
  bool batch = false;
  bool dbi = false;
  int turn_deg = 0;
};

// Every test declares the same options. -o/--output takes a file name, -b/--batch is a flag with
// both names, --dbi is a flag with only a long name, and --turn takes a whole number that must
// pass a check.
void declare(OptionTable& table, Fields& fields) {
  table.file("-o,--output", "PNG", fields.output, "save the screen to PNG");
  table.flag("-b,--batch", fields.batch, "no key waits");
  table.flag("--dbi", fields.dbi, "keep the gains in dBi");
  // The check accepts a value by returning nullopt and refuses it by returning a message. So -90,
  // 20 and 30 pass, 15 is refused as BadValue, and its message becomes the refusal's `said`.
  table.whole_number("--turn", "DEG", fields.turn_deg, "rotate the pattern DEG degrees", [](int deg) {
    return deg % 10 != 0 ? std::optional<std::string>("--turn takes a multiple of 10 degrees") : std::nullopt;
  });
}

// Each argument is quoted so that the trace shows empty arguments and spaces. For example, {"-o",
// ""} shows as " '-o' ''".
std::string shown(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view argument : arguments) text += " '" + std::string(argument) + "'";
  return text;
}

TEST(OptionTable, WhatTheArgumentsSet) {
  using Files = std::vector<std::string>;
  struct Case {
    std::vector<std::string_view> arguments;
    CommandLineAction action;
    Files files;
    std::optional<std::string> output;
    bool batch;
    int turn_deg;
  };
  using enum CommandLineAction;
  // These cases pin down the rules. In a letter group, "-bo" sets batch, and the rest of the
  // group, or else the next argument, is the value of -o, even if that value starts with "-". "="
  // splits only at the first one. A later option overrides an earlier one. Only the first "--"
  // ends the options. Help and version still collect files.
  const Case cases[] = {
      {{"-bo", "x.png", "a"}, Run, {"a"}, "x.png", true, 0},
      {{"-box.png"}, Run, {}, "x.png", true, 0},
      {{"-bo-x.png"}, Run, {}, "-x.png", true, 0},
      {{"--output=x=y.png"}, Run, {}, "x=y.png", false, 0},
      {{"-o", "-"}, Run, {}, "-", false, 0},  // "-" is a value and a file name: standard output and input
      {{"-"}, Run, {"-"}, std::nullopt, false, 0},
      {{"-o", "-b"}, Run, {}, "-b", false, 0},
      {{"-o", "-b-"}, Run, {}, "-b-", false, 0},
      {{"-bo", "--batch=yes"}, Run, {}, "--batch=yes", true, 0},
      {{"--output", "--output="}, Run, {}, "--output=", false, 0},
      {{"-o", "a", "-o", "b"}, Run, {}, "b", false, 0},
      {{"a", "-b", "-b", "b"}, Run, {"a", "b"}, std::nullopt, true, 0},
      {{"--", "-b", "--", "-x"}, Run, {"-b", "--", "-x"}, std::nullopt, false, 0},
      {{"x", "--", "-5.pat"}, Run, {"x", "-5.pat"}, std::nullopt, false, 0},
      {{"[a,b]"}, Run, {"[a,b]"}, std::nullopt, false, 0},
      {{"--turn", "-90"}, Run, {}, std::nullopt, false, -90},
      {{"--turn=+20", "--turn", "30"}, Run, {}, std::nullopt, false, 30},
      {{"a", "--help", "b"}, ShowHelp, {"a", "b"}, std::nullopt, false, 0},
      {{"-bh"}, ShowHelp, {}, std::nullopt, true, 0},
      {{"--version"}, ShowVersion, {}, std::nullopt, false, 0},
  };
  // A fresh Fields and table are built for each case, so nothing read in one case carries into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE("arguments:" + shown(c.arguments));
    Fields fields;
    // "FILE" is the name used for file arguments; the help's "--" line repeats it.
    OptionTable table("prog", "FILE", fields.files);
    declare(table, fields);
    const OptionReading reading = table.read(c.arguments);
    // Google Test evaluates the streamed message only when the assertion fails, that is, only when
    // a refusal exists, so dereferencing it there is sound.
    ASSERT_FALSE(reading.refusal.has_value()) << reading.refusal->option;
    EXPECT_EQ(reading.action, c.action);
    EXPECT_EQ(fields.files, c.files);
    EXPECT_EQ(fields.output, c.output);
    EXPECT_EQ(fields.batch, c.batch);
    EXPECT_EQ(fields.turn_deg, c.turn_deg);
  }
}

TEST(OptionTable, WhatIsRefusedAndWhere) {
  using Kind = Refusal::Kind;
  using Value = Refusal::Value;
  // `option` is the option as the refusal names it. `argument` is the command-line argument that
  // held it, and it is empty for a value check. `as_file` is the command line written again to
  // take the argument as a file, or empty.
  struct Case {
    std::vector<std::string_view> arguments;
    Kind kind;
    Value takes;
    std::string option, argument, as_file;
  };
  // The offending letter is named on its own: "-b.pat" refuses "-.", and "-b-" refuses "--" rather
  // than being read as "-b" and "--". When as_file is given, the other arguments are kept, an
  // earlier "--" is dropped, "--" goes just before the offending argument, and a value with a
  // space is quoted. A refusal wins over --help that comes later.
  const Case cases[] = {
      {{"-x"}, Kind::UnknownOption, Value::None, "-x", "-x", ""},
      {{"-bx"}, Kind::UnknownOption, Value::None, "-x", "-bx", ""},
      {{"-b.pat"}, Kind::UnknownOption, Value::None, "-.", "-b.pat", "prog -- -b.pat"},
      {{"-b.pat", "-o", "my picture.png"},
       Kind::UnknownOption,
       Value::None,
       "-.",
       "-b.pat",
       "prog -o 'my picture.png' -- -b.pat"},
      {{"a", "-5.pat", "--", "b"}, Kind::UnknownOption, Value::None, "-5", "-5.pat", "prog a -- -5.pat b"},
      {{"--bogus=3", "--help"}, Kind::UnknownOption, Value::None, "--bogus", "--bogus=3", ""},
      {{"--=3"}, Kind::UnknownOption, Value::None, "--=3", "--=3", ""},
      // The argument that holds the unknown option is named, not an
      // earlier one that ends the same way.
      {{"--output=x", "-bx"}, Kind::UnknownOption, Value::None, "-x", "-bx", ""},
      {{"-o", "-a.pat", "-b.pat"}, Kind::UnknownOption, Value::None, "-.", "-b.pat", "prog -o -a.pat -- -b.pat"},
      // A long name is written in full: a shortened one is unknown and
      // takes no value, and the rest of a group after an unknown letter is
      // not read, so "--turn 15" is still read and refused.
      {{"--bat=yes"}, Kind::UnknownOption, Value::None, "--bat", "--bat=yes", ""},
      {{"--out", "--turn", "15"}, Kind::BadValue, Value::WholeNumber, "--turn", "", ""},
      {{"-xo", "--turn", "15"}, Kind::BadValue, Value::WholeNumber, "--turn", "", ""},
      {{"--out", "-b-"}, Kind::UnknownOption, Value::None, "--", "-b-", ""},
      {{"-b-", "a"}, Kind::UnknownOption, Value::None, "--", "-b-", ""},  // not "-b --"
      {{"-b-x.pat"}, Kind::UnknownOption, Value::None, "--", "-b-x.pat", "prog -- -b-x.pat"},
      {{"-o"}, Kind::MissingValue, Value::FileName, "-o", "-o", ""},
      {{"a", "-bo"}, Kind::MissingValue, Value::FileName, "-o", "-bo", ""},
      {{"--output"}, Kind::MissingValue, Value::FileName, "--output", "--output", ""},
      {{"--turn"}, Kind::MissingValue, Value::WholeNumber, "--turn", "--turn", ""},
      {{"--output=", "a"}, Kind::EmptyValue, Value::FileName, "--output", "--output=", ""},
      {{"-o", ""}, Kind::EmptyValue, Value::FileName, "--output", "", ""},
      {{"--batch=yes"}, Kind::UnwantedValue, Value::None, "--batch", "--batch=yes", ""},
      {{"--dbi=true"}, Kind::UnwantedValue, Value::None, "--dbi", "--dbi=true", ""},
      {{"--help=1"}, Kind::UnwantedValue, Value::None, "--help", "--help=1", ""},
      {{"--turn", "x"}, Kind::NotAWholeNumber, Value::WholeNumber, "--turn", "", ""},
      {{"--turn=10.5"}, Kind::NotAWholeNumber, Value::WholeNumber, "--turn", "", ""},
      {{"--turn", "99999999999"}, Kind::NotAWholeNumber, Value::WholeNumber, "--turn", "", ""},
      {{"--turn", "15", "--help"}, Kind::BadValue, Value::WholeNumber, "--turn", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("arguments:" + shown(c.arguments));
    Fields fields;
    OptionTable table("prog", "FILE", fields.files);
    declare(table, fields);
    const OptionReading reading = table.read(c.arguments);
    // Every case here must end in Refuse.
    EXPECT_EQ(reading.action, CommandLineAction::Refuse);
    ASSERT_TRUE(reading.refusal.has_value());
    EXPECT_EQ(reading.refusal->kind, c.kind);
    EXPECT_EQ(reading.refusal->takes, c.takes);
    EXPECT_EQ(reading.refusal->option, c.option);
    EXPECT_EQ(reading.refusal->argument, c.argument);
    EXPECT_EQ(reading.refusal->as_file, c.as_file);
    // Only a check's refusal carries the check's own message.
    if (c.kind == Kind::BadValue) {
      EXPECT_EQ(reading.refusal->said, "--turn takes a multiple of 10 degrees");
    }
  }
}

TEST(OptionTable, GivenTellsWhichOptionsWereOnTheLine) {
  Fields fields;
  OptionTable table("prog", "FILE", fields.files);
  declare(table, fields);
  const std::vector<std::string_view> arguments{"-bo", "x.png"};
  ASSERT_EQ(table.read(arguments).action, CommandLineAction::Run);
  // An option counts as given under either of its names, and the group "-bo" counts for both -b
  // and -o.
  EXPECT_TRUE(table.given("-o"));
  EXPECT_TRUE(table.given("--batch"));
  EXPECT_FALSE(table.given("--turn"));
}

// Names in one column, long names under long names, each sentence
// wrapped beside them in lines of at most 79 characters (a word that would
// end in the 80th goes to the next line) and broken where it says, "--"
// last.
TEST(OptionTable, OptionListOfTheHelp) {
  Fields fields;
  OptionTable table("prog", "FILE", fields.files);
  declare(table, fields);
  // A flag with a long description is added to show wrapping and a forced break at "\n".
  table.flag("--long", fields.dbi,
             "a sentence long enough to be wrapped at the edge of a screen of eighty columns, and long enough to "
             "be wrapped twice, so that it takes three lines;\nthen a line of its own");
  // Short names sit at column 2 and long names at column 6. Descriptions start at column 20,
  // because "  -o, --output PNG" is 18 characters plus two blanks. The first --long line reaches
  // column 73, so "screen" would end in column 80 and goes to the next line. Help, version and
  // "--" are added by the table after the declared options.
  EXPECT_EQ(table.options_text(),
            "  -o, --output PNG  save the screen to PNG\n"
            "  -b, --batch       no key waits\n"
            "      --dbi         keep the gains in dBi\n"
            "      --turn DEG    rotate the pattern DEG degrees\n"
            "      --long        a sentence long enough to be wrapped at the edge of a\n"
            "                    screen of eighty columns, and long enough to be wrapped\n"
            "                    twice, so that it takes three lines;\n"
            "                    then a line of its own\n"
            "  -h, --help        show this help and end\n"
            "      --version     show the version and end\n"
            "  --                end of the options: the next argument is FILE\n");
}

}  // namespace
}  // namespace kalmur
