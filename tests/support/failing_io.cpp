// Loaded into a program under test (LD_PRELOAD) to make the last steps of
// a save fail as a network or failing disk makes them fail: with
// KALMUR_TEST_FAILING=fsync or =close, that call fails with EIO for a
// hidden file (a name starting with a dot, as the save's temporary files
// are), and with =close-output closing standard output fails; the
// descriptor is closed all the same, as the kernel does.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool failing(const char* call, int fd) {
  const char* which = std::getenv("KALMUR_TEST_FAILING");
  if (which == nullptr) return false;
  if (fd == STDOUT_FILENO && std::strcmp(which, "close-output") == 0) return std::strcmp(call, "close") == 0;
  if (std::strcmp(which, call) != 0) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* name = std::strrchr(path, '/');
  return name != nullptr && name[1] == '.';
}

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (failing("fsync", fd)) {
    errno = EIO;
    return -1;
  }
  return next<int (*)(int)>("fsync")(fd);
}

extern "C" int close(int fd) {
  const bool fail = failing("close", fd);
  const int result = next<int (*)(int)>("close")(fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}
