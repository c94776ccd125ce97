// nec2pat: turns the radiation pattern table of a NEC-2 engine's output
// listing into a pattern file that kalmur and kalmur1 draw.
//
// Exit status: 0 done; 1 the listing could not be read or converted
// (nothing written); 2 the command line is wrong.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion.h"
#include "convert/conversion_error.h"
#include "convert/file_io.h"
#include "convert/grid.h"
#include "convert/listing.h"

#ifndef NEC2PAT_VERSION
#define NEC2PAT_VERSION "0.1"
#endif

namespace kalmur::convert {
namespace {

constexpr const char* usage_text =
    "Usage: nec2pat [--table N] [--dbi] [--turn DEG] [-o FILE.pat [--sync]] NEC_OUTPUT\n"
    "       nec2pat --list NEC_OUTPUT\n";

constexpr const char* help_text =
    "Converts a radiation pattern table of nec2c's output listing into a pattern file\n"
    "for kalmur and kalmur1, written to standard output or to FILE.pat.\n"
    "\n"
    "  --table N   convert the Nth pattern table of the listing (default 1)\n"
    "  --dbi       keep the gains in dBi; by default they are relative to the\n"
    "              table's largest total gain, so that the highest level is 0 dB\n"
    "  --turn DEG  rotate the pattern DEG degrees (a multiple of 10) about the\n"
    "              vertical axis: what stood at azimuth A stands at A + DEG\n"
    "  -o FILE     write FILE, replacing it only once the whole file is written\n"
    "  --sync      wait until FILE is on the disk before ending\n"
    "  --list      print one line per pattern table of the listing and write nothing\n"
    "  -h, --help  print this help;  --version  print the version\n"
    "\n"
    "Exit status: 0 done, 1 the listing cannot be read or converted, 2 usage error.\n";

enum class Mode { Convert, List };

struct CommandLine {
  Mode mode = Mode::Convert;
  ConversionOptions options;
  std::optional<std::string> output_path;
  Sync sync = Sync::No;
  std::string input_path;
};

// A wrong command line: its message goes out with the usage, status 2.
struct UsageError {
  std::string message;
};

int whole_number(std::string_view option, std::string_view text) {
  int value = 0;
  std::size_t used = 0;
  try {
    value = std::stoi(std::string(text), &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) throw UsageError{std::string(option) + " takes a whole number, not '" + std::string(text) + "'"};
  return value;
}

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  std::vector<std::string_view> files;
  bool conversion_option = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 == arguments.size()) throw UsageError{std::string(argument) + " needs a value"};
      return arguments[++i];
    };
    if (argument == "--") {
      files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    } else if (argument == "--list") {
      line.mode = Mode::List;
    } else if (argument == "--dbi") {
      line.options.scale = LevelScale::Dbi;
      conversion_option = true;
    } else if (argument == "--table") {
      line.options.table_number = whole_number(argument, value());
      if (line.options.table_number < 1) throw UsageError{"--table counts from 1"};
      conversion_option = true;
    } else if (argument == "--turn") {
      line.options.turn_deg = whole_number(argument, value());
      if (line.options.turn_deg % azimuth_step_deg != 0) throw UsageError{"--turn takes a multiple of 10 degrees"};
      conversion_option = true;
    } else if (argument == "--sync") {
      line.sync = Sync::ToDisk;
      conversion_option = true;
    } else if (argument == "-o") {
      line.output_path = std::string(value());
      conversion_option = true;
    } else if (argument.size() > 1 && argument.front() == '-') {
      throw UsageError{"unknown option " + std::string(argument)};
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 1) throw UsageError{files.empty() ? "no NEC output listing named" : "more than one listing named"};
  if (line.mode == Mode::List && conversion_option) throw UsageError{"--list takes no other option"};
  line.input_path = std::string(files.front());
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
               "nec2pat: warning: the table holds a single cut (one vertical angle): kalmur draws it only as a "
               "polar plot (kalmur --polar, coming soon)\n");
}

void list_tables(const Listing& listing) {
  table_numbered(listing, 1);  // a listing without tables is refused
  std::string text;
  for (std::size_t i = 0; i < listing.tables.size(); ++i) {
    text += table_summary(listing.tables[i], static_cast<int>(i) + 1) + "\n";
  }
  write_to_standard_output(text);
}

void convert(const Listing& listing, const CommandLine& line) {
  const std::string pattern = convert_listing(listing, line.options);
  if (line.output_path) {
    replace_file({.path = *line.output_path, .input_path = line.input_path, .sync = line.sync}, pattern);
  } else {
    write_to_standard_output(pattern);
  }
  const PatternTable& table = table_numbered(listing, line.options.table_number);
  if (line.options.scale == LevelScale::Dbi) warn_when_above_zero(largest_total_db(table));
  warn_when_one_row(make_grid(table));
}

int run(const CommandLine& line) {
  try {
    const Listing listing = read_listing_file(line.input_path);
    if (line.mode == Mode::List) {
      list_tables(listing);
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
    std::fprintf(stderr, "nec2pat: cannot write %s: %s\n", line.output_path->c_str(), failure.what());
    return EXIT_FAILURE;
  }
}

int main_with(const std::vector<std::string_view>& arguments) {
  for (std::string_view argument : arguments) {
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") {
      std::printf("%s\n%s", usage_text, help_text);
      return EXIT_SUCCESS;
    }
    if (argument == "--version") {
      std::printf("nec2pat %s\n", NEC2PAT_VERSION);
      return EXIT_SUCCESS;
    }
  }
  try {
    return run(parse_command_line(arguments));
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

}  // namespace
}  // namespace kalmur::convert

int main(int argc, char** argv) {
  kalmur::convert::default_terminate = std::set_terminate(kalmur::convert::terminate_without_memory);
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
