// kalmur-convert: turns a NEC-2 deck or output listing, an MSI antenna
// file, a CSV pattern or an openEMS far field into a pattern file that
// kalmur and kalmur1 draw, or any of them into an MSI antenna file or CSV.
// The input is told by its content. Under its older name, nec2pat, it
// converts NEC-2 output listings alone, with the command line and the
// words it always had.
//
// Exit status: 0 done; 1 the input could not be read or converted
// (nothing written; with --all, the files named before were); 2 the
// command line is wrong.
#include "programs/converter.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_error.h"
#include "convert/file_io.h"
#include "convert/input_reader.h"
#include "convert/nec/listing.h"
#include "convert/output_writer.h"
#include "convert/pattern/conversion.h"
#include "convert/pattern/grid.h"
#include "convert/text_lines.h"
#include "programs/memory_ending.h"
#include "programs/option_table.h"

namespace kalmur::convert {
namespace {

// What differs between the two names: the words, and which options the
// command line takes. Everything else is one program.
struct Profile {
  const char* program;
  const char* operand;  // the input's name in the help
  const char* usage;
  const char* description;
  const char* exit_status;
  const char* empty_value;  // the end of the refusal of an empty value
  bool listings_only;       // nec2pat: a listing, streamed, and no output format
};

constexpr Profile kalmur_convert_profile{
    "kalmur-convert",
    "INPUT",
    "Usage: kalmur-convert [--to pat|msi|csv] [OPTION]... [-o FILE] INPUT\n"
    "       kalmur-convert --all [--dbi] [--turn DEG] [-o DIR [--sync]] INPUT\n"
    "       kalmur-convert --list [--json] INPUT\n",
    "Converts INPUT, told by its content, into a pattern file for kalmur and kalmur1\n"
    "(the default), an MSI antenna file or CSV, written to standard output or to FILE.\n"
    "INPUT is a NEC-2 deck (run through nec2c, or the engine NEC2C names), a NEC-2\n"
    "output listing, an MSI antenna file (.msi, .pln), a CSV pattern with the\n"
    "header theta,phi,gain_dbi, or an openEMS far field (HDF5: one table a\n"
    "frequency).\n",
    "Exit status: 0 done, 1 the input cannot be read or converted, 2 usage error.\n",
    " needs a value, not an empty one",
    false};

constexpr Profile nec2pat_profile{
    "nec2pat",
    "NEC_OUTPUT",
    "Usage: nec2pat [--table N] [--dbi] [--turn DEG] [-o FILE.pat [--sync]] NEC_OUTPUT\n"
    "       nec2pat --all [--dbi] [--turn DEG] [-o DIR [--sync]] NEC_OUTPUT\n"
    "       nec2pat --list [--json] NEC_OUTPUT\n",
    "Converts a radiation pattern table of nec2c's output listing into a pattern file\n"
    "for kalmur and kalmur1, written to standard output or to FILE.pat.\n",
    "Exit status: 0 done, 1 the listing cannot be read or converted, 2 usage error.\n",
    " needs a file name, not an empty one",
    true};

// The name the program runs under, for the words it says; set before any
// of them can be said (out of memory before main says it by the name the
// system started it under).
const Profile* running = nullptr;

const char* program_name() { return running ? running->program : program_invocation_short_name; }

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  bool list = false;  // list the tables instead of converting one
  bool all = false;   // every table, each into a pattern file of its own
  bool json = false;  // the list as JSON
  bool dbi = false;   // the levels as the source gives them
  bool sync = false;  // wait until the file is on the disk before ending
  std::optional<std::string> format_name, rebuild_name, elevation_text;
  OutputOptions output;
  ReadOptions read;
  std::optional<std::string> output_path;
  std::string input_path;
};

// A wrong command line: its message goes out with the usage, status 2.
struct UsageError {
  std::string message;
};

std::optional<std::string> table_counts_from_1(int n) {
  return n < 1 ? std::optional<std::string>("--table counts from 1") : std::nullopt;
}

std::optional<std::string> turn_in_steps(int deg) {
  return deg % azimuth_step_deg != 0 ? std::optional<std::string>("--turn takes a multiple of 10 degrees")
                                     : std::nullopt;
}

// nec2pat's options, one line each; the help wraps each sentence beside
// the option's names.
void declare_listing_options(OptionTable& table, CommandLine& line) {
  ConversionOptions& options = line.output.pattern;
  table.whole_number("--table", "N", options.table_number,
                     "convert the Nth pattern table of the listing (default 1)", table_counts_from_1);
  table.flag("--dbi", line.dbi,
             "keep the gains in dBi; by default they are relative to the table's largest total gain, so that the "
             "highest level is 0 dB");
  table.whole_number("--turn", "DEG", options.turn_deg,
                     "rotate the pattern DEG degrees (a multiple of 10) about the vertical axis: what stood at "
                     "azimuth A stands at A + DEG",
                     turn_in_steps);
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

void declare_all_options(OptionTable& table, CommandLine& line) {
  table.file("--to", "FORMAT", line.format_name,
             "write a pattern file (pat, the default), an MSI antenna file (msi) or CSV (csv)");
  table.file("-o", "FILE", line.output_path, "write FILE, replacing it only once the whole file is written");
  table.flag("--sync", line.sync, "wait until FILE is on the disk before ending");
  table.whole_number("--table", "N", line.output.pattern.table_number,
                     "convert the Nth pattern table of the input (default 1)", table_counts_from_1);
  table.flag("--dbi", line.dbi,
             "pattern file: keep the gains in dBi; by default they are relative to the table's largest total gain, "
             "so that the highest level is 0 dB");
  table.whole_number("--turn", "DEG", line.output.pattern.turn_deg,
                     "pattern file: rotate the pattern DEG degrees (a multiple of 10) about the vertical axis",
                     turn_in_steps);
  table.file("--rebuild", "METHOD", line.rebuild_name,
             "MSI input: rebuild the pattern in 3-D from the two cuts by summing them (sum, the default) or by "
             "weighting them crosswise (weighted)");
  table.file("--elevation", "DEG", line.elevation_text,
             "MSI output: take the horizontal cut DEG degrees above the horizon (default 0)");
  table.flag("--list", line.list,
             "print one line per pattern table of the input and its figures in dBi (from every direction, before "
             "the thinning to the pattern file's azimuths), and write nothing");
  table.flag("--json", line.json, "with --list: the tables' figures as one JSON array");
  table.flag("--all", line.all,
             "write every table as a pattern file, each to STEM_NN_FREQMHz.pat in the current folder or the folder "
             "-o names (STEM the input's name, NN the table's number), all relative to the largest total gain of "
             "the whole input; print each name");
}

void declare_options(OptionTable& table, CommandLine& line) {
  if (running->listings_only) {
    declare_listing_options(table, line);
  } else {
    declare_all_options(table, line);
  }
}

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
      return refusal.option + running->empty_value;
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
  OptionTable table(running->program, running->operand, files);
  declare_options(table, line);
  return std::string(running->usage) + "\n" + running->description + "\n" + table.options_text() + "\n" +
         running->exit_status;
}

OutputFormat format_named(const std::string& name) {
  if (name == "pat") return OutputFormat::Pattern;
  if (name == "msi") return OutputFormat::Msi;
  if (name == "csv") return OutputFormat::Csv;
  throw UsageError{"--to takes pat, msi or csv, not '" + name + "'"};
}

Rebuild rebuild_named(const std::string& name) {
  if (name == "sum") return Rebuild::Summing;
  if (name == "weighted") return Rebuild::CrossWeighted;
  throw UsageError{"--rebuild takes sum or weighted, not '" + name + "'"};
}

double elevation_in(const std::string& text) {
  const std::optional<double> elevation = finite_number(text);
  if (!elevation || *elevation < -90 || *elevation > 90) {
    throw UsageError{"--elevation takes degrees from -90 to 90, not '" + text + "'"};
  }
  return *elevation;
}

// What nec2pat's --list and --all go without.
void check_listing_combinations(const OptionTable& table, const CommandLine& line) {
  for (const char* option : {"--table", "--dbi", "--turn", "-o", "--sync"}) {
    if (line.list && table.given(option)) throw UsageError{"--list takes no other option"};
  }
  if (line.all && line.list) throw UsageError{"--list takes no other option"};
  if (line.all && table.given("--table")) throw UsageError{"--all converts every table: it takes no --table"};
  if (line.json && !line.list) throw UsageError{"--json goes with --list"};
}

// The options that only one output takes, and what --list and --all go
// without.
void check_combinations(const OptionTable& table, const CommandLine& line) {
  if (line.list) {
    for (const char* option : {"--to", "-o", "--sync", "--table", "--dbi", "--turn", "--elevation", "--all"}) {
      if (table.given(option)) throw UsageError{"--list takes no option that writes (" + std::string(option) + ")"};
    }
  }
  const OutputFormat format = line.output.format;
  for (const char* option : {"--dbi", "--turn"}) {
    if (format != OutputFormat::Pattern && table.given(option)) {
      throw UsageError{std::string(option) + " is for a pattern file (--to pat); MSI and CSV are always in dBi"};
    }
  }
  if (format != OutputFormat::Msi && table.given("--elevation")) throw UsageError{"--elevation is for --to msi"};
  if (line.all) {
    if (table.given("--table")) throw UsageError{"--all converts every table: it takes no --table"};
    if (format != OutputFormat::Pattern) throw UsageError{"--all writes pattern files (--to pat)"};
  }
  if (line.sync && !line.output_path) throw UsageError{"--sync goes with -o FILE"};
  if (line.json && !line.list) throw UsageError{"--json goes with --list"};
}

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::vector<std::string> files;
  OptionTable table(running->program, running->operand, files);
  declare_options(table, line);
  const OptionReading reading = table.read(arguments);
  if (reading.refusal) throw UsageError{told(*reading.refusal)};
  line.action = reading.action;
  if (line.action != CommandLineAction::Run) return line;
  if (running->listings_only) {
    if (files.size() != 1) {
      throw UsageError{files.empty() ? "no NEC output listing named" : "more than one listing named"};
    }
    check_listing_combinations(table, line);
  } else {
    if (files.size() != 1) throw UsageError{files.empty() ? "no input named" : "more than one input named"};
    if (line.format_name) line.output.format = format_named(*line.format_name);
    if (line.rebuild_name) line.read.rebuild = rebuild_named(*line.rebuild_name);
    if (line.elevation_text) line.output.msi.elevation_deg = elevation_in(*line.elevation_text);
    check_combinations(table, line);
  }
  if (line.dbi) line.output.pattern.scale = LevelScale::Dbi;
  line.input_path = files.front();
  line.output.pattern.source_name = line.input_path;
  return line;
}

void write_to_standard_output(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ConversionError("cannot write to standard output");
  }
}

// The input's tables; a listing keeps its comments, the free text of its
// pattern files.
struct Source {
  Listing listing;  // nec2pat's listing
  Input input;      // any other input
  std::span<const PatternTable> tables() const {
    return running->listings_only ? std::span<const PatternTable>(listing.tables) : input.tables;
  }
};

Source read_source(const CommandLine& line) {
  Source source;
  if (running->listings_only) {
    source.listing = read_listing_file(line.input_path);
  } else {
    source.input = read_input(line.input_path, line.read);
  }
  return source;
}

const PatternTable& table_numbered(const Source& source, int table_number) {
  if (running->listings_only) return table_numbered(source.listing, table_number);
  const std::size_t count = source.input.tables.size();
  if (static_cast<std::size_t>(table_number) > count) {
    throw ConversionError("no pattern table " + std::to_string(table_number) + ": it holds " +
                          std::to_string(count) + " (1 to " + std::to_string(count) + ")");
  }
  return source.input.tables[static_cast<std::size_t>(table_number - 1)];
}

void list_tables(const Source& source, const CommandLine& line) {
  const FiguresFormat format = line.json ? FiguresFormat::Json : FiguresFormat::Text;
  write_to_standard_output(running->listings_only ? table_list(source.listing, line.input_path, format)
                                                  : table_list(source.input.tables, line.input_path, format));
}

// An antenna file's NAME: the source's title, or the input's file name.
std::string antenna_name(const PatternTable& table, const std::string& input_path) {
  for (const std::string& label : table.labels) {
    if (!trimmed(label).empty()) return label;
  }
  return std::filesystem::path(input_path).filename().string();
}

// Above 0 dBi a pattern may reach past the screen's edge.
void warn_when_above_zero(double largest_dbi) {
  if (largest_dbi <= 0) return;
  std::fprintf(stderr,
               "%s: warning: the largest total gain is %.2f dBi, above 0 dB: the picture may not fit the "
               "screen (a pattern of one level everywhere fits up to about +3.5 dB in kalmur, +4 dB in kalmur1)\n",
               program_name(), largest_dbi);
}

// A patch joins two rows: a listing's table of one vertical angle (one
// cut) gives kalmur nothing to draw.
void warn_when_one_row(std::span<const PatternTable> tables) {
  if (!running->listings_only) return;
  for (const PatternTable& table : tables) {
    if (make_grid(table).rows.size() != 1) continue;
    std::fprintf(stderr,
                 "%s: warning: the table holds a single cut (one vertical angle), and one row makes no "
                 "surface: kalmur draws it as a polar plot with --polar az\n",
                 program_name());
    return;
  }
}

double largest_dbi_of(std::span<const PatternTable> tables) {
  double largest_dbi = largest_total_db(tables.front()) + tables.front().dbi_at_0_db;
  for (const PatternTable& table : tables) {
    largest_dbi = std::max(largest_dbi, largest_total_db(table) + table.dbi_at_0_db);
  }
  return largest_dbi;
}

void convert(const Source& source, CommandLine line) {
  const PatternTable& table = table_numbered(source, line.output.pattern.table_number);
  line.output.msi.name = antenna_name(table, line.input_path);
  const std::string text = running->listings_only ? convert_listing(source.listing, line.output.pattern)
                                                  : output_text(table, line.output);
  if (line.output_path) {
    replace_file({.path = *line.output_path,
                  .input_path = line.input_path,
                  .sync = line.sync ? Sync::ToDisk : Sync::No,
                  .kind = &file_kind_of(line.output.format)},
                 text);
  } else {
    write_to_standard_output(text);
  }
  if (line.output.format == OutputFormat::Pattern && line.output.pattern.scale == LevelScale::Dbi) {
    warn_when_above_zero(largest_dbi_of(std::span(&table, 1)));
  }
  warn_when_one_row(std::span(&table, 1));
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
void convert_all(const Source& source, const CommandLine& line) {
  const std::filesystem::path folder = sweep_folder(line);
  const std::string stem = std::filesystem::path(line.input_path).stem().string();
  const Sync sync = line.sync ? Sync::ToDisk : Sync::No;
  const auto save = [&](const SweepFile& file) {
    const std::string path = (folder / file.name).string();
    try {
      replace_file({.path = path, .input_path = line.input_path, .sync = sync}, file.text);
    } catch (const SaveFailure& failure) {
      throw SaveFailure(path + ": " + failure.what());  // the file among the others
    }
    write_to_standard_output(path + "\n");
  };
  if (running->listings_only) {
    convert_sweep(source.listing, line.output.pattern, stem, save);
  } else {
    convert_sweep(source.input.tables, line.output.pattern, stem, save);
  }
  if (line.output.pattern.scale == LevelScale::Dbi) warn_when_above_zero(largest_dbi_of(source.tables()));
  warn_when_one_row(source.tables());
}

int run(const CommandLine& line) {
  try {
    const Source source = read_source(line);
    if (line.list) {
      list_tables(source, line);
    } else if (line.all) {
      convert_all(source, line);
    } else {
      convert(source, line);
    }
    return EXIT_SUCCESS;
  } catch (const ConversionError& error) {
    if (error.line_number() > 0) {
      std::fprintf(stderr, "%s: %s:%d: %s\n", program_name(), line.input_path.c_str(), error.line_number(),
                   error.what());
    } else {
      std::fprintf(stderr, "%s: %s: %s\n", program_name(), line.input_path.c_str(), error.what());
    }
    return EXIT_FAILURE;
  } catch (const SaveFailure& failure) {
    // With --all the failure names its file itself.
    const std::string told = line.all ? failure.what() : *line.output_path + ": " + failure.what();
    std::fprintf(stderr, "%s: cannot write %s\n", program_name(), told.c_str());
    return EXIT_FAILURE;
  }
}

int main_with(std::span<const std::string_view> arguments) {
  try {
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
      case CommandLineAction::ShowHelp:
        std::fputs(help_text().c_str(), stdout);
        return EXIT_SUCCESS;
      case CommandLineAction::ShowVersion:
        std::printf("%s\n", version_line(program_name()).c_str());
        return EXIT_SUCCESS;
      case CommandLineAction::Refuse:
      case CommandLineAction::Run:
        break;
    }
    return run(line);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s\n%s", program_name(), error.message.c_str(), running->usage);
    return 2;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program_name());
    return EXIT_FAILURE;
  }
}

std::string_view name_at_the_ending() { return program_name(); }

// In place before any static object is made: memory can run out there
// already.
struct MemoryEndingFromTheStart {
  MemoryEndingFromTheStart() { end_without_memory_as({name_at_the_ending, ": out of memory\n", EXIT_FAILURE}); }
};
[[gnu::init_priority(101)]] MemoryEndingFromTheStart memory_ending_from_the_start;

}  // namespace

int converter_main(int argc, char** argv, ConverterName name) {
  running = name == ConverterName::Nec2pat ? &nec2pat_profile : &kalmur_convert_profile;
  // A file size limit is a write error ("File too large") told like any
  // other, not an ending without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  int status = main_with(arguments);
  // What went to standard output is only written once it is closed: a
  // file on a network or a failing disk may refuse it there.
  // (A standard output the caller closed is no failure.)
  const bool closed = std::fflush(stdout) == 0 && (::close(STDOUT_FILENO) == 0 || errno == EBADF);
  if (!closed && status == EXIT_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program_name(), std::strerror(errno));
    status = EXIT_FAILURE;
  }
  return status;
}

}  // namespace kalmur::convert
