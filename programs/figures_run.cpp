// Printing the figures.
#include "programs/figures_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "driver/figures_sequence.h"
#include "platform/console/console.h"
#include "platform/system/break_request.h"
#include "platform/files/text_file.h"
#include "platform/system/failure.h"
#include "programs/command_line.h"
#include "programs/run_notices.h"

namespace kalmur {

namespace {

// The place a report shows: the reading and its sample, as in a drawing
// run; the break looked for where the program looks for it.
class FiguresProgress : public Progress {
 public:
  explicit FiguresProgress(const Profile& profile) : profile_(profile) {}
  void unit(std::int64_t count) override {
    place_.count = static_cast<std::uint16_t>(count);
    check();
  }
  void check() override {
    if (break_requested() && (profile_.polls_break_between_steps || ending_signal() != 0)) fail(ErrorCode::Break);
  }
  void show_count(std::int16_t) override {}
  void frame() override {}
  const Place& place() const { return place_; }

 private:
  const Profile& profile_;
  Place place_{static_cast<std::uint16_t>(Phase::Reading), 0};
};

void tell(const Profile& profile, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", std::string(profile.module_name).c_str(), line.c_str());
}

int report_failure(const Profile& profile, ErrorCode error, const Place& place, const std::string& name) {
  for (const std::string& line : failure_notices(profile, error, place, name)) tell(profile, line);
  std::fputs(report_text(profile, error, false, place).c_str(), stderr);
  if (ending_signal() != 0) {
    std::fflush(nullptr);
    return end_by_ending_signal();
  }
  return exit_status(error, false);
}

// A FILE of "-" is the pattern on standard input, read whole.
TextFile open_pattern(const std::string& name) {
  if (name != standard_input_file) return TextFile::open_for_input(name);
  WholeInput input = read_to_end(STDIN_FILENO, [] { return break_requested() || ending_signal() != 0; });
  if (input.error == EINTR) fail(ErrorCode::Break);
  if (input.error != 0) fail(ErrorCode::PathFileAccessError);
  return TextFile::from_bytes(std::move(input.bytes));
}

}  // namespace

int print_figures(const Program& program, const std::string& file, const std::optional<std::string>& title,
                  FiguresFormat format) {
  const Profile& profile = program.profile;
  install_break_handler();
  install_ending_signal_handlers();
  // The name as the prompt takes it when FILE answers it.
  const std::string name = file == standard_input_file ? file : first_item_of_line(file).item;
  // How the notices name the pattern.
  const std::string told_name = name == standard_input_file ? title.value_or("standard input") : name;
  FiguresProgress progress(profile);
  ErrorCode error = ErrorCode::OutOfMemory;
  try {
    TextFile pattern = open_pattern(name);
    const FiguresReading reading = read_figures(pattern, progress, file, title);
    // Without a header or a number the figures are all n/a: the notices
    // say why. Too few rows for a patch matters to the picture only.
    const Reading& seen = reading.reading;
    if (!seen.header_found || seen.samples_with_a_number == 0) {
      for (const std::string& line : reading_notices(seen, told_name)) tell(profile, line);
    }
    const std::string text =
        format == FiguresFormat::Json ? figures_json(reading.report) : figures_text(reading.report);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const Failure& failure) {
    error = failure.code();
  } catch (const std::bad_alloc&) {
    error = ErrorCode::OutOfMemory;
  }
  return report_failure(profile, error, progress.place(), told_name);
}

}  // namespace kalmur
