// The command line of both programs: kalmur [OPTIONS] [FILE...].
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "programs/option_table.h"
#include "render/polar_plot.h"

namespace kalmur {

struct CommandLine {
  using Action = CommandLineAction;
  Action action = Action::Run;
  // The pattern files, drawn in turn, each the reply to its run's
  // file-name prompt ("-": standard input); none: the prompt asks. More
  // than one come with --batch or --animate only.
  std::vector<std::string> files;
  // Where the screen is saved; with more than one file, the folder of
  // their pictures.
  std::optional<std::string> output;
  bool batch = false;                 // no key waits: each is answered at once
  bool sync = false;                  // each save waits until the PNG is on the disk
  bool figures = false;               // print the pattern's figures, draw nothing
  bool json = false;                  // the figures as one JSON object
  std::optional<std::string> title;   // the pattern's name, in place of the file's own
  bool shade = false;                 // the level colours a ramp of ten
  LevelScale scale{};                 // how a level sets the radius
  View view{};                        // where the picture is seen from
  std::optional<std::string> view_given;  // --view's value as typed, for the notices
  std::optional<PolarChoice> polar;   // a cut drawn as a polar plot instead of the surface
  bool caption = false;               // save the picture with its caption strip under it
  std::optional<std::string> animation;  // the GIF of every FILE's captioned picture, a frame each
  int delay_ms = 500;                 // how long each frame of the animation shows
  bool compare = false;               // the two files side by side in one picture
  std::string problem;                // why the command line was refused
};

// The FILE that stands for standard input.
inline constexpr std::string_view standard_input_file = "-";

// The arguments after the program's name, for `program` (kalmur or
// kalmur1), whose name the refusals' hints hold.
CommandLine parse_command_line(std::span<const std::string_view> arguments, std::string_view program = "kalmur");

// --view's AZ[,EL] and --scale's NAME[:FLOOR], or nothing when the text
// is none.
std::optional<View> view_named(std::string_view text);
std::optional<LevelScale> scale_named(std::string_view text);
// --polar's az[:ELEV] or el[:AZ], or nothing when the text is none.
std::optional<PolarChoice> polar_choice_named(std::string_view text);

// The help text, for `program`.
std::string usage_text(std::string_view program);

// Where a headless run given FILE saves its screen: FILE's name without
// its folder, its extension replaced by ".png", in the current folder.
// A FILE that already ends in ".png" keeps its name and gets ".png" added,
// so that the picture never replaces the pattern.
std::string picture_name_for(std::string_view pattern_file);

// The picture of each of the files, in order: each in the current folder
// by picture_name_for, or in `folder`; the pattern read from standard
// input gets `program`.png. Two files that would give one picture are
// refused: the problem names both.
struct PictureNames {
  std::vector<std::string> paths;
  std::string problem;
};
PictureNames picture_names(std::span<const std::string> files, std::string_view program,
                           const std::optional<std::string>& folder = std::nullopt);

}  // namespace kalmur
