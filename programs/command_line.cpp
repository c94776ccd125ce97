// Parsing the command line and the help text.
#include "programs/command_line.h"

#include <filesystem>

namespace kalmur {

namespace {

CommandLine refused(std::string problem) {
  CommandLine refusal;
  refusal.action = CommandLine::Action::Refuse;
  refusal.problem = std::move(problem);
  return refusal;
}

// Reads the arguments one by one; `at` is the next one to read.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  CommandLine parse() {
    while (at_ < arguments_.size() && line_.action == CommandLine::Action::Run) {
      std::string_view argument = arguments_[at_++];
      if (argument == "--") {
        options_ended_ = true;
      } else if (!options_ended_ && argument.starts_with("--")) {
        long_option(argument.substr(2));
      } else if (!options_ended_ && argument.size() > 1 && argument.starts_with('-')) {
        short_options(argument.substr(1));
      } else {
        file(argument);
      }
    }
    return line_;
  }

 private:
  void long_option(std::string_view option) {
    std::optional<std::string_view> value;
    if (std::size_t equals = option.find('='); equals != std::string_view::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    if (option == "output") {
      output(value ? value : next_value("--output"));
    } else if (value) {
      line_ = refused("option '--" + std::string(option) + "' takes no value");
    } else if (option == "batch") {
      line_.batch = true;
    } else if (option == "sync") {
      line_.sync = true;
    } else if (option == "help") {
      line_.action = CommandLine::Action::ShowHelp;
    } else if (option == "version") {
      line_.action = CommandLine::Action::ShowVersion;
    } else {
      line_ = refused("unknown option '--" + std::string(option) + "'");
    }
  }

  void short_options(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size() && line_.action == CommandLine::Action::Run; ++i) {
      switch (letters[i]) {
        case 'b': line_.batch = true; break;
        case 'h': line_.action = CommandLine::Action::ShowHelp; break;
        case 'o': {
          std::string_view rest = letters.substr(i + 1);
          output(rest.empty() ? next_value("-o") : std::optional(rest));
          return;
        }
        default: line_ = refused("unknown option '-" + std::string(1, letters[i]) + "'");
      }
    }
  }

  std::optional<std::string_view> next_value(std::string_view option) {
    if (at_ < arguments_.size()) return arguments_[at_++];
    line_ = refused("option '" + std::string(option) + "' needs a file name");
    return std::nullopt;
  }

  void output(std::optional<std::string_view> path) {
    if (path && path->empty()) line_ = refused("the output file name is empty");
    if (path && line_.action == CommandLine::Action::Run) line_.output = std::string(*path);
  }

  void file(std::string_view name) {
    if (line_.file) {
      line_ = refused("one pattern file at a time: '" + *line_.file + "' and '" + std::string(name) + "'");
      return;
    }
    line_.file = std::string(name);
  }

  std::span<const std::string_view> arguments_;
  std::size_t at_ = 0;
  bool options_ended_ = false;
  CommandLine line_;
};

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) { return Parser(arguments).parse(); }

std::string usage_text(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + " [OPTIONS] [FILE]\n"
         "Draws the antenna radiation pattern in FILE as a 3-D picture on a 640 x 480\n"
         "screen: in a window on a desktop, else saved as a PNG. Without FILE the\n"
         "program asks for the file name.\n"
         "\n"
         "  -o, --output PNG  save the screen to PNG (headless without it: FILE's name\n"
         "                    with .png in the current folder, or " + name + ".png);\n"
         "                    - is standard output, the report text then going to\n"
         "                    standard error\n"
         "  -b, --batch       no key waits: save the final screen, print the report, end\n"
         "      --sync        wait until the PNG is on the disk before going on\n"
         "  -h, --help        show this help and end\n"
         "      --version     show the version and end\n"
         "  --                end of the options: the next argument is FILE\n"
         "\n"
         "Environment: KALMUR_DISPLAY=none|window, KALMUR_SCREEN=PNG, KALMUR_SCALE=1..16.\n"
         "Exit status: 0 picture drawn, 1 error report, 2 bad command line,\n"
         "3 screen not saved, 4 nothing drawn, 130 break (Ctrl-C). See " + name + "(1).\n";
}

std::string picture_name_for(std::string_view pattern_file) {
  std::filesystem::path name = std::filesystem::path(pattern_file).filename();
  if (name.empty() || name == "." || name == "..") return "pattern.png";
  if (name.extension() == ".png") return name.string() + ".png";
  return name.replace_extension(".png").string();
}

}  // namespace kalmur
