// The engine is started with an argument list (never through a shell, so
// no name in a path is ever read as a command), in a folder of its own,
// since it may leave files beside its listing, with its messages caught
// in a file there to tell the user when it fails.
#include "convert/nec/nec_deck.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "convert/conversion_error.h"
#include "convert/file_io.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

// What the engine says is told up to this many of its last lines.
constexpr std::size_t lines_told = 4;

class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/kalmur-convert-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      throw ConversionError(std::string("cannot make a temporary folder to run the engine in: ") + std::strerror(errno));
    }
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string absolute_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
  return resolved;
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The last `count` lines of text that hold anything, joined.
std::string last_lines(const std::string& text, std::size_t count) {
  std::vector<std::string_view> filled;
  for (std::string_view line : lines_of(text)) {
    if (!trimmed(line).empty()) filled.push_back(trimmed(line));
  }
  std::string told;
  const std::size_t first = filled.size() > count ? filled.size() - count : 0;
  for (std::size_t i = first; i < filled.size(); ++i) told += (told.empty() ? "" : " / ") + std::string(filled[i]);
  return told;
}

// In the child: its output to the messages file, its input from nothing,
// then the engine; an exec that fails sends its errno up the pipe.
[[noreturn]] void start_engine(const std::string& engine, const std::string& deck, int error_pipe) {
  const int messages = ::open("messages", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (messages >= 0) {
    ::dup2(messages, STDOUT_FILENO);
    ::dup2(messages, STDERR_FILENO);
  }
  if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
  std::vector<std::string> arguments{engine, "-i", deck, "-o", "listing"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execvp(engine.c_str(), argv.data());
  const int error = errno;
  if (::write(error_pipe, &error, sizeof error) < 0) {}
  ::_exit(127);
}

struct EngineRun {
  int exec_error = 0;  // errno of a failed start
  int status = 0;      // as waitpid gives it
};

EngineRun run_engine(const std::string& engine, const std::string& deck, const PrivateFolder& folder) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw ConversionError(std::string("cannot start ") + engine + ": " + std::strerror(errno));
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    throw ConversionError(std::string("cannot start ") + engine + ": " + std::strerror(error));
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    start_engine(engine, deck, pipe_ends[1]);
  }
  ::close(pipe_ends[1]);
  EngineRun run;
  while (::read(pipe_ends[0], &run.exec_error, sizeof run.exec_error) < 0 && errno == EINTR) {}
  ::close(pipe_ends[0]);
  while (::waitpid(child, &run.status, 0) < 0 && errno == EINTR) {}
  return run;
}

std::string said(const std::string& what) { return what.empty() ? "" : ": it said: " + what; }

}  // namespace

std::string nec_engine() {
  const char* engine = std::getenv("NEC2C");
  return engine && *engine ? engine : "nec2c";
}

Listing run_nec_deck(const std::string& deck_path) {
  const std::string engine = nec_engine();
  const std::string deck = absolute_path(deck_path);
  const PrivateFolder folder;
  const EngineRun run = run_engine(engine, deck, folder);
  if (run.exec_error != 0) {
    throw ConversionError("cannot run " + engine + ": " + std::strerror(run.exec_error) +
                          (run.exec_error == ENOENT ? " (install Debian's nec2c, or name the engine in NEC2C)" : ""));
  }
  const std::string listing_path = folder.path() + "/listing";
  const std::string messages = last_lines(file_text(folder.path() + "/messages"), lines_told);
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    const std::string ending = WIFEXITED(run.status) ? "exit status " + std::to_string(WEXITSTATUS(run.status))
                                                     : "signal " + std::to_string(WTERMSIG(run.status));
    // The engine tells a deck's error as the last line of its listing.
    const std::string listing_end = last_lines(file_text(listing_path), 1);
    std::string what = messages;
    if (!listing_end.empty()) what += (what.empty() ? "" : " / ") + listing_end;
    throw ConversionError(engine + " failed on the deck (" + ending + ")" + said(what));
  }
  if (!std::filesystem::exists(listing_path)) throw ConversionError(engine + " wrote no listing" + said(messages));
  try {
    Listing listing = read_listing_file(listing_path);
    if (listing.tables.empty()) {
      throw ConversionError(engine + " computed no radiation pattern: the deck needs an RP card" + said(messages));
    }
    return listing;
  } catch (const ConversionError& error) {
    if (error.line_number() == 0) throw;
    throw ConversionError("the listing " + engine + " wrote: line " + std::to_string(error.line_number()) + ": " +
                          error.what() + said(messages));
  }
}

}  // namespace kalmur::convert
