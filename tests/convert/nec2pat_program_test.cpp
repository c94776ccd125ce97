// The nec2pat program as a user runs it: its command line, what it writes
// where, its refusals, and the whole way from a deck through nec2c and
// nec2pat to kalmur's picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "convert/nec/listing.h"
#include "render/palette.h"
#include "tests/convert/nec/nec_listing.h"
#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line with its output streams caught.
Outcome run_shell(const std::string& command_line) {
  const fs::path folder = convert_test_folder();
  const fs::path out = folder / "stdout", err = folder / "stderr";
  const std::string command = command_line + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(out), file_text(err)};
}

Outcome nec2pat(const std::string& arguments) { return run_shell("'" KALMUR_BINARY_DIR "/nec2pat' " + arguments); }

std::string quoted(const fs::path& path) {
  std::string text = "'";  // built piece by piece: GCC 12 warns wrongly about "'" + text + "'"
  text += path.string();
  text += '\'';
  return text;
}

TEST(Nec2patProgram, CommandLines) {
  const std::string yagi = quoted(nec_listing_path("examples/yagi_over_ground.nec"));
  const std::string two = quoted(nec_listing_path("tests/convert/decks/yagi_two_frequencies.nec"));
  const std::string deck = "'" KALMUR_SOURCE_DIR "/examples/yagi_over_ground.nec'";
  const std::string one_cut = quoted(nec_listing_path("tests/convert/decks/dipole_one_cut.nec"));
  struct Case {
    std::string arguments;
    int status;
    std::string out, err;  // text each stream must hold; empty: the stream stays empty
  };
  const Case cases[] = {
      {"--help", 0, "Usage: nec2pat [--table N]", ""},
      {"--version", 0, "nec2pat ", ""},
      {"", 2, "", "no NEC output listing named"},
      {"--turn 15 " + yagi, 2, "", "--turn takes a multiple of 10"},
      {"--turn x " + yagi, 2, "", "--turn takes a whole number"},
      {"--table 0 " + yagi, 2, "", "--table counts from 1"},
      {"--table", 2, "", "--table needs a value"},
      {"--colour " + yagi, 2, "", "unknown option --colour"},
      {"-x.out", 2, "", "unknown option -x.out; a file name that starts with '-' goes after '--': nec2pat -- -x.out"},
      {"--dbi=yes " + yagi, 2, "", "--dbi takes no value"},
      {"--table=1 --turn=-90 -o", 2, "", "-o needs a value"},
      {"--table 2 --help", 0, "Usage: nec2pat [--table N]", ""},
      {yagi + " " + two, 2, "", "more than one listing"},
      {"--list --dbi " + two, 2, "", "--list takes no other option"},
      {"--all --table 2 " + two, 2, "", "--all converts every table: it takes no --table"},
      {"--all --list " + two, 2, "", "--list takes no other option"},
      {"/nonexistent/deck.out", 1, "", "nec2pat: /nonexistent/deck.out: cannot open it: No such file"},
      {deck, 1, "", ":1: not a NEC-2 output listing"},
      {"--table 4 " + two, 1, "", "no pattern table 4: the listing holds 3"},
      {"--list " + two, 0,
       "1  14 MHz  370 directions  THETA 0 to 90 step 10  PHI 0 to 360 step 10  largest total gain 11.61 dBi\n"
       "   frequency        14 MHz\n",
       ""},
      {"--list " + two, 0,
       "2  14.4 MHz  370 directions  THETA 0 to 90 step 10  PHI 0 to 360 step 10  largest total gain 11.92 dBi\n"
       "   frequency        14.4 MHz\n",
       ""},
      {"--json " + two, 2, "", "--json goes with --list"},
      {"--dbi " + yagi, 0, "LEVELS IN DBI", "warning: the largest total gain is 11.89 dBi"},
      {"-- " + yagi, 0, "ANGLE", ""},
      {one_cut, 0, "ANGLE",
       "nec2pat: warning: the table holds a single cut (one vertical angle), and one row makes no surface: kalmur "
       "draws it as a polar plot with --polar az"},
      {"--table=2 --turn=-90 " + two, 0, "ANGLE", ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = nec2pat(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.err;
    auto holds = [](const std::string& stream, const std::string& text) {
      return text.empty() ? stream.empty() : stream.find(text) != std::string::npos;
    };
    EXPECT_TRUE(holds(outcome.out, c.out)) << c.arguments << ": standard output\n" << outcome.out.substr(0, 400);
    EXPECT_TRUE(holds(outcome.err, c.err)) << c.arguments << ": standard error\n" << outcome.err;
    if (c.status == 1) {
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.arguments;
    }
  }
}

// -o writes the same text as standard output, and a refused conversion
// leaves the old file as it was with nothing beside it.
TEST(Nec2patProgram, OutputFileReplacedOnlyWhenComplete) {
  const fs::path folder = convert_test_folder() / "output";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / "yagi.pat";
  const std::string yagi = quoted(nec_listing_path("examples/yagi_over_ground.nec"));
  const std::string phi3 = quoted(nec_listing_path("tests/convert/decks/dipole_phi3.nec"));

  const std::string old_pattern = "the old pattern\r\nANGLE\r\n";
  std::ofstream(target) << old_pattern;
  ASSERT_EQ(nec2pat("-o " + quoted(target) + " " + phi3).status, 1);
  EXPECT_EQ(file_text(target), old_pattern);

  const Outcome written = nec2pat("-o " + quoted(target) + " " + yagi);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(written.out.empty());
  EXPECT_EQ(file_text(target), nec2pat(yagi).out);

  EXPECT_EQ(nec2pat("-o " + quoted(folder / "missing" / "yagi.pat") + " " + yagi).status, 1);
  const fs::path a_folder = folder / "folder.pat";
  fs::create_directory(a_folder);
  const Outcome over_folder = nec2pat("-o " + quoted(a_folder) + " " + yagi);
  EXPECT_EQ(over_folder.status, 1);
  EXPECT_NE(over_folder.err.find("cannot write " + a_folder.string() + ": it is a folder"), std::string::npos)
      << over_folder.err;
  EXPECT_TRUE(fs::is_directory(a_folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
      << "no temporary file is left beside yagi.pat and folder.pat";
}

// --all writes every table of a sweep, named in table order, each file
// what --table N writes (in dBi, where no shared reference moves the
// levels); standard output names each file as it is written.
TEST(Nec2patProgram, EveryTableOfASweepIntoAFolder) {
  const fs::path folder = convert_test_folder() / "sweep";
  fs::remove_all(folder);
  const std::string sweep = quoted(nec_listing_path("tests/convert/decks/yagi_sweep.nec"));
  const Outcome written = nec2pat("--all --dbi -o " + quoted(folder) + " " + sweep);
  ASSERT_EQ(written.status, 0) << written.err;
  const char* names[] = {"yagi_sweep_1_27.500MHz.pat", "yagi_sweep_2_28.000MHz.pat", "yagi_sweep_3_28.500MHz.pat",
                         "yagi_sweep_4_29.000MHz.pat", "yagi_sweep_5_29.500MHz.pat"};
  std::string listed;
  for (const char* name : names) listed += (folder / name).string() + "\n";
  EXPECT_EQ(written.out, listed);
  for (int number = 1; number <= 5; ++number) {
    const fs::path file = folder / names[number - 1];
    EXPECT_EQ(file_text(file), nec2pat("--dbi --table " + std::to_string(number) + " " + sweep).out) << file;
  }
  // In the current folder by default, each name printed as written.
  const Outcome here = run_shell("cd " + quoted(folder) + " && '" KALMUR_BINARY_DIR "/nec2pat' --all " + sweep);
  EXPECT_EQ(here.status, 0) << here.err;
  EXPECT_EQ(here.out.substr(0, here.out.find('\n')), names[0]);
}

// A file of the sweep that cannot be written stops the conversion there:
// what stood at its name is kept, the files before it stand whole and
// were named, no temporary file is left.
TEST(Nec2patProgram, SweepStopsAtAFileItMayNotReplace) {
  const fs::path folder = convert_test_folder() / "sweep_kept";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path third = folder / "yagi_sweep_3_28.500MHz.pat";
  std::ofstream(third) << "a letter, no pattern\n";
  const std::string sweep = quoted(nec_listing_path("tests/convert/decks/yagi_sweep.nec"));
  const Outcome refused = nec2pat("--all -o " + quoted(folder) + " " + sweep);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("nec2pat: cannot write " + third.string() + ": "), std::string::npos) << refused.err;
  EXPECT_EQ(file_text(third), "a letter, no pattern\n");
  EXPECT_EQ(std::count(refused.out.begin(), refused.out.end(), '\n'), 2) << refused.out;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

  const fs::path not_a_folder = folder / "yagi_sweep_1_27.500MHz.pat";
  const Outcome into_a_file = nec2pat("--all -o " + quoted(not_a_folder) + " " + sweep);
  EXPECT_EQ(into_a_file.status, 1);
  EXPECT_NE(into_a_file.err.find(not_a_folder.string() + ": it is no folder"), std::string::npos) << into_a_file.err;
}

// A listing with one pattern table of `rows` data lines.
void write_listing_with_rows(const fs::path& path, std::size_t rows) {
  std::ofstream file(path, std::ios::binary);
  file << "  NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n\n"
          "  - - - RADIATION PATTERNS - - -\n\n"
          " ---- ANGLES -----     - POWER GAINS -\n"
          "  THETA      PHI       VERTC   HORIZ   TOTAL\n"
          " DEGREES   DEGREES        DB       DB       DB\n";
  const std::string row = "    0.00      0.00     -1.00  -999.99    -1.00\n";
  for (std::size_t i = 0; i < rows; ++i) file << row;
  file << "\n";
}

// What a finished run of nec2pat did: its status, its message, the bytes
// it read (its own program and libraries included) and its peak memory.
struct MeasuredRun {
  int status = -1;
  int signal = 0;
  std::string err;
  long long bytes_read = -1;
  long peak_memory_kib = -1;
};

MeasuredRun measured_nec2pat(const std::string& input, rlim_t address_space_bytes = RLIM_INFINITY) {
  const fs::path err = convert_test_folder() / "measured_stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open("/dev/null", O_WRONLY);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    const rlimit limit{address_space_bytes, address_space_bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execl(KALMUR_BINARY_DIR "/nec2pat", "nec2pat", input.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  MeasuredRun run;
  siginfo_t info{};
  // The process stays a zombie until reaped: its reading counts are read
  // from /proc first.
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; io >> key;) {
    long long value = 0;
    io >> value;
    if (key == "rchar:") run.bytes_read = value;
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.err = file_text(err);
  run.peak_memory_kib = usage.ru_maxrss;
  return run;
}

// Whatever the input's size, the listing is read in bounded memory and a
// refusal comes after a bounded number of bytes.
TEST(Nec2patProgram, ReadsInBoundedMemory) {
  const fs::path folder = convert_test_folder();
  const fs::path sparse = folder / "sparse.out";
  { std::ofstream create(sparse); }
  fs::resize_file(sparse, 1ull << 30);
  const fs::path too_many = folder / "too_many_directions.out";
  write_listing_with_rows(too_many, convert::most_directions_in_all + 1);
  const long long listing_bytes = static_cast<long long>(fs::file_size(too_many));
  struct Case {
    std::string input;
    std::string message;
    long long most_bytes_read;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero:1: a line of more than 4096 characters", 1 << 20},
      {sparse.string(), ":1: a line of more than 4096 characters", 1 << 20},
      {too_many.string(), ":250008: more than 250000 directions", listing_bytes + (1 << 20)},
  };
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer keeps freed blocks aside and pads every block:
  // the bound is looser there, but a reading that grew with its input
  // would still pass it by far.
  constexpr long long most_peak_kib = 400 * 1024;
#else
  constexpr long long most_peak_kib = 50 * 1024;
#endif
  for (const Case& c : cases) {
    const MeasuredRun run = measured_nec2pat(c.input);
    EXPECT_EQ(run.status, 1) << c.input << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.input << ": " << run.err;
    EXPECT_GE(run.bytes_read, 0) << c.input;
    EXPECT_LE(run.bytes_read, c.most_bytes_read) << c.input;
    EXPECT_LT(run.peak_memory_kib, most_peak_kib) << c.input;
  }
}

// Memory running out ends the converter with its message and status 1,
// never with an uncaught exception's abort.
TEST(Nec2patProgram, OutOfMemoryIsTold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  const fs::path listing = convert_test_folder() / "large.out";
  write_listing_with_rows(listing, convert::most_directions_in_all);
  const MeasuredRun run = measured_nec2pat(listing.string(), 12 << 20);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "nec2pat: out of memory\n");
}

// Deck -> nec2c -> nec2pat -> each program headless: the stop report and a
// surface in the level colours.
TEST(Nec2patProgram, FromADeckToAPicture) {
  const fs::path folder = convert_test_folder();
  const fs::path pattern = folder / "yagi_turned.pat";
  const fs::path png = folder / "yagi_turned.png";
  const Outcome converted =
      nec2pat("--turn 90 -o " + quoted(pattern) + " " + quoted(nec_listing_path("examples/yagi_over_ground.nec")));
  ASSERT_EQ(converted.status, 0) << converted.err;
  for (const std::string program : {"kalmur", "kalmur1"}) {
    fs::remove(png);
    const Outcome drawn = run_shell("printf '%s\\n' " + quoted(pattern) + " | KALMUR_DISPLAY=none KALMUR_SCREEN=" +
                                    quoted(png) + " '" KALMUR_BINARY_DIR "/" + program + "'");
    EXPECT_EQ(drawn.status, 0) << program << "\n" << drawn.out;
    EXPECT_NE(drawn.out.find("STOP in "), std::string::npos) << program << "\n" << drawn.out;
    const std::optional<DecodedPng> picture = decode_png(file_bytes(png.string()));
    ASSERT_TRUE(picture.has_value()) << program;
    const auto level_pixels = std::count_if(picture->pixels.begin(), picture->pixels.end(), [](std::uint8_t pixel) {
      return pixel >= first_level_attribute && pixel <= last_level_attribute;
    });
    EXPECT_GT(level_pixels, 2000) << program << ": the surface in the level colours";
  }
}

}  // namespace
}  // namespace kalmur::testing
