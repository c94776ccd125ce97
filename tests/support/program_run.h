// A whole program run headless from a test: the program started by the
// shell in a folder of the test's own, its standard output and error
// caught beside that folder (so a look at the folder sees only what the
// program made there), its status returned.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/convert/nec/nec_listing.h"

namespace kalmur::testing {

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string shell_quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A folder of this test's own, emptied first.
inline std::filesystem::path fresh_folder(const std::string& name) {
  const std::filesystem::path folder = convert_test_folder() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// PROGRAM headless in `folder` with ARGUMENTS, standard input from `input`
// (a path; empty without it), none of the settings a user's environment
// might hold.
inline Outcome run_program(const std::string& program, const std::filesystem::path& folder,
                           const std::string& arguments, const std::string& input = "/dev/null") {
  const std::filesystem::path out = folder.parent_path() / (folder.filename().string() + ".out");
  const std::filesystem::path err = folder.parent_path() / (folder.filename().string() + ".err");
  const std::string command = "cd " + shell_quoted(folder) +
                              " && env -u KALMUR_SCREEN -u KALMUR_SCALE KALMUR_DISPLAY=none '" KALMUR_BINARY_DIR "/" +
                              program + "' " + arguments + " <" + shell_quoted(input) + " >" + shell_quoted(out) +
                              " 2>" + shell_quoted(err);
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(out), file_text(err)};
}

}  // namespace kalmur::testing
