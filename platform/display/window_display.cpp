// Finding the window display: the module beside the program is loaded on
// first use and asked for a window. A build without a window library has
// no module, and so no window.
#include "platform/display/window_display.h"

#ifdef KALMUR_WITH_SDL
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#endif

namespace kalmur {

#ifdef KALMUR_WITH_SDL

namespace {

void note_no_window(const Profile& profile, const std::string& why) {
  std::fprintf(stderr, "%.*s: no window (%s); running in the terminal\n",
               static_cast<int>(profile.module_name.size()), profile.module_name.data(), why.c_str());
}

// Where the module may be: beside the running program (the build folder),
// in the installed layout relative to the program, and where it was
// installed (for a program copied elsewhere).
std::vector<std::filesystem::path> module_places() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path() / KALMUR_WINDOW_MODULE);
    places.push_back((program.parent_path() / KALMUR_WINDOW_MODULE_FROM_PROGRAMS / KALMUR_WINDOW_MODULE).lexically_normal());
  }
  places.push_back(std::filesystem::path(KALMUR_WINDOW_MODULE_INSTALLED) / KALMUR_WINDOW_MODULE);
  return places;
}

std::optional<std::filesystem::path> module_path() {
  std::error_code error;
  for (const std::filesystem::path& place : module_places()) {
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

// The module is never unloaded: the display it makes runs its code until
// the program ends.
WindowDisplayFactory* load_factory(const Profile& profile) {
  std::optional<std::filesystem::path> path = module_path();
  if (!path) {
    note_no_window(profile, std::string("no ") + KALMUR_WINDOW_MODULE + " beside the program or in " +
                                KALMUR_WINDOW_MODULE_INSTALLED);
    return nullptr;
  }
  void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, window_display_factory_name) : nullptr;
  if (entry == nullptr) {
    const char* error = dlerror();
    note_no_window(profile, error ? error : "the window module has no entry point");
    return nullptr;
  }
  return reinterpret_cast<WindowDisplayFactory*>(entry);
}

}  // namespace

std::unique_ptr<Display> make_window_display(const Profile& profile) {
  WindowDisplayFactory* factory = load_factory(profile);
  if (factory == nullptr) return nullptr;
  return std::unique_ptr<Display>(factory(profile));
}

#else

std::unique_ptr<Display> make_window_display(const Profile&) { return nullptr; }

#endif

}  // namespace kalmur
