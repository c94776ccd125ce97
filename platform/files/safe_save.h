// The one way the programs write a file: the whole file goes to a new
// temporary file beside the target, created exclusively, then renamed over
// the target, so a reader never sees half a file, runs sharing a path never
// mix their bytes, and a failure leaves the old file as it was.
//
// A symlink is followed and the file it ends at replaced (the link stays).
// Refused, with nothing touched: a folder, a device, a FIFO, a socket, the
// run's input itself, a file the runner may not write, and a file that is
// not empty and is not of the kind being written (each writer says how its
// kind is told by content). The target's mode (and, for root, owner) is
// kept; a new file gets 0666 less the umask.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalmur {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Why a save failed, as the user is told it ("it is a folder", "No space
// left on device"): the writer puts its own words around it.
class SaveFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A kind of file the programs write, told by the first bytes of an existing
// file: a save replaces only a file of its own kind (or an empty one).
struct FileKind {
  std::string_view name;   // "a PNG", "a pattern file": "it holds something other than ..."
  std::size_t head_bytes;  // how many first bytes `is_one` looks at, at most
  bool (*is_one)(std::string_view head);
};

// A PNG: its eight-byte signature.
extern const FileKind png_file_kind;

// Whether the save waits for the disk: by default the rename orders the
// data before the name well enough; Sync::ToDisk syncs the file and its
// folder before the save returns.
enum class Sync { No, ToDisk };

struct SaveRequest {
  const FileKind& kind;
  Sync sync = Sync::No;
  std::optional<std::string> input_path;  // the file the run reads, never written over
};

// Writes the file at `path` with the bytes `write` gives its sink. Throws
// SaveFailure, the target as it was and no temporary file left; an
// exception `write` throws passes on the same way.
void safe_save(const std::string& path, const SaveRequest& request, const std::function<void(const ByteSink&)>& write);

// Refuses, with the SaveFailure safe_save would throw, a target that it
// could not replace, before the work of making the file begins (a whole
// animation is drawn before it is saved). Nothing is written.
void check_save_target(const std::string& path, const SaveRequest& request);

// True for the names that stand for standard output ("-", /dev/stdout):
// written as a stream, never replaced.
bool names_standard_output(std::string_view path);

// Removes the temporary file of a save under way: only async-signal-safe
// calls, for a handler of a signal that ends the process.
void remove_unfinished_save();

}  // namespace kalmur
