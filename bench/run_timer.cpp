// Times whole program runs from process start to exit, several commands
// side by side: every round runs each command once, in turn, so that a
// change in the machine's load falls on all of them alike. Prints, for
// each command, the median, the fastest and the slowest wall time, the
// median processor time (user and system) and the largest peak resident
// memory of its runs.
//
// usage: kalmur_run_timer ROUNDS LABEL INPUT [NAME=VALUE...] PROGRAM [ARGS...] [:: LABEL INPUT ...]...
//   INPUT is the file given as standard input ("-" for none). NAME=VALUE
//   words before the program set its environment, on top of the timer's
//   own. Standard output and standard error go to /dev/null. Each command
//   runs twice before the timed rounds, to warm the caches. A command that
//   exits with a status other than the first run's is reported and fails
//   the timing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::string input;
  std::vector<std::string> environment;  // NAME=VALUE, all of it
  std::vector<std::string> arguments;
  std::vector<double> milliseconds;
  std::vector<double> cpu_milliseconds;
  long peak_resident_kb = 0;
  int first_status = -1;
};

struct Outcome {
  double milliseconds;
  double cpu_milliseconds;
  long peak_resident_kb;
  int status;
};

[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "kalmur_run_timer: %s\n", why.c_str());
  std::exit(2);
}

Outcome run_once(const Command& command) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const char* input = command.input == "-" ? "/dev/null" : command.input.c_str();
  posix_spawn_file_actions_addopen(&files, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv, envp;
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& variable : command.environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
    give_up("cannot start " + command.arguments[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&files);
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto milliseconds_of = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          milliseconds_of(usage.ru_utime) + milliseconds_of(usage.ru_stime), usage.ru_maxrss, exit_status};
}

// NAME=VALUE with a name a shell would take: letters, digits and '_'.
std::string::size_type name_end(const std::string& word) {
  const auto equals = word.find('=');
  if (equals == 0 || equals == std::string::npos || std::isdigit(static_cast<unsigned char>(word[0]))) {
    return std::string::npos;
  }
  for (std::string::size_type i = 0; i < equals; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(word[i])) && word[i] != '_') return std::string::npos;
  }
  return equals;
}

// The timer's environment with the given variables set, replaced where
// the timer has them too.
std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string kept(*variable);
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
      return kept.compare(0, name_end(setting) + 1, setting, 0, name_end(setting) + 1) == 0;
    });
    if (!replaced) environment.push_back(kept);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

std::vector<Command> parse_commands(int argc, char** argv) {
  std::vector<Command> commands;
  std::vector<std::string> group;
  auto close_group = [&] {
    if (group.size() < 3) give_up("each command needs LABEL INPUT PROGRAM");
    auto program = group.begin() + 2;
    while (program != group.end() && name_end(*program) != std::string::npos) ++program;
    if (program == group.end()) give_up(group[0] + ": no program after the variables");
    commands.push_back({group[0], group[1], environment_with({group.begin() + 2, program}), {program, group.end()},
                        {}, {}, 0, -1});
    group.clear();
  };
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "::") == 0) {
      close_group();
    } else {
      group.emplace_back(argv[i]);
    }
  }
  close_group();
  return commands;
}

void record(Command& command, const Outcome& outcome, bool timed) {
  if (command.first_status < 0) command.first_status = outcome.status;
  if (outcome.status != command.first_status) {
    give_up(command.label + " ended with status " + std::to_string(outcome.status) + ", before with " +
            std::to_string(command.first_status));
  }
  command.peak_resident_kb = std::max(command.peak_resident_kb, outcome.peak_resident_kb);
  if (!timed) return;
  command.milliseconds.push_back(outcome.milliseconds);
  command.cpu_milliseconds.push_back(outcome.cpu_milliseconds);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) give_up("usage: kalmur_run_timer ROUNDS LABEL INPUT PROGRAM [ARGS...] [:: ...]");
  const int rounds = std::atoi(argv[1]);
  if (rounds < 1) give_up("ROUNDS must be at least 1");
  std::vector<Command> commands = parse_commands(argc, argv);

  constexpr int warm_up_rounds = 2;
  // Each round starts one command further on, so that the command run
  // after the heaviest one (whose exit the system is still cleaning up
  // after) is a different one every round.
  for (int round = 0; round < warm_up_rounds + rounds; ++round) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Command& command = commands[(static_cast<std::size_t>(round) + k) % commands.size()];
      record(command, run_once(command), round >= warm_up_rounds);
    }
  }
  std::printf("%-28s %10s %10s %10s %10s %10s %7s\n", "command", "median_ms", "min_ms", "max_ms", "cpu_ms",
              "peak_kb", "status");
  for (const Command& command : commands) {
    const auto [fastest, slowest] = std::minmax_element(command.milliseconds.begin(), command.milliseconds.end());
    std::printf("%-28s %10.2f %10.2f %10.2f %10.2f %10ld %7d\n", command.label.c_str(), median(command.milliseconds),
                *fastest, *slowest, median(command.cpu_milliseconds), command.peak_resident_kb, command.first_status);
  }
  return 0;
}
