// Decks run through the engine: the listing it writes, and every way the
// run fails told with what the engine said.
#include "convert/nec/nec_deck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "convert/conversion_error.h"
#include "tests/convert/nec/nec_listing.h"

namespace kalmur::testing {
namespace {

// NEC2C set for the life of the object, as it was after.
class EngineNamed {
 public:
  // Keeps any earlier NEC2C value before overwriting it, so the destructor can restore it, or
  // unset the variable if it was absent.
  explicit EngineNamed(const std::string& engine) {
    if (const char* old = std::getenv("NEC2C")) old_ = old;
    ::setenv("NEC2C", engine.c_str(), 1);
  }
  ~EngineNamed() {
    if (old_) {
      ::setenv("NEC2C", old_->c_str(), 1);
    } else {
      ::unsetenv("NEC2C");
    }
  }

 private:
  // Empty when NEC2C was unset at construction.
  std::optional<std::string> old_;
};

// The temporary stream is flushed and closed at the end of its statement, before the path is
// returned.
std::string written(const std::string& name, const std::string& text) {
  const std::filesystem::path path = convert_test_folder() / name;
  std::ofstream(path) << text;
  return path.string();
}

TEST(NecDeck, TheEnginesListingOfTheDeck) {
  const convert::Listing listing = convert::run_nec_deck(KALMUR_SOURCE_DIR "/tests/convert/decks/dipole_free_space.nec");
  ASSERT_EQ(listing.tables.size(), 1u);
  EXPECT_DOUBLE_EQ(listing.tables[0].frequency_mhz, 14.2);
  EXPECT_DOUBLE_EQ(listing.tables[0].samples[9].total_db, 2.12) << "broadside, as in the listing nec2c writes";
}

TEST(NecDeck, FailuresToldWithWhatTheEngineSaid) {
  // One script writes to standard error and exits with status 3, and the other exits 0 writing
  // nothing; both are made executable so NEC2C can name them.
  const std::string failing_engine = written("failing_engine", "#!/bin/sh\necho 'out of cards' >&2\nexit 3\n");
  ::chmod(failing_engine.c_str(), 0755);
  const std::string silent_engine = written("silent_engine", "#!/bin/sh\nexit 0\n");
  ::chmod(silent_engine.c_str(), 0755);
  // The GW card's field "x" is not a number.
  const std::string bad_deck = written("bad.nec", "CM BAD\nCE\nGW 1 x\nEN\n");
  const std::string good_deck = KALMUR_SOURCE_DIR "/tests/convert/decks/dipole_free_space.nec";
  struct Case {
    std::string engine, deck, message;
  };
  // Failures quote the exit status and what the engine wrote to standard error; a missing program
  // gives the system's error text and an install hint.
  const Case cases[] = {
      {"nec2c", KALMUR_SOURCE_DIR "/tests/convert/decks/dipole_no_pattern.nec",
       "nec2c computed no radiation pattern: the deck needs an RP card"},
      {"nec2c", bad_deck, "nec2c failed on the deck (exit status 255): it said: GEOMETRY DATA CARD ERROR"},
      {failing_engine, good_deck, "failed on the deck (exit status 3): it said: out of cards"},
      {silent_engine, good_deck, "wrote no listing"},
      {"/no/such/engine", good_deck, "cannot run /no/such/engine: No such file or directory (install Debian's nec2c"},
      {"nec2c", "/no/such/deck.nec", "cannot open it: No such file or directory"},
  };
  for (const Case& c : cases) {
    // Scoped to one iteration, so NEC2C is restored before the next case.
    const EngineNamed engine(c.engine);
    try {
      convert::run_nec_deck(c.deck);
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const convert::ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Two runs, one of which throws, must leave nothing behind in the TMPDIR they are given.
TEST(NecDeck, TheEnginesFolderIsRemoved) {
  const std::filesystem::path tmp = convert_test_folder() / "tmp";
  std::filesystem::create_directories(tmp);
  const char* old = std::getenv("TMPDIR");
  // The value is copied because setenv may leave the pointer from getenv invalid.
  const std::string kept = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  convert::run_nec_deck(KALMUR_SOURCE_DIR "/tests/convert/decks/dipole_free_space.nec");
  EXPECT_THROW(convert::run_nec_deck(KALMUR_SOURCE_DIR "/tests/convert/decks/dipole_no_pattern.nec"),
               convert::ConversionError);
  // Restores TMPDIR, or unsets it if it was absent, as EngineNamed does for NEC2C.
  if (old) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace kalmur::testing
