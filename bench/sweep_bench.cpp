// A band at a glance: a sweep of 100 pattern tables (nec2c's run of the
// sweep deck with an FR card of 100 steps, every table written by
// kalmur-convert --all) drawn by one process, as the command line does it:
// into 100 PNGs (--batch) and into one animated GIF of 100 frames
// (--animate). bench/sweep_against_shell_loop.sh holds both against a
// shell loop of single runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "programs/program.h"
#include "programs/run_program.h"

namespace kalmur::bench {
namespace {

namespace fs = std::filesystem;

constexpr int tables = 100;

struct Sweep {
  fs::path folder;
  std::vector<std::string> files;  // in table order
  std::string problem;             // why there is none
};

// The sweep deck with 100 frequency steps in place of its 5.
std::string deck_of_100_steps() {
  std::ifstream file(KALMUR_SOURCE_DIR "/tests/convert/decks/yagi_sweep.nec", std::ios::binary);
  std::string deck((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t card = deck.find("FR 0 5 0 0 27.5 0.5");
  if (card == std::string::npos) return {};
  return deck.replace(card, 19, "FR 0 100 0 0 27.5 0.02");
}

// Made once a process, in the temporary folder, removed when it ends.
void make_sweep(Sweep& sweep) {
  sweep.folder = fs::temp_directory_path() / ("kalmur_sweep_bench_" + std::to_string(::getpid()));
  fs::remove_all(sweep.folder);
  fs::create_directories(sweep.folder / "patterns");
  const std::string deck = deck_of_100_steps();
  if (deck.empty()) {
    sweep.problem = "the sweep deck has no FR card of 5 steps";
    return;
  }
  std::ofstream(sweep.folder / "band.nec", std::ios::binary) << deck;
  const std::string command = "cd '" + sweep.folder.string() + "' && nec2c -i band.nec -o band.out >/dev/null && '" +
                              KALMUR_BINARY_DIR "/kalmur-convert' --all -o patterns band.out >/dev/null";
  if (std::system(command.c_str()) != 0) {
    sweep.problem = "nec2c or kalmur-convert could not run (tools/install-deps.sh installs nec2c)";
    return;
  }
  for (const auto& entry : fs::directory_iterator(sweep.folder / "patterns")) sweep.files.push_back(entry.path());
  std::sort(sweep.files.begin(), sweep.files.end());
  if (sweep.files.size() != tables) sweep.problem = "kalmur-convert --all wrote no 100 files";
}

const Sweep& band_sweep() {
  struct Made : Sweep {
    Made() { make_sweep(*this); }
    ~Made() { fs::remove_all(folder); }
  };
  static const Made made;
  return made;
}

// The program's whole run in this process, its reports to /dev/null.
int run_in_process(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const int saved_out = ::dup(STDOUT_FILENO), saved_err = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
  const int status = run_program(kalmur_program(), static_cast<int>(argv.size()) - 1, argv.data());
  std::fflush(nullptr);
  ::dup2(saved_out, STDOUT_FILENO);
  ::dup2(saved_err, STDERR_FILENO);
  ::close(saved_out);
  ::close(saved_err);
  return status;
}

// kalmur ARGUMENTS FILE... once an iteration: the time of the whole sweep.
void sweep_run(benchmark::State& bench, const std::vector<std::string>& arguments, const fs::path& made) {
  const Sweep& sweep = band_sweep();
  if (!sweep.problem.empty()) {
    bench.SkipWithError(sweep.problem.c_str());
    return;
  }
  ::setenv("KALMUR_DISPLAY", "none", 1);
  std::vector<std::string> command = {"kalmur"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.insert(command.end(), sweep.files.begin(), sweep.files.end());
  for (auto _ : bench) {
    if (run_in_process(command) != 0) {
      bench.SkipWithError("the run did not end with status 0");
      break;
    }
  }
  bench.counters["tables"] = tables;
  if (!fs::exists(made)) bench.SkipWithError(("nothing at " + made.string()).c_str());
}

void sweep_to_pngs(benchmark::State& bench) {
  const fs::path pictures = band_sweep().folder / "pictures";
  sweep_run(bench, {"--batch", "-o", pictures.string()}, pictures / "band_100_29.480MHz.png");
  fs::remove_all(pictures);
}
BENCHMARK(sweep_to_pngs)->Unit(benchmark::kMillisecond);

void sweep_to_gif(benchmark::State& bench) {
  const fs::path gif = band_sweep().folder / "band.gif";
  sweep_run(bench, {"--animate", gif.string()}, gif);
  fs::remove(gif);
}
BENCHMARK(sweep_to_gif)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::bench
