// Reading the command line and the help text.
#include "programs/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "base/numbers.h"
#include "platform/files/safe_save.h"

namespace kalmur {

namespace {

// --scale's value into its field, or why it cannot be.
OptionTable::Take scale_into(LevelScale& field) {
  // The lambda holds `field` by reference, so the field must outlive the option table's reading.
  // It writes only when the text parses. A returned string is the refusal, and nullopt is
  // acceptance.
  return [&field](const std::string& text) -> std::optional<std::string> {
    const std::optional<LevelScale> scale = scale_named(text);
    if (!scale) return "--scale takes voltage, power, arrl or db:FLOOR (FLOOR 1 to 1000 dB), not '" + text + "'";
    field = *scale;
    return std::nullopt;
  };
}

// --view's value into its field, and as typed for the notices.
OptionTable::Take view_into(View& field, std::optional<std::string>& typed) {
  // The text is kept as typed next to the parsed view, so the notices can show "30" as the user
  // wrote it rather than a reformatted number.
  return [&field, &typed](const std::string& text) -> std::optional<std::string> {
    const std::optional<View> view = view_named(text);
    if (!view) return "--view takes AZ[,EL] in degrees (AZ -360 to 360, EL -90 to 90), not '" + text + "'";
    field = *view;
    typed = text;
    return std::nullopt;
  };
}

// A GIF keeps a frame's time in hundredths of a second, at most 65535.
std::optional<std::string> delay_in_hundredths(int ms) {
  // For example, 500 ms passes and becomes 50 hundredths where the animation divides by 10. 655350
  // gives the GIF's largest, 65535, while 15 is refused as not a multiple of 10.
  if (ms >= 10 && ms <= 655350 && ms % 10 == 0) return std::nullopt;
  return "--delay takes a multiple of 10 ms from 10 to 655350 (a GIF keeps hundredths of a second), not " +
         std::to_string(ms);
}

// The options, one line each; the help wraps each sentence beside the
// option's names.
void declare_options(OptionTable& options, CommandLine& line, std::optional<std::string>& polar,
                     const std::string& program) {
  // parse_command_line and usage_text both fill the table this way, so the help text and the
  // parsing never differ. --polar is stored as raw text and parsed only after the other checks.
  options.file("-o,--output", "PNG", line.output,
               "save the screen to PNG (headless without it: FILE's name with .png in the current folder, or " +
                   program +
                   ".png);\n- is standard output, the report text then going to standard error;\nwith more than one "
                   "FILE, the folder of their pictures, made if missing");
  options.flag("-b,--batch", line.batch,
               "no key waits: save the final screen, print the report, end; each FILE in turn");
  options.flag("--sync", line.sync, "wait until the PNG is on the disk before going on");
  options.flag("--shade", line.shade,
               "colour the ten level bands from dark violet (furthest below the peak) to yellow (the peak) "
               "instead of all yellow");
  options.value("--scale", "SCALE",
                "how the level sets the radius: voltage (the amplitude, 0 dB at a sixth of full scale; the "
                "default), power, arrl (0.89 to the power of dB/2) or db:FLOOR (a straight dB scale down to "
                "FLOOR dB below the peak); all but voltage put the peak where voltage puts 0 dB",
                scale_into(line.scale));
  options.value("--view", "AZ[,EL]",
                "see the picture from azimuth AZ and elevation EL, in degrees, decimals allowed (AZ -360 to 360, "
                "EL -90 to 90, default 16.875,39.375)",
                view_into(line.view, line.view_given));
  options.flag("--figures", line.figures,
               "print the pattern's figures (peak, front-to-back, -3 dB beamwidths) and draw nothing; needs FILE");
  options.flag("--json", line.json, "with --figures: one JSON object instead of the text");
  options.text("--title", "TEXT", line.title,
               "the pattern's name, in place of the file's own: the title --figures prints, and the name the notices "
               "give a pattern read from standard input");
  options.text("--polar", "CUT", polar,
               "draw one cut as a 2-D polar plot instead of the surface: az[:ELEV] the azimuth circle at "
               "elevation ELEV, el[:AZ] the vertical circle through azimuth AZ (degrees; without one, the cut "
               "through the peak)");
  options.flag("--caption", line.caption,
               "save the picture as it stood when the drawing ended, with a strip under it naming the file, "
               "its title, frequency, figures and scale");
  options.file("--animate", "GIF", line.animation,
               "draw each FILE in turn, headless, into one looping animated GIF, a frame a FILE, each its "
               "picture with the caption; with --scale other than voltage, all on the largest peak of them");
  options.whole_number("--delay", "MS", line.delay_ms,
                       "with --animate: how long each frame shows, in milliseconds (a multiple of 10 from 10 to "
                       "655350; default 500)",
                       delay_in_hundredths);
  options.flag("--compare", line.compare,
               "draw two FILEs, A and B, side by side on one scale into one PNG 1280 wide (without -o: A_vs_B.png "
               "in the current folder), their captions and the differences of their figures (B - A) under them; "
               "with --polar both cuts on one plot; headless, as --batch");
}

// The animation: one GIF for all the files, drawn headless.
std::optional<std::string> animation_problem(const CommandLine& line, const OptionTable& options) {
  // --delay has a default, so its presence must come from given() rather than from the value.
  if (!line.animation) {
    if (options.given("--delay")) return "--delay goes with --animate";
    return std::nullopt;
  }
  if (line.files.empty()) return "--animate needs a FILE for each frame";
  if (line.output) return "--animate writes its frames into the GIF it names: -o goes with pictures of their own";
  return std::nullopt;
}

// What the figures go with: one file, and no picture to save.
std::optional<std::string> figures_problem(const CommandLine& line, const OptionTable& options) {
  // Without --figures, --title is allowed only when one FILE is "-".
  if (!line.figures) {
    if (line.json) return "--json goes with --figures";
    // A named file gives its own title; a pattern on standard input has none.
    const bool piped = std::find(line.files.begin(), line.files.end(), standard_input_file) != line.files.end();
    if (line.title && !piped) return "--title goes with --figures or a pattern read from standard input (-)";
    return std::nullopt;
  }
  // Exactly one FILE is needed. The first picture-saving option found in this list is the one the
  // refusal names.
  if (line.files.size() != 1) return "--figures needs one FILE";
  for (const char* option : {"--output", "--sync", "--caption", "--polar", "--animate"}) {
    if (options.given(option)) return std::string(option) + " saves a picture, and --figures draws none";
  }
  return std::nullopt;
}

// The whole text as a decimal number without an exponent: "16.875", "-30",
// "+5".
std::optional<long double> decimal_named(std::string_view text) {
  // from_chars takes no leading '+', so one is stripped first. "+-5" is refused beforehand, since
  // stripping would leave "-5", which from_chars accepts.
  if (text.starts_with("+-")) return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  long double number = 0.0L;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  // chars_format::fixed refuses an exponent. A trailing character, as in "16.8x", stops early and
  // is refused. isfinite refuses the "inf" and "nan" that from_chars accepts.
  if (text.empty() || stop != text.data() + text.size() || error != std::errc() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// Every value kind other than the three named falls to the default, a file name.
std::string what_it_takes(Refusal::Value value) {
  switch (value) {
    case Refusal::Value::WholeNumber: return "a whole number";
    case Refusal::Value::Text: return "a text";
    case Refusal::Value::Other: return "a value";
    default: return "a file name";
  }
}

// A refusal in the programs' words.
std::string told(const Refusal& refusal) {
  const std::string option = "option '" + refusal.option + "'";
  switch (refusal.kind) {
    case Refusal::Kind::UnknownOption: {
      std::string text = "unknown option '" + refusal.option + "'";
      // The whole argument is quoted only when it is not itself a "--" option and differs from the
      // option named, so a plain "--foo" is quoted once.
      if (!refusal.argument.starts_with("--") && refusal.argument != refusal.option) {
        text += " in '" + refusal.argument + "'";
      }
      if (!refusal.as_file.empty()) {
        text += "; a file name that starts with '-' goes after '--': " + refusal.as_file;
      }
      return text;
    }
    case Refusal::Kind::MissingValue:
      return option + " needs " + what_it_takes(refusal.takes);
    case Refusal::Kind::UnwantedValue:
      return option + " takes no value";
    case Refusal::Kind::EmptyValue:
      if (refusal.takes == Refusal::Value::Text) return option + " needs a text, not an empty one";
      if (refusal.takes == Refusal::Value::Other) return option + " needs " + what_it_takes(refusal.takes);
      // This drops the option's first two characters, so an option '--output' reads "the output
      // file name is empty".
      return "the " + refusal.option.substr(2) + " file name is empty";
    case Refusal::Kind::NotAWholeNumber:
      return option + " takes a whole number, not '" + refusal.value + "'";
    case Refusal::Kind::BadValue:
      return refusal.said;
  }
  // Reached only for a kind outside the cases above.
  return refusal.said;
}

// Every other field keeps its default; callers look only at `action` and `problem`.
CommandLine refused(std::string problem) {
  CommandLine refusal;
  refusal.action = CommandLine::Action::Refuse;
  refusal.problem = std::move(problem);
  return refusal;
}

// What the files of a run cannot go with.
std::optional<std::string> problem_with_files(const CommandLine& line, std::string_view program) {
  const std::vector<std::string>& files = line.files;
  // The checks run in this order, and only the first problem found is reported.
  if (line.compare && line.animation) return "--compare and --animate each make one picture of their own";
  if (line.compare && files.size() != 2) {
    return "--compare draws two pattern files, A and B, not " + std::to_string(files.size());
  }
  // Only the first two files are named, however many are given.
  if (files.size() > 1 && !line.batch && !line.compare) {
    return "more than one pattern file ('" + files[0] + "', '" + files[1] + "') is drawn with --batch only";
  }
  // More than one "-" is refused, since standard input can be read once.
  const auto dashes = std::count(files.begin(), files.end(), standard_input_file);
  if (dashes > 1) return "standard input ('-') holds one pattern file: it is named " + std::to_string(dashes) + " times";
  // A comparison makes one picture of both.
  if (files.size() <= 1 || line.compare) return std::nullopt;
  if (line.title) return "--title names one pattern: it cannot go with " + std::to_string(files.size()) + " files";
  // The frames of an animation have no pictures of their own.
  if (line.animation) return std::nullopt;
  if (line.output && names_standard_output(*line.output)) {
    return "standard output ('-o -') takes one picture, not " + std::to_string(files.size());
  }
  // The clash check leaves out `folder`, since the pictures share one folder anyway and a clash
  // depends only on the names.
  const PictureNames names = picture_names(files, program, line.output);
  if (!names.problem.empty()) return names.problem;
  return std::nullopt;
}

}  // namespace

// The order matters here. A help or other non-Run action returns before any check. --animate and
// --compare set `batch` before problem_with_files, so their several FILEs pass its "--batch only"
// check.
CommandLine parse_command_line(std::span<const std::string_view> arguments, std::string_view program) {
  const std::string name(program);
  CommandLine line;
  // The table writes into `line` and `polar` through references, so both must stay alive until
  // read() returns.
  OptionTable options(name, "FILE", line.files);
  std::optional<std::string> polar;
  declare_options(options, line, polar, name);
  const OptionReading reading = options.read(arguments);
  if (reading.refusal) return refused(told(*reading.refusal));
  line.action = reading.action;
  if (line.action != CommandLine::Action::Run) return line;
  // An animation is drawn headless, with no key waits.
  if (line.animation) line.batch = true;
  if (std::optional<std::string> problem = animation_problem(line, options)) return refused(*problem);
  // A comparison runs headless and waits for no key, as a batch does.
  line.batch = line.batch || line.compare;
  if (std::optional<std::string> problem = problem_with_files(line, program)) return refused(*problem);
  if (std::optional<std::string> problem = figures_problem(line, options)) return refused(*problem);
  // --polar is parsed last, so any other refusal is reported first.
  if (polar) {
    line.polar = polar_choice_named(*polar);
    if (!line.polar) {
      return refused("--polar takes az[:ELEV] (ELEV -90 to 90) or el[:AZ] (AZ -360 to 360), in degrees, not '" +
                     *polar + "'");
    }
  }
  return line;
}

// The text before the colon must be exactly "az" or "el". Without a colon, `at_deg` keeps its
// default, the cut through the peak. For example, "el:-45" gives an elevation cut at -45, and
// "az:" is refused as empty.
std::optional<PolarChoice> polar_choice_named(std::string_view text) {
  PolarChoice choice;
  const std::size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  if (kind == "az") {
    choice.kind = CutKind::Azimuth;
  } else if (kind == "el") {
    choice.kind = CutKind::Elevation;
  } else {
    return std::nullopt;
  }
  if (colon == std::string_view::npos) return choice;
  std::string_view number = text.substr(colon + 1);
  // The '+' is stripped only when no '-' follows. "+-5" is left whole, and from_chars then refuses
  // it.
  if (number.starts_with('+') && !number.starts_with("+-")) number.remove_prefix(1);
  double angle = 0;
  const auto [stop, error] =
      std::from_chars(number.data(), number.data() + number.size(), angle, std::chars_format::fixed);
  // The number after "az" is an elevation, bounded by 90. The number after "el" is an azimuth,
  // bounded by 360.
  const double largest = choice.kind == CutKind::Azimuth ? 90 : 360;
  if (number.empty() || error != std::errc() || stop != number.data() + number.size() || !std::isfinite(angle) ||
      std::fabs(angle) > largest) {
    return std::nullopt;
  }
  choice.at_deg = angle;
  return choice;
}

// substr(0, npos) takes the whole text when there is no comma, and the elevation then keeps View's
// default. "30," is refused because the elevation is empty.
std::optional<View> view_named(std::string_view text) {
  const std::size_t comma = text.find(',');
  const std::optional<long double> azimuth = decimal_named(text.substr(0, comma));
  View view;
  if (!azimuth || std::fabs(*azimuth) > 360.0L) return std::nullopt;
  view.azimuth_deg = *azimuth;
  if (comma == std::string_view::npos) return view;
  const std::optional<long double> elevation = decimal_named(text.substr(comma + 1));
  if (!elevation || std::fabs(*elevation) > 90.0L) return std::nullopt;
  view.elevation_deg = *elevation;
  return view;
}

std::optional<LevelScale> scale_named(std::string_view text) {
  if (text == "voltage") return LevelScale{ScaleKind::Voltage};
  if (text == "power") return LevelScale{ScaleKind::Power};
  if (text == "arrl") return LevelScale{ScaleKind::Arrl};
  if (!text.starts_with("db:")) return std::nullopt;
  const std::optional<long double> floor = decimal_named(text.substr(3));
  // Only the floor's size is checked: "db:40" passes, while "db:0.5" and "db:2000" do not.
  if (!floor || std::fabs(*floor) < 1.0L || std::fabs(*floor) > 1000.0L) return std::nullopt;
  return LevelScale{ScaleKind::Decibel, to_single(*floor)};
}

// The CommandLine and file list are throwaways. They exist only so the table can be declared and
// its options text produced, and nothing is read.
std::string usage_text(std::string_view program) {
  const std::string name(program);
  CommandLine line;
  std::vector<std::string> files;
  OptionTable options(name, "FILE", files);
  std::optional<std::string> polar;
  declare_options(options, line, polar, name);
  return "Usage: " + name +
         " [OPTIONS] [FILE]\n"
         "       " +
         name +
         " --batch [OPTIONS] FILE...\n"
         "       " +
         name +
         " --animate GIF [OPTIONS] FILE...\n"
         "       " +
         name +
         " --compare [OPTIONS] A B\n"
         "Draws the antenna radiation pattern in FILE as a 3-D picture on a 640 x 480\n"
         "screen: in a window on a desktop, else saved as a PNG. Without FILE the\n"
         "program asks for the file name; a FILE of - is read from standard input.\n"
         "With --batch each FILE is drawn in turn into a PNG of its own, with --animate\n"
         "into a frame of one animated GIF; with --compare two are drawn side by side\n"
         "into one PNG.\n"
         "\n" +
         options.options_text() +
         "\n"
         "Environment: KALMUR_DISPLAY=none|window, KALMUR_SCREEN=PNG, KALMUR_SCALE=1..16.\n"
         "Exit status: 0 picture drawn, 1 error report, 2 bad command line,\n"
         "3 screen not saved, 4 nothing drawn, 130 break (Ctrl-C); of several FILEs the\n"
         "most severe of theirs, in the order 130, 70, 3, 1, 4, 0. See " +
         name + "(1).\n";
}

// The map keeps the first file for each picture name. Only the first clash is reported, yet a path
// is still added for every file. For example, "a/x.dat" and "b/x.dat" both map to x.png, and the
// problem names both.
PictureNames picture_names(std::span<const std::string> files, std::string_view program,
                           const std::optional<std::string>& folder) {
  PictureNames names;
  std::map<std::string, std::string> file_of_picture;
  for (const std::string& file : files) {
    const std::string name =
        file == standard_input_file ? std::string(program) + ".png" : picture_name_for(file);
    const auto [named, first] = file_of_picture.emplace(name, file);
    if (!first && names.problem.empty()) {
      names.problem = "'" + named->second + "' and '" + file + "' would both be drawn into " + name +
                      ": give one of them another name";
    }
    names.paths.push_back(folder ? (std::filesystem::path(*folder) / name).string() : name);
  }
  return names;
}

// A path ending in a separator, such as "dir/", has an empty filename and falls back to
// "pattern.png". "ant.png" becomes "ant.png.png", "ant.dat" becomes "ant.png", and "ant" becomes
// "ant.png".
std::string picture_name_for(std::string_view pattern_file) {
  std::filesystem::path name = std::filesystem::path(pattern_file).filename();
  if (name.empty() || name == "." || name == "..") return "pattern.png";
  if (name.extension() == ".png") return name.string() + ".png";
  return name.replace_extension(".png").string();
}

}  // namespace kalmur
