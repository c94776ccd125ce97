// The reports that end a run, word for word in both programs, and the
// last key: what is on the screen, the order of the key flushes and the
// wait, the saved picture and the exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/break_request.h"
#include "platform/console/console.h"
#include "tests/platform/console/console_rig.h"
#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

enum class Kind { Error, Stop, Break };

struct ReportCase {
  const Profile* profile;
  Kind kind;
  ErrorCode code;
  Place place;
  std::string text;
  int status;
};

std::vector<ReportCase> report_cases() {
  return {
      {&kalmur_profile(), Kind::Error, ErrorCode::FileNotFound, {5, 0x12},
       "\nFile not found in line No line number in module kalmur   at address 0005:0012\n\n", 1},
      {&kalmur_profile(), Kind::Stop, ErrorCode::Break, {11, 0},
       "\nSTOP in line No line number in module kalmur   at address 000B:0000\n\n", 0},
      {&kalmur_profile(), Kind::Break, ErrorCode::Break, {6, 40},
       "\n*Break* in line No line number in module kalmur  \n\n", 130},
      {&kalmur1_profile(), Kind::Error, ErrorCode::Overflow, {9, 0xABCD},
       "\nOverflow in module kalmur1  at address 0009:ABCD\n\n", 1},
      {&kalmur1_profile(), Kind::Stop, ErrorCode::Break, {11, 0},
       "\nSTOP in module kalmur1  at address 000B:0000\n\n", 0},
      {&kalmur1_profile(), Kind::Break, ErrorCode::Break, {5, 0},
       "\n*Break* in module kalmur1 \n\n", 130},
  };
}

std::string name_of(const ReportCase& c) {
  const char* kinds[] = {"error", "stop", "break"};
  return std::string(c.profile->module_name) + " " + kinds[static_cast<int>(c.kind)];
}

TEST(ReportText, BothProgramsWordForWord) {
  for (const ReportCase& c : report_cases()) {
    EXPECT_EQ(report_text(*c.profile, c.code, c.kind == Kind::Stop, c.place), c.text) << name_of(c);
    EXPECT_EQ(exit_status(c.code, c.kind == Kind::Stop), c.status) << name_of(c);
  }
}

// Every message of both tables, word for word; a code a table has no entry
// for is reported as an unprintable error.
TEST(ReportText, MessagesFromEachProgramsTable) {
  struct Case {
    ErrorCode code;
    std::string kalmur, kalmur1;
  };
  const Case cases[] = {
      {ErrorCode::IllegalFunctionCall, "Illegal function call", "Illegal function call"},
      {ErrorCode::Overflow, "Overflow", "Overflow"},
      {ErrorCode::OutOfMemory, "Out of memory", "Out of memory"},
      {ErrorCode::SubscriptOutOfRange, "Subscript out of range", "Subscript out of range"},
      {ErrorCode::DivisionByZero, "Division by zero", "Division by zero"},
      {ErrorCode::CaseElseExpected, "CASE ELSE expected", "Unprintable error"},
      {ErrorCode::BadFileNameOrNumber, "Bad file name or number", "Bad file name or number"},
      {ErrorCode::FileNotFound, "File not found", "File not found"},
      {ErrorCode::DeviceIoError, "Device I/O error", "Device I/O error"},
      {ErrorCode::InputPastEndOfFile, "Input past end of file", "Input past end of file"},
      {ErrorCode::BadFileName, "Bad file name", "Bad file name"},
      {ErrorCode::PermissionDenied, "Permission denied", "Permission denied"},
      {ErrorCode::AdvancedFeatureUnavailable, "Advanced feature unavailable", "Feature unavailable"},
      {ErrorCode::PathFileAccessError, "Path/File access error", "Path/File access error"},
      {ErrorCode::PathNotFound, "Path not found", "Path not found"},
      {ErrorCode::FeatureRemoved, "Unprintable error", "Feature removed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report_text(kalmur_profile(), c.code, false, {1, 2}),
              "\n" + c.kalmur + " in line No line number in module kalmur   at address 0001:0002\n\n");
    EXPECT_EQ(report_text(kalmur1_profile(), c.code, false, {1, 2}),
              "\n" + c.kalmur1 + " in module kalmur1  at address 0001:0002\n\n");
  }
}

// The end step leaves the cursor at row 23: the report starts below it.
TEST(EndRun, ShowsTheReportBelowRow23AndWaitsForOneKey) {
  for (const ReportCase& c : report_cases()) {
    ConsoleRig rig(*c.profile, "xyz");
    rig.console.text.locate(23, 1);
    int status = rig.console.report.end_run(c.code, c.kind == Kind::Stop, c.place);
    std::string message = c.text.substr(1, c.text.size() - 3);
    message.erase(message.find_last_not_of(' ') + 1);
    EXPECT_EQ(trimmed_row(rig.console.text, 23), "") << name_of(c);
    EXPECT_EQ(trimmed_row(rig.console.text, 24), message) << name_of(c);
    EXPECT_EQ(trimmed_row(rig.console.text, 25), "") << name_of(c);
    EXPECT_EQ(trimmed_row(rig.console.text, 26), "Hit any key to return to system") << name_of(c);
    EXPECT_EQ(rig.console.text.cursor_row(), 27) << name_of(c);
    EXPECT_EQ(rig.console.text.cursor_column(), 1) << name_of(c);
    EXPECT_EQ(status, c.status) << name_of(c);
    std::vector<std::string> expected_events{"flush", "wait"};
    if (c.profile == &kalmur1_profile()) expected_events.push_back("flush");
    EXPECT_EQ(rig.display.events, expected_events) << name_of(c);
  }
}

TEST(EndRun, ALongMessageWrapsOntoTheNextRow) {
  ConsoleRig rig(kalmur_profile());
  rig.console.text.locate(23, 1);
  rig.console.report.end_run(ErrorCode::SubscriptOutOfRange, false, {6, 1});
  std::string line = "Subscript out of range in line No line number in module kalmur   at address 0006:0001";
  EXPECT_EQ(rig.console.text.row_text(24), line.substr(0, 80));
  EXPECT_EQ(trimmed_row(rig.console.text, 25), line.substr(80));
  EXPECT_EQ(trimmed_row(rig.console.text, 27), "Hit any key to return to system");
}

// Saving at every wait, the picture saved at the end is the screen with
// the whole report on it, written before the last key is waited for.
TEST(EndRun, SavesTheScreenWithTheReportBeforeTheLastKey) {
  std::string path = (std::filesystem::path(::testing::TempDir()) / "end_run_wait.png").string();
  std::filesystem::remove(path);
  ConsoleRig rig(kalmur_profile(), "", path);
  rig.console.saving.set_when(ScreenSaving::When::AtEveryWait);
  std::optional<DecodedPng> saved;
  rig.display.on_wait = [&] { saved = decode_png(file_bytes(path)); };
  rig.console.text.locate(23, 1);
  rig.console.report.end_run(ErrorCode::Overflow, false, {});
  ASSERT_TRUE(saved);
  EXPECT_TRUE(std::equal(saved->pixels.begin(), saved->pixels.end(), rig.screen.pixels().begin()));
  EXPECT_TRUE(cell_shows(rig.screen, 26, 1, 'H'));
  std::filesystem::remove(path);
}

// The screen saved at the end holds the whole report.
TEST(EndRun, TheScreenSavedAfterTheReportHoldsIt) {
  std::string path = (std::filesystem::path(::testing::TempDir()) / "end_run.png").string();
  std::filesystem::remove(path);
  ConsoleRig rig(kalmur_profile(), "", path);
  rig.console.text.locate(23, 1);
  rig.console.report.end_run(ErrorCode::Overflow, false, {});
  rig.console.saving.save(ScreenFile::Announce::Screen);
  std::optional<DecodedPng> saved = decode_png(file_bytes(path));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(std::equal(saved->pixels.begin(), saved->pixels.end(), rig.screen.pixels().begin()));
  EXPECT_TRUE(cell_shows(rig.screen, 26, 1, 'H'));
  EXPECT_EQ(rig.notices, std::vector<std::string>{"screen saved to " + path});
  std::filesystem::remove(path);
}

// A break request that ended the run must not also answer the last prompt.
TEST(EndRun, TheBreakThatEndedTheRunIsNotTheLastKey) {
  ConsoleRig rig(kalmur_profile());
  bool break_seen_in_wait = true;
  rig.display.on_wait = [&] { break_seen_in_wait = break_requested(); };
  request_break();
  EXPECT_EQ(rig.console.report.end_run(ErrorCode::Break, false, {}), 130);
  EXPECT_FALSE(break_seen_in_wait);
  EXPECT_FALSE(break_requested());
}

// After the display is lost the report is still written on the screen,
// which can be saved, in both programs, and the display is never called again: no key
// is waited for.
TEST(EndRun, WithTheDisplayLostTheReportIsSavedWithoutTheDisplay) {
  std::string path = (std::filesystem::path(::testing::TempDir()) / "end_run_lost.png").string();
  for (const Profile* profile : {&kalmur_profile(), &kalmur1_profile()}) {
    std::filesystem::remove(path);
    ConsoleRig rig(*profile, "typed ahead\n", path);
    rig.console.text.locate(23, 1);
    rig.console.lose_display();
    EXPECT_EQ(rig.console.report.end_run(ErrorCode::DeviceIoError, false, {9, 3}), 1) << profile->module_name;
    EXPECT_TRUE(rig.display.events.empty()) << profile->module_name;
    EXPECT_EQ(trimmed_row(rig.console.text, 24).substr(0, 20), "Device I/O error in ") << profile->module_name;
    rig.console.saving.save(ScreenFile::Announce::Screen);
    std::optional<DecodedPng> saved = decode_png(file_bytes(path));
    ASSERT_TRUE(saved) << profile->module_name;
    EXPECT_TRUE(std::equal(saved->pixels.begin(), saved->pixels.end(), rig.screen.pixels().begin()));
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kalmur::testing
