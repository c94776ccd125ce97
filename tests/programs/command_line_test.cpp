// The command line: options, the file argument, and what is refused.
#include "programs/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalmur {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<std::string_view> arguments;
  Action action;
  std::vector<std::string> files;
  std::optional<std::string> output;
  bool batch;
};

// Each row gives the arguments and what the parse must yield. Files, output and batch are compared
// only when the line is not refused, so refused rows fill those fields with empty values that are
// never checked.
TEST(CommandLine, TableOfCommandLines) {
  const Case cases[] = {
      {{}, Action::Run, {}, std::nullopt, false},
      {{"a.pat"}, Action::Run, {"a.pat"}, std::nullopt, false},
      {{"-o", "x.png", "a.pat"}, Action::Run, {"a.pat"}, "x.png", false},
      {{"a.pat", "--output", "x.png"}, Action::Run, {"a.pat"}, "x.png", false},
      {{"--output=x.png"}, Action::Run, {}, "x.png", false},
      {{"-ox.png", "-b"}, Action::Run, {}, "x.png", true},
      {{"-bo", "x.png", "a.pat"}, Action::Run, {"a.pat"}, "x.png", true},
      {{"--batch", "a.pat"}, Action::Run, {"a.pat"}, std::nullopt, true},
      {{"-o", "-b"}, Action::Run, {}, "-b", false},  // a value is taken whole
      {{"--", "-b"}, Action::Run, {"-b"}, std::nullopt, false},
      {{"-b", "--", "--help"}, Action::Run, {"--help"}, std::nullopt, true},
      {{"-"}, Action::Run, {"-"}, std::nullopt, false},
      {{"-o", "-", "-b"}, Action::Run, {}, "-", true},
      {{"-b", "--", "-b.pat"}, Action::Run, {"-b.pat"}, std::nullopt, true},
      {{"-h"}, Action::ShowHelp, {}, std::nullopt, false},
      {{"a.pat", "--help"}, Action::ShowHelp, {"a.pat"}, std::nullopt, false},
      {{"--version"}, Action::ShowVersion, {}, std::nullopt, false},
      {{"-x"}, Action::Refuse, {}, std::nullopt, false},
      {{"--bogus"}, Action::Refuse, {}, std::nullopt, false},
      {{"--batch=yes"}, Action::Refuse, {}, std::nullopt, false},
      {{"a.pat", "b.pat"}, Action::Refuse, {}, std::nullopt, false},
      {{"-o"}, Action::Refuse, {}, std::nullopt, false},
      {{"--output="}, Action::Refuse, {}, std::nullopt, false},
      {{"--bogus", "--help"}, Action::Refuse, {}, std::nullopt, false},
      {{"a.pat", "b.pat", "--help"}, Action::ShowHelp, {"a.pat", "b.pat"}, std::nullopt, false},
      {{"-b", "a.pat", "b/c.pat", "-"}, Action::Run, {"a.pat", "b/c.pat", "-"}, std::nullopt, true},
      {{"-bo", "pictures", "a.pat", "b.pat"}, Action::Run, {"a.pat", "b.pat"}, "pictures", true},
      {{"-b", "a/x.pat", "b/x.pat"}, Action::Refuse, {}, std::nullopt, false},
      {{"-b.pat"}, Action::Refuse, {}, std::nullopt, false},
      {{"-5.pat"}, Action::Refuse, {}, std::nullopt, false},
      {{"--output=", "a.pat"}, Action::Refuse, {}, std::nullopt, false},
      {{"--batch=true"}, Action::Refuse, {}, std::nullopt, false},
  };
  // The rows show that an unknown option before --help is still refused, while two files before
  // --help give help with both files kept. So the one-file rule is not applied when help is asked
  // for.
  for (const Case& c : cases) {
    std::string shown;
    // Each argument is quoted in the trace so that an empty argument or one with spaces can be
    // told apart when a row fails.
    for (std::string_view argument : c.arguments) shown += " '" + std::string(argument) + "'";
    SCOPED_TRACE("arguments:" + shown);
    CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // A problem text comes with Refuse and only with Refuse: Run, ShowHelp and ShowVersion must
    // all leave it empty.
    EXPECT_EQ(line.problem.empty(), c.action != Action::Refuse);
    // The rest of a refused line carries no promise, so comparing it would test nothing.
    if (c.action == Action::Refuse) continue;
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.output, c.output);
    EXPECT_EQ(line.batch, c.batch);
  }
}

// A refusal quotes the unknown option itself, and for two files without --batch it names both of
// them.
TEST(CommandLine, RefusalNamesWhatWasWrong) {
  std::vector<std::string_view> unknown{"-q"};
  EXPECT_NE(parse_command_line(unknown).problem.find("'-q'"), std::string::npos);
  std::vector<std::string_view> two_files{"a.pat", "b.pat"};
  std::string problem = parse_command_line(two_files).problem;
  EXPECT_NE(problem.find("a.pat"), std::string::npos);
  EXPECT_NE(problem.find("b.pat"), std::string::npos);
}

// The exact wording, with "kalmur1" passed as the program's name. That name shows up in the
// suggested command line and in the picture named for standard input ("kalmur1.png"). The
// suggestion keeps the options that came before the file, as in "kalmur1 -b -- -dipole.pat".
TEST(CommandLine, RefusalsInTheProgramsWords) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string problem;
  };
  // Clashes in batch mode are found on picture names, not file names. "x" and "x.PAT" both become
  // x.png, and "-" becomes the program's own name.
  const Case cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"-bx"}, "unknown option '-x' in '-bx'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-b.pat"},
       "unknown option '-.' in '-b.pat'; a file name that starts with '-' goes after '--': kalmur1 -- -b.pat"},
      {{"-b", "-dipole.pat"},
       "unknown option '-d' in '-dipole.pat'; a file name that starts with '-' goes after '--': kalmur1 -b -- "
       "-dipole.pat"},
      {{"-bo"}, "option '-o' needs a file name"},
      {{"--output"}, "option '--output' needs a file name"},
      {{"--output="}, "the output file name is empty"},
      {{"-o", ""}, "the output file name is empty"},
      {{"--batch=yes"}, "option '--batch' takes no value"},
      {{"a.pat", "b.pat", "c.pat"}, "more than one pattern file ('a.pat', 'b.pat') is drawn with --batch only"},
      {{"-b", "a/x.pat", "b/x.pat"}, "'a/x.pat' and 'b/x.pat' would both be drawn into x.png: give one of them another name"},
      {{"-b", "a.pat", "x", "x.PAT"}, "'x' and 'x.PAT' would both be drawn into x.png: give one of them another name"},
      {{"-b", "-", "a.pat", "kalmur1.pat"},
       "'-' and 'kalmur1.pat' would both be drawn into kalmur1.png: give one of them another name"},
      {{"-b", "-", "-"}, "standard input ('-') holds one pattern file: it is named 2 times"},
      {{"-b", "-o", "-", "a.pat", "b.pat"}, "standard output ('-o -') takes one picture, not 2"},
      {{"-b", "--title", "T", "a.pat", "b.pat"}, "--title names one pattern: it cannot go with 2 files"},
      {{"--figures"}, "--figures needs one FILE"},
      {{"--json", "a.pat"}, "--json goes with --figures"},
      {{"--title", "T", "a.pat"}, "--title goes with --figures or a pattern read from standard input (-)"},
      {{"--figures", "--title"}, "option '--title' needs a text"},
      {{"--figures", "-o", "x.png", "a.pat"}, "--output saves a picture, and --figures draws none"},
      {{"--figures", "--sync", "a.pat"}, "--sync saves a picture, and --figures draws none"},
      {{"--figures", "--json", "--title=", "a.pat"}, "option '--title' needs a text, not an empty one"},
      {{"--figures", "--title", "", "a.pat"}, "option '--title' needs a text, not an empty one"},
      {{"--view", "north"},
       "--view takes AZ[,EL] in degrees (AZ -360 to 360, EL -90 to 90), not 'north'"},
      {{"--scale", "log"}, "--scale takes voltage, power, arrl or db:FLOOR (FLOOR 1 to 1000 dB), not 'log'"},
      {{"--scale"}, "option '--scale' needs a value"},
      {{"--view="}, "option '--view' needs a value"},
      {{"--figures", "--caption", "a.pat"}, "--caption saves a picture, and --figures draws none"},
      {{"--figures", "--polar", "az", "a.pat"}, "--polar saves a picture, and --figures draws none"},
      {{"--polar"}, "option '--polar' needs a text"},
      {{"--compare"}, "--compare draws two pattern files, A and B, not 0"},
      {{"--compare", "-", "-"}, "standard input ('-') holds one pattern file: it is named 2 times"},
      {{"--compare", "--animate", "x.gif", "a.pat", "b.pat"}, "--compare and --animate each make one picture of their own"},
  };
  for (const Case& c : cases) {
    // Streaming the expected text names the failing row, since arguments are not otherwise shown.
    EXPECT_EQ(parse_command_line(c.arguments, "kalmur1").problem, c.problem) << c.problem;
  }
}

// A --title value that looks like options, such as "-b 40 m", is consumed as text. The later "-b"
// still sets batch, and "-" stays the only file.
TEST(CommandLine, TitleIsTakenWhole) {
  std::vector<std::string_view> arguments{"--title", "-b 40 m", "-b", "-"};
  const CommandLine line = parse_command_line(arguments);
  EXPECT_EQ(line.title, "-b 40 m");
  EXPECT_EQ(line.files, std::vector<std::string>{"-"});
}

// Each name drops the folder and then adds ".png". "-" takes the program's name instead, and a
// name ending in ".png" is not reused as it stands.
TEST(CommandLine, EachFileHasAPictureOfItsOwn) {
  const std::vector<std::string> files{"a/yagi.pat", "-", "dipole", "odd.png"};
  const PictureNames here = picture_names(files, "kalmur");
  EXPECT_EQ(here.paths, (std::vector<std::string>{"yagi.png", "kalmur.png", "dipole.png", "odd.png.png"}));
  EXPECT_EQ(here.problem, "");
  // With a folder given, each name is joined under it with "/".
  const PictureNames there = picture_names(files, "kalmur1", "out");
  EXPECT_EQ(there.paths, (std::vector<std::string>{"out/yagi.png", "out/kalmur1.png", "out/dipole.png", "out/odd.png.png"}));
}

TEST(CommandLine, FiguresOptions) {
  // The inline "--title=" form keeps the space inside its value.
  const std::vector<std::string_view> arguments{"--figures", "--json", "--title=A YAGI", "a.pat"};
  const CommandLine line = parse_command_line(arguments);
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_TRUE(line.figures);
  EXPECT_TRUE(line.json);
  EXPECT_EQ(line.title, "A YAGI");
  EXPECT_EQ(line.files, std::vector<std::string>{"a.pat"});
}

// What the view, scale and shade options set, and the values refused.
TEST(CommandLine, DrawingOptions) {
  // The defaults are the values a line without --view, --scale or --shade must leave. Rows set
  // only the fields they change, so every omitted field is checked against its default.
  struct Case {
    std::vector<std::string_view> arguments;
    bool refused;
    // 16.875 and 39.375 are exact binary fractions (16 + 7/8, 39 + 3/8), as are the other angles
    // in the rows. That is why the exact comparisons further down can hold.
    long double azimuth_deg = 16.875L, elevation_deg = 39.375L;
    ScaleKind scale = ScaleKind::Voltage;
    float floor_db = 0.0f;
    bool shade = false;
  };
  // Azimuth runs from -360 to 360 and elevation from -90 to 90, with a leading "+" allowed.
  // Exponents, nan, an empty side of the comma, a third part and a doubled sign are refused.
  const Case cases[] = {
      {{"--view", "16.875,39.375"}, false},
      {{"--view=90"}, false, 90.0L},
      {{"--view", "-30.5,-12.25"}, false, -30.5L, -12.25L},
      {{"--view", "+360,90"}, false, 360.0L, 90.0L},
      {{"--view", "0,0", "--view", "45"}, false, 45.0L},  // the last one counts
      {{"--scale", "power", "--shade"}, false, 16.875L, 39.375L, ScaleKind::Power, 0.0f, true},
      {{"--scale=arrl"}, false, 16.875L, 39.375L, ScaleKind::Arrl},
      {{"--scale", "db:-30"}, false, 16.875L, 39.375L, ScaleKind::Decibel, -30.0f},
      {{"--scale", "db:12.5", "--scale", "voltage"}, false},
      {{"--view", "361"}, true},
      {{"--view", "0,90.5"}, true},
      {{"--view", "1e2"}, true},
      {{"--view", "nan"}, true},
      {{"--view", "10,"}, true},
      {{"--view", ",10"}, true},
      {{"--view", "10,20,30"}, true},
      {{"--view", "+-5"}, true},
      {{"--view="}, true},
      {{"--view"}, true},
      {{"--scale", "Power"}, true},
      {{"--scale", "db"}, true},
      {{"--scale", "db:"}, true},
      {{"--scale", "db:0"}, true},
      {{"--scale", "db:-0.5"}, true},
      {{"--scale", "db:-1001"}, true},
      {{"--scale", "db:-30dB"}, true},
      {{"--shade=yes"}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += " '" + std::string(argument) + "'";
    SCOPED_TRACE("arguments:" + shown);
    const CommandLine line = parse_command_line(c.arguments);
    // The problem is streamed so that a row refused by mistake shows why.
    EXPECT_EQ(line.action == Action::Refuse, c.refused) << line.problem;
    if (c.refused) continue;
    // Exact equality is meant: the parse must yield the very value typed, not a rounded one.
    EXPECT_EQ(line.view.azimuth_deg, c.azimuth_deg);
    EXPECT_EQ(line.view.elevation_deg, c.elevation_deg);
    EXPECT_EQ(line.scale.kind, c.scale);
    EXPECT_EQ(line.scale.floor_db, c.floor_db);
    EXPECT_EQ(line.shade, c.shade);
  }
}

// The picture's own view, typed as the user would, gives the settings'
// exact angles.
TEST(CommandLine, TheDefaultViewTypedGivesTheFixedSettings) {
  // Typing the default view gives settings whose view equals the fixed settings. Moving the
  // elevation to 40 gives a different view, so same_view is not trivially true.
  const std::vector<std::string_view> arguments{"--view", "16.875,39.375"};
  const Settings typed = make_settings(parse_command_line(arguments).view, LevelScale{});
  EXPECT_TRUE(same_view(typed, make_fixed_settings()));
  const std::vector<std::string_view> turned{"--view", "16.875,40"};
  EXPECT_FALSE(same_view(make_settings(parse_command_line(turned).view, LevelScale{}), make_fixed_settings()));
}

// --polar names the cut: its kind, and the angle where one is given.
TEST(CommandLine, PolarCuts) {
  // "az" takes an elevation (-90 to 90) and "el" an azimuth (-360 to 360). The names are
  // case-sensitive, and an empty value is refused.
  struct Case { std::string_view value; std::optional<PolarChoice> expected; };
  const Case cases[] = {
      {"az", PolarChoice{CutKind::Azimuth, std::nullopt}},
      {"el", PolarChoice{CutKind::Elevation, std::nullopt}},
      {"az:12.5", PolarChoice{CutKind::Azimuth, 12.5}},
      {"az:-90", PolarChoice{CutKind::Azimuth, -90}},
      {"el:+270", PolarChoice{CutKind::Elevation, 270}},
      {"el:-360", PolarChoice{CutKind::Elevation, -360}},
      {"az:91", std::nullopt},  // above the zenith
      {"el:360.5", std::nullopt},
      {"az:", std::nullopt},
      {"az:1e1", std::nullopt},
      {"az:+-1", std::nullopt},
      {"az:nan", std::nullopt},
      {"az:5x", std::nullopt},
      {"AZ", std::nullopt},
      {"azimuth", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PolarChoice> choice = polar_choice_named(c.value);
    // This is an ASSERT so that a missing choice stops the test before the dereferences below.
    ASSERT_EQ(choice.has_value(), c.expected.has_value()) << c.value;
    if (!choice) continue;
    EXPECT_EQ(choice->kind, c.expected->kind) << c.value;
    EXPECT_EQ(choice->at_deg, c.expected->at_deg) << c.value;
  }
  // An inline --polar value and --caption together in a batch run both reach the parsed line.
  const std::vector<std::string_view> arguments{"-b", "--polar=el:30", "--caption", "a.pat"};
  const CommandLine line = parse_command_line(arguments);
  ASSERT_EQ(line.action, Action::Run) << line.problem;
  ASSERT_TRUE(line.polar);
  EXPECT_EQ(line.polar->kind, CutKind::Elevation);
  EXPECT_EQ(line.polar->at_deg, 30);
  EXPECT_TRUE(line.caption);
  // A value that names no cut refuses the line with the accepted forms and their ranges.
  const std::vector<std::string_view> bad{"--polar", "up", "a.pat"};
  EXPECT_EQ(parse_command_line(bad).problem,
            "--polar takes az[:ELEV] (ELEV -90 to 90) or el[:AZ] (AZ -360 to 360), in degrees, not 'up'");
}

// Only the folder and a trailing ".pat" go, with the suffix matched in any case ("a.b.PAT" becomes
// "a.b.png"). Any other dot is kept, so ".hidden" gives ".hidden.png".
TEST(CommandLine, PictureNamedAfterThePatternInTheCurrentFolder) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"examples/dipole.pat", "dipole.png"},
      {"/tmp/a.b.PAT", "a.b.png"},
      {"plain", "plain.png"},
      {"odd.png", "odd.png.png"},  // never the pattern's own name
      {"../.hidden", ".hidden.png"},
  };
  for (auto [pattern, picture] : cases) EXPECT_EQ(picture_name_for(pattern), picture) << pattern;
}

// The usage text must start with its own line for the program's name, then mention each option,
// the default picture name and the --compare form somewhere.
TEST(CommandLine, UsageNamesTheProgramAndEveryOption) {
  std::string usage = usage_text("kalmur1");
  EXPECT_TRUE(usage.starts_with("Usage: kalmur1 [OPTIONS] [FILE]\n"));
  for (std::string_view option :
       {"--output", "--batch", "--help", "--version", "kalmur1.png", "--shade", "--scale", "--view", "--polar",
        "--caption", "--compare", "--compare [OPTIONS] A B"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace kalmur
