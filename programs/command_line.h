// The command line of both programs: kalmur [OPTIONS] [FILE].
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalmur {

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  std::optional<std::string> file;    // the reply to the file-name prompt
  std::optional<std::string> output;  // where the screen is saved
  bool batch = false;                 // no key waits: each is answered at once
  bool sync = false;                  // each save waits until the PNG is on the disk
  std::string problem;                // why the command line was refused
};

// The arguments after the program's name. Options may be grouped (-bo PNG);
// a value follows its option in the same argument (-oPNG, --output=PNG) or
// as the next one; "--" ends the options.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The help text, for `program` (kalmur or kalmur1).
std::string usage_text(std::string_view program);

// Where a headless run given FILE saves its screen: FILE's name without
// its folder, its extension replaced by ".png", in the current folder.
// A FILE that already ends in ".png" keeps its name and gets ".png" added,
// so that the picture never replaces the pattern.
std::string picture_name_for(std::string_view pattern_file);

}  // namespace kalmur
