// nec2pat: turns the radiation pattern table of a NEC-2 engine's output
// listing into a pattern file that kalmur and kalmur1 draw.
//
// Exit status: 0 done; 1 the listing could not be read or converted
// (nothing written; with --all, the files named before were); 2 the
// command line is wrong.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pattern/conversion.h"
#include "convert/conversion_error.h"
#include "convert/file_io.h"
#include "convert/pattern/grid.h"
#include "convert/nec/listing.h"
#include "programs/option_table.h"

namespace kalmur::convert {
namespace {

constexpr const char* usage_text =
    "Usage: nec2pat [--table N] [--dbi] [--turn DEG] [-o FILE.pat [--sync]] NEC_OUTPUT\n"
    "       nec2pat --all [--dbi] [--turn DEG] [-o DIR [--sync]] NEC_OUTPUT\n"
    "       nec2pat --list [--json] NEC_OUTPUT\n";

constexpr const char* description_text =
    "Converts a radiation pattern table of nec2c's output listing into a pattern file\n"
    "for kalmur and kalmur1, written to standard output or to FILE.pat.\n";

constexpr const char* exit_status_text =
    "Exit status: 0 done, 1 the listing cannot be read or converted, 2 usage error.\n";

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  bool list = false;  // list the tables instead of converting one
  bool all = false;   // every table, each into a file of its own
  bool json = false;  // the list as JSON
  bool dbi = false;   // the levels as NEC gives them
  bool sync = false;  // wait until the file is on the disk before ending
  ConversionOptions options;
  std::optional<std::string> output_path;
  std::string input_path;
};

// A wrong command line: its message goes out with the usage, status 2.
struct UsageError {
  std::string message;
};

// The options, one line each; the help wraps each sentence beside the
// option's names.
void declare_options(OptionTable& table, CommandLine& line) {
  table.whole_number("--table", "N", line.options.table_number,
                     "convert the Nth pattern table of the listing (default 1)",
                     [](int n) { return n < 1 ? std::optional<std::string>("--table counts from 1") : std::nullopt; });
  table.flag("--dbi", line.dbi,
             "keep the gains in dBi; by default they are relative to the table's largest total gain, so that the "
             "highest level is 0 dB");
  table.whole_number("--turn", "DEG", line.options.turn_deg,
                     "rotate the pattern DEG degrees (a multiple of 10) about the vertical axis: what stood at "
                     "azimuth A stands at A + DEG",
                     [](int deg) {
                       return deg % azimuth_step_deg != 0
                                  ? std::optional<std::string>("--turn takes a multiple of 10 degrees")
                                  : std::nullopt;
                     });
  table.file("-o", "FILE", line.output_path,
             "write FILE, replacing it only once the whole file is written; with --all, the folder of the files");
  table.flag("--sync", line.sync, "wait until FILE is on the disk before ending");
  table.flag("--list", line.list,
             "print one line per pattern table of the listing and its figures in dBi (from every direction, "
             "before the thinning), and write nothing");
  table.flag("--json", line.json, "with --list: the tables' figures as one JSON array");
  table.flag("--all", line.all,
             "write every table, each to STEM_NN_FREQMHz.pat in the current folder (STEM the listing's name, NN "
             "the table's number), all relative to the largest total gain of the whole listing; print each name");
}

// What --list cannot go with.
constexpr const char* conversion_options[] = {"--table", "--dbi", "--turn", "-o", "--sync"};

// A refusal in the converter's words.
std::string told(const Refusal& refusal) {
  switch (refusal.kind) {
    case Refusal::Kind::UnknownOption: {
      std::string text = "unknown option " + refusal.argument;
      if (!refusal.as_file.empty()) text += "; a file name that starts with '-' goes after '--': " + refusal.as_file;
      return text;
    }
    case Refusal::Kind::MissingValue:
      return refusal.option + " needs a value";
    case Refusal::Kind::UnwantedValue:
      return refusal.option + " takes no value";
    case Refusal::Kind::EmptyValue:
      return refusal.option + " needs a file name, not an empty one";
    case Refusal::Kind::NotAWholeNumber:
      return refusal.option + " takes a whole number, not '" + refusal.value + "'";
    case Refusal::Kind::BadValue:
      return refusal.said;
  }
  return refusal.said;
}

std::string help_text() {
  CommandLine line;
  std::vector<std::string> files;
  OptionTable table("nec2pat", "NEC_OUTPUT", files);
  declare_options(table, line);
  return std::string(usage_text) + "\n" + description_text + "\n" + table.options_text() + "\n" + exit_status_text;
}

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::vector<std::string> files;
  OptionTable table("nec2pat", "NEC_OUTPUT", files);
  declare_options(table, line);
  const OptionReading reading = table.read(arguments);
  if (reading.refusal) throw UsageError{told(*reading.refusal)};
  line.action = reading.action;
  if (line.action != CommandLineAction::Run) return line;
  if (files.size() != 1) {
    throw UsageError{files.empty() ? "no NEC output listing named" : "more than one listing named"};
  }
  for (const char* option : conversion_options) {
    if (line.list && table.given(option)) throw UsageError{"--list takes no other option"};
  }
  if (line.all && line.list) throw UsageError{"--list takes no other option"};
  if (line.all && table.given("--table")) throw UsageError{"--all converts every table: it takes no --table"};
  if (line.json && !line.list) throw UsageError{"--json goes with --list"};
  if (line.dbi) line.options.scale = LevelScale::Dbi;
  line.input_path = files.front();
  line.options.source_name = line.input_path;
  return line;
}

void write_to_standard_output(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ConversionError("cannot write to standard output");
  }
}

// Above 0 dBi a pattern may reach past the screen's edge.
void warn_when_above_zero(double largest_dbi) {
  if (largest_dbi <= 0) return;
  std::fprintf(stderr,
               "nec2pat: warning: the largest total gain is %.2f dBi, above 0 dB: the picture may not fit the "
               "screen (a pattern of one level everywhere fits up to about +3.5 dB in kalmur, +4 dB in kalmur1)\n",
               largest_dbi);
}

// A patch joins two rows: a table of one vertical angle (one cut) gives
// kalmur nothing to draw.
void warn_when_one_row(const PatternGrid& grid) {
  if (grid.rows.size() != 1) return;
  std::fprintf(stderr,
               "nec2pat: warning: the table holds a single cut (one vertical angle), and one row makes no "
               "surface: kalmur draws it as a polar plot with --polar az\n");
}

void list_tables(const Listing& listing, const CommandLine& line) {
  write_to_standard_output(
      table_list(listing, line.input_path, line.json ? FiguresFormat::Json : FiguresFormat::Text));
}

void convert(const Listing& listing, const CommandLine& line) {
  const std::string pattern = convert_listing(listing, line.options);
  if (line.output_path) {
    const Sync sync = line.sync ? Sync::ToDisk : Sync::No;
    replace_file({.path = *line.output_path, .input_path = line.input_path, .sync = sync}, pattern);
  } else {
    write_to_standard_output(pattern);
  }
  const PatternTable& table = table_numbered(listing, line.options.table_number);
  if (line.options.scale == LevelScale::Dbi) warn_when_above_zero(largest_total_db(table));
  warn_when_one_row(make_grid(table));
}

// The folder of --all's files, made if missing.
std::filesystem::path sweep_folder(const CommandLine& line) {
  if (!line.output_path) return {};
  const std::filesystem::path folder(*line.output_path);
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    throw SaveFailure(folder.string() + ": it is no folder");
  }
  std::filesystem::create_directories(folder, error);
  if (error) throw SaveFailure(folder.string() + ": " + error.message());
  return folder;
}

// Each file as safe as a single conversion's, named on standard output
// once it is written.
void convert_all(const Listing& listing, const CommandLine& line) {
  const std::filesystem::path folder = sweep_folder(line);
  const std::string stem = std::filesystem::path(line.input_path).stem().string();
  const Sync sync = line.sync ? Sync::ToDisk : Sync::No;
  convert_sweep(listing, line.options, stem, [&](const SweepFile& file) {
    const std::string path = (folder / file.name).string();
    try {
      replace_file({.path = path, .input_path = line.input_path, .sync = sync}, file.text);
    } catch (const SaveFailure& failure) {
      throw SaveFailure(path + ": " + failure.what());  // the file among the others
    }
    write_to_standard_output(path + "\n");
  });
  double largest_dbi = largest_total_db(listing.tables.front());
  for (const PatternTable& table : listing.tables) largest_dbi = std::max(largest_dbi, largest_total_db(table));
  if (line.options.scale == LevelScale::Dbi) warn_when_above_zero(largest_dbi);
  for (const PatternTable& table : listing.tables) {
    const PatternGrid grid = make_grid(table);
    if (grid.rows.size() == 1) return warn_when_one_row(grid);
  }
}

int run(const CommandLine& line) {
  try {
    const Listing listing = read_listing_file(line.input_path);
    if (line.list) {
      list_tables(listing, line);
    } else if (line.all) {
      convert_all(listing, line);
    } else {
      convert(listing, line);
    }
    return EXIT_SUCCESS;
  } catch (const ConversionError& error) {
    if (error.line_number() > 0) {
      std::fprintf(stderr, "nec2pat: %s:%d: %s\n", line.input_path.c_str(), error.line_number(), error.what());
    } else {
      std::fprintf(stderr, "nec2pat: %s: %s\n", line.input_path.c_str(), error.what());
    }
    return EXIT_FAILURE;
  } catch (const SaveFailure& failure) {
    // With --all the failure names its file itself.
    const std::string told = line.all ? failure.what() : *line.output_path + ": " + failure.what();
    std::fprintf(stderr, "nec2pat: cannot write %s\n", told.c_str());
    return EXIT_FAILURE;
  }
}

int main_with(const std::vector<std::string_view>& arguments) {
  try {
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
      case CommandLineAction::ShowHelp:
        std::fputs(help_text().c_str(), stdout);
        return EXIT_SUCCESS;
      case CommandLineAction::ShowVersion:
        std::printf("%s\n", version_line("nec2pat").c_str());
        return EXIT_SUCCESS;
      case CommandLineAction::Refuse:
      case CommandLineAction::Run:
        break;
    }
    return run(line);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "nec2pat: %s\n%s", error.message.c_str(), usage_text);
    return 2;
  } catch (const std::bad_alloc&) {
    std::fputs("nec2pat: out of memory\n", stderr);
    return EXIT_FAILURE;
  }
}

std::terminate_handler default_terminate = nullptr;

// Memory so short that not even the exception telling it could be made:
// the runtime ends the program with no exception under way.
[[noreturn]] void terminate_without_memory() {
  if (!std::current_exception()) {
    constexpr std::string_view message = "nec2pat: out of memory\n";
    if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {}
    ::_exit(EXIT_FAILURE);
  }
  default_terminate();
  std::abort();
}

// The handler is in place before any static object is made: the command
// line's library makes some, and memory can run out there already.
struct TerminateHandlerFromTheStart {
  TerminateHandlerFromTheStart() { default_terminate = std::set_terminate(terminate_without_memory); }
};
[[gnu::init_priority(101)]] TerminateHandlerFromTheStart terminate_handler_from_the_start;

}  // namespace
}  // namespace kalmur::convert

int main(int argc, char** argv) {
  // A file size limit is a write error ("File too large") told like any
  // other, not an ending without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  int status = kalmur::convert::main_with(std::vector<std::string_view>(argv + 1, argv + argc));
  // What went to standard output is only written once it is closed: a
  // file on a network or a failing disk may refuse it there.
  // (A standard output the caller closed is no failure.)
  const bool closed = std::fflush(stdout) == 0 && (::close(STDOUT_FILENO) == 0 || errno == EBADF);
  if (!closed && status == EXIT_SUCCESS) {
    std::fprintf(stderr, "nec2pat: cannot write to standard output: %s\n", std::strerror(errno));
    status = EXIT_FAILURE;
  }
  return status;
}
