// The PNG writer. The picture is 4 bits a pixel, palette type: each pixel
// keeps its colour attribute, so a saved screen can be compared pixel by
// pixel with the screen in memory. The fastest compression level keeps a
// save to a few milliseconds; the picture is mostly one colour anyway.
#include "platform/screen_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/break_request.h"

namespace kalmur {

namespace {

constexpr int bits_per_pixel = 4;
constexpr std::size_t packed_row_bytes = Screen::width / 2;
constexpr int fastest_compression = 1;

// Two pixels a byte, the left one in the high half.
std::vector<std::uint8_t> packed_pixels(const Screen& screen) {
  std::vector<std::uint8_t> packed(packed_row_bytes * Screen::height);
  const auto& pixels = screen.pixels();
  for (std::size_t i = 0; i < packed.size(); ++i) {
    packed[i] = static_cast<std::uint8_t>((pixels[2 * i] & 0x0F) << 4 | (pixels[2 * i + 1] & 0x0F));
  }
  return packed;
}

struct SinkState {
  const ByteSink* sink;
  std::exception_ptr error;
};

void write_to_sink(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<SinkState*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    (*state->sink)(std::span<const std::uint8_t>(data, length));
  } catch (...) {
    state->error = std::current_exception();
    failed = true;
  }
  // Leaves through libpng's long jump, outside the handler above.
  if (failed) png_error(png, "the byte sink failed");
}

void flush_nothing(png_structp) {}
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

void set_palette(png_structp png, png_infop info, const std::array<Rgb6, 16>& palette) {
  std::array<png_color, 16> colours{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {component_to_8bit(palette[i].red), component_to_8bit(palette[i].green),
                  component_to_8bit(palette[i].blue)};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
}

// libpng reports an error by a long jump back into this frame, which holds
// nothing that needs a destructor.
bool encode(png_structp png, png_infop info, const Screen& screen, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, Screen::width, Screen::height, bits_per_pixel, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  set_palette(png, info, screen.palette());
  png_set_compression_level(png, fastest_compression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::uint8_t component_to_8bit(std::uint8_t component) {
  // c x 255 / 63 never falls on a half, so adding 31 before the division rounds it.
  return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

void write_png(const Screen& screen, const ByteSink& sink) {
  std::vector<std::uint8_t> packed = packed_pixels(screen);
  std::array<png_bytep, Screen::height> rows{};
  for (int y = 0; y < Screen::height; ++y) rows[y] = &packed[static_cast<std::size_t>(y) * packed_row_bytes];

  SinkState state{&sink, nullptr};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &state, write_to_sink, flush_nothing);
    written = encode(png, info, screen, rows.data());
  }
  png_destroy_write_struct(&png, &info);
  if (state.error) std::rethrow_exception(state.error);
  if (!written) throw std::runtime_error("the PNG could not be encoded");
}

namespace {

constexpr int most_links_followed = 40;
constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The temporary file being written, for the emergency clean-up of a
// signal handler: a fixed buffer, set and cleared around each save.
char unfinished_file[4096];
volatile std::sig_atomic_t unfinished_file_set = 0;

void remove_unfinished_file() {
  if (unfinished_file_set) ::unlink(unfinished_file);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_in_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the save will replace: the path itself, or the file its chain of
// symlinks ends at (which need not exist yet). Empty when the chain is too
// long, with the reason in `problem`.
std::string final_target(std::string path, std::string& problem) {
  for (int hops = 0; hops <= most_links_followed; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
      problem = std::strerror(errno);
      return {};
    }
    std::string next(link.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  problem = std::strerror(ELOOP);
  return {};
}

bool starts_as_png(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  std::array<std::uint8_t, png_signature.size()> head{};
  const ssize_t count = ::read(fd, head.data(), head.size());
  ::close(fd);
  return count == static_cast<ssize_t>(head.size()) && head == png_signature;
}

// Why the target may not be replaced, or "". `existing` is filled when it
// exists.
std::string refusal(const std::string& target, std::optional<struct stat>& existing) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
  std::string problem;
  if (info.st_size > 0 && !starts_as_png(target, problem)) {
    return problem.empty() ? "it holds something other than a PNG" : problem;
  }
  existing = info;
  return {};
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::strerror(errno);
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return {};
}

// The PNG in the open file, on the disk, with the target's mode and (when
// the runner may give it) owner; the reason when it cannot, else "".
std::string fill_file(int fd, const Screen& screen, const std::optional<struct stat>& existing) {
  try {
    write_png(screen, [&](std::span<const std::uint8_t> bytes) {
      std::string problem = write_all(fd, bytes);
      if (!problem.empty()) throw std::runtime_error(problem);
    });
  } catch (const std::exception& error) {
    return error.what();
  }
  if (::fsync(fd) != 0) return std::strerror(errno);
  if (existing && (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())) {
    // Only root may give the file away; anyone else keeps it as their own.
    if (::geteuid() == 0 && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) return std::strerror(errno);
  }
  const mode_t mode = existing ? existing->st_mode & 07777 : new_file_mode();
  if (::fchmod(fd, mode) != 0) return std::strerror(errno);
  return {};
}

// Writes a new file beside the target and renames it over the target; the
// reason when it cannot, else "". The new file is gone on every way out.
std::string replace_with_png(const std::string& target, const Screen& screen,
                             const std::optional<struct stat>& existing) {
  std::string temporary = folder_of(target) + "/." + name_in_folder(target) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  if (temporary.size() < sizeof unfinished_file) {
    std::memcpy(unfinished_file, temporary.c_str(), temporary.size() + 1);
    unfinished_file_set = 1;
  }
  std::string problem = fill_file(fd, screen, existing);
  if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  if (problem.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) problem = std::strerror(errno);
  if (!problem.empty()) ::unlink(temporary.c_str());
  unfinished_file_set = 0;
  return problem;
}

// Saves the screen at the path; the reason when it cannot, else "".
std::string save_png(const std::string& path, const Screen& screen) {
  std::string problem;
  const std::string target = final_target(path, problem);
  if (target.empty()) return problem;
  std::optional<struct stat> existing;
  problem = refusal(target, existing);
  if (!problem.empty()) return problem;
  return replace_with_png(target, screen, existing);
}

}  // namespace

void ScreenFile::save(const Screen& screen, Announce announce) {
  if (!path_) return;
  add_emergency_cleanup(remove_unfinished_file);
  const std::string problem = save_png(*path_, screen);
  last_failed_ = !problem.empty();
  if (last_failed_) {
    if (problem != last_problem_told_) tell("cannot save the screen to " + *path_ + ": " + problem);
    last_problem_told_ = problem;
    return;
  }
  last_problem_told_.clear();
  if (announced_ || announce == Announce::Nothing) return;
  tell((announce == Announce::Picture ? "picture saved to " : "screen saved to ") + *path_);
  announced_ = true;
}

void ScreenFile::tell(std::string_view line) const {
  if (notice_) {
    notice_(line);
    return;
  }
  std::fprintf(stderr, "kalmur: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace kalmur
