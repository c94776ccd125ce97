// The safe save: where the file goes, what may not be replaced, the
// temporary file and the rename.
#include "platform/files/safe_save.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kalmur {

namespace {

constexpr std::string_view png_signature = "\x89PNG\r\n\x1A\n";

bool starts_with_png_signature(std::string_view head) { return head.starts_with(png_signature); }

}  // namespace

const FileKind png_file_kind{"a PNG", png_signature.size(), starts_with_png_signature};

namespace {

constexpr int most_links_followed = 40;
// mkostemp's six letters and the dot before them.
constexpr std::string_view temporary_suffix = ".XXXXXX";

// The temporary file being written, for the emergency clean-up of a
// signal handler: a fixed buffer, set and cleared around each save.
char unfinished_file[PATH_MAX + 1];
volatile std::sig_atomic_t unfinished_file_set = 0;

[[noreturn]] void refuse(const std::string& reason) { throw SaveFailure(reason); }
[[noreturn]] void refuse_by_errno(int error_number) { refuse(std::strerror(error_number)); }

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
// symlinks ends at (which need not exist yet).
std::string final_target(std::string path) {
  for (int hops = 0; hops <= most_links_followed; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) refuse_by_errno(errno);
    std::string next(link.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  refuse_by_errno(ELOOP);
}

// The first bytes of an existing regular file, at most `count`.
std::string head_of(const std::string& path, std::size_t count) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) refuse_by_errno(errno);
  std::string head(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(fd, head.data() + filled, count - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  head.resize(filled);
  return head;
}

bool same_file(const struct stat& one, const std::string& other_path) {
  struct stat other {};
  return ::stat(other_path.c_str(), &other) == 0 && other.st_dev == one.st_dev && other.st_ino == one.st_ino;
}

// Refuses a target that may not be replaced; the existing file's status,
// if there is one.
std::optional<struct stat> check_target(const std::string& target, const SaveRequest& request) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    refuse_by_errno(errno);
  }
  if (S_ISDIR(info.st_mode)) refuse("it is a folder");
  if (!S_ISREG(info.st_mode)) refuse("it is not a regular file");
  if (request.input_path && same_file(info, *request.input_path)) refuse("it is the input file");
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) refuse_by_errno(errno);
  if (info.st_size > 0 && !request.kind.is_one(head_of(target, request.kind.head_bytes))) {
    refuse("it holds something other than " + std::string(request.kind.name));
  }
  return info;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refuse_by_errno(errno);
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

// The temporary name beside the target: a hidden name made of the
// target's, cut where the target's name is so long that the six letters
// would take the name past the folder's limit.
std::string temporary_template(const std::string& target) {
  const std::string folder = folder_of(target);
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t name_max = most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
  std::string name = name_in_folder(target);
  const std::size_t room = name_max - 1 - temporary_suffix.size();
  if (name.size() > room) name.resize(room);
  return folder + "/." + name + std::string(temporary_suffix);
}

// The bytes in the open file, with the target's mode and (when the runner
// may give it) owner, and on the disk when asked.
void fill_file(int fd, const SaveRequest& request, const std::function<void(const ByteSink&)>& write,
               const std::optional<struct stat>& existing) {
  write([fd](std::span<const std::uint8_t> bytes) { write_all(fd, bytes); });
  if (request.sync == Sync::ToDisk && ::fsync(fd) != 0) refuse_by_errno(errno);
  if (existing && (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())) {
    // Only root may give the file away; anyone else keeps it as their own.
    if (::geteuid() == 0 && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) refuse_by_errno(errno);
  }
  const mode_t mode = existing ? existing->st_mode & 07777 : new_file_mode();
  if (::fchmod(fd, mode) != 0) refuse_by_errno(errno);
}

// The rename itself on the disk: the folder synced.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) refuse_by_errno(errno);
  const bool synced = ::fsync(fd) == 0;
  const int sync_error = errno;
  ::close(fd);
  if (!synced) refuse_by_errno(sync_error);
}

void forget_unfinished_file() { unfinished_file_set = 0; }

// Writes a new file beside the target and renames it over the target. The
// new file is gone on every way out.
void replace(const std::string& target, const SaveRequest& request, const std::function<void(const ByteSink&)>& write,
             const std::optional<struct stat>& existing) {
  std::string temporary = temporary_template(target);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) refuse_by_errno(errno);
  if (temporary.size() < sizeof unfinished_file) {
    std::memcpy(unfinished_file, temporary.c_str(), temporary.size() + 1);
    unfinished_file_set = 1;
  }
  try {
    try {
      fill_file(fd, request, write, existing);
    } catch (...) {
      ::close(fd);
      throw;
    }
    if (::close(fd) != 0) refuse_by_errno(errno);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) refuse_by_errno(errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    forget_unfinished_file();
    throw;
  }
  forget_unfinished_file();
  if (request.sync == Sync::ToDisk) sync_folder(folder_of(target));
}

void write_to_standard_output(const std::function<void(const ByteSink&)>& write) {
  write([](std::span<const std::uint8_t> bytes) { write_all(STDOUT_FILENO, bytes); });
}

}  // namespace

bool names_standard_output(std::string_view path) { return path == "-" || path == "/dev/stdout"; }

void safe_save(const std::string& path, const SaveRequest& request, const std::function<void(const ByteSink&)>& write) {
  if (names_standard_output(path)) return write_to_standard_output(write);
  const std::string target = final_target(path);
  const std::optional<struct stat> existing = check_target(target, request);
  replace(target, request, write, existing);
}

void check_save_target(const std::string& path, const SaveRequest& request) {
  if (names_standard_output(path)) return;
  const std::string target = final_target(path);
  check_target(target, request);
  // The temporary file is made in the target's folder.
  if (::faccessat(AT_FDCWD, folder_of(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) refuse_by_errno(errno);
}

void remove_unfinished_save() {
  if (unfinished_file_set) ::unlink(unfinished_file);
}

}  // namespace kalmur
