// Whole-program timings of the built program, as a user meets them.
//
// Every command is a real process, or a pipeline of them, started with
// posix_spawn and never through a shell, so a figure holds the processes it
// names and nothing else: the start of the process, its run and its exit,
// up to the moment wait4 returns for the last of them. The commands run
// interleaved, each once per round and in an order shuffled every round,
// so that a change in the machine's load falls on all of them alike; each
// command's figure is the median of its rounds. The output is the table of
// ratios that the README shows, then every command's median.
//
// A second table times each kind of N that a user may type, as a whole
// run of its own, beside N = 12 of the same build: what a hard number costs
// over the cheapest one is what the factorization adds to a run. With
// --against, the program built from another commit (build_at_commit.sh)
// runs every one of those N in the same rounds, and the table gives each
// N's time as a ratio to that build's too.
//
// Usage: veldo_spawn_timer [--rounds R] [--program PATH] [--empty PATH]
//                          [--against PATH [--against-name NAME]]
//                          [--also PATH]...
// Each --also adds another build of the program, timed in the same rounds
// for N = 12 and for the longest report to /dev/null and through cat, to
// compare builds side by side. They run three commands a round where
// --program and --against run a dozen, and in two runs of 2027-01-01 a
// build timed as an --also came out 6-8% slower at N = 12 than the same
// build beside the same other one as --program or --against
// (doc/performance.md): compare two builds as --program and --against,
// each way round.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "veldo_spawn_timer: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

// One process of a pipeline: its argument vector, argv[0] looked up in PATH.
using Process = std::vector<std::string>;

struct Command {
  std::string name;
  std::vector<Process> pipeline;  // each process's output is the next one's input
  std::string input;              // the first process's standard input
};

// A command's rounds.
struct Samples {
  std::vector<double> ms;      // wall time
  std::vector<double> faults;  // the first process's page faults
  long peak_kib = 0;           // the first process's peak resident memory, over all rounds
};

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int open_or_fail(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) fail("open " + path);
  return fd;
}

// Starts the process with `in` and `out` as its standard input and output.
pid_t spawn(const Process& process, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Every descriptor of this process is close-on-exec, and dup2 onto 0 and 1
  // clears that flag on the copies, so the child holds exactly 0, 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : process) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    fail("spawn " + process[0]);
  }
  return pid;
}

// What one run of a pipeline cost its first process.
struct Usage {
  long peak_kib = 0;  // peak resident memory
  long faults = 0;    // page faults, each the first touch of a page
};

// Runs the pipeline once, output to `sink`; returns its wall time in ms.
double run_once(const Command& command, int sink, Usage& first) {
  const int input = open_or_fail(command.input, O_RDONLY);
  std::vector<pid_t> pids;
  const double start = now_ms();
  int in = input;
  for (std::size_t i = 0; i < command.pipeline.size(); ++i) {
    int out = sink;
    int next_in = -1;
    if (i + 1 < command.pipeline.size()) {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
      out = ends[1];
      next_in = ends[0];
    }
    pids.push_back(spawn(command.pipeline[i], in, out));
    ::close(in);
    if (out != sink) ::close(out);
    in = next_in;
  }
  for (std::size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    rusage usage{};
    while (::wait4(pids[i], &status, 0, &usage) < 0) {
      if (errno != EINTR) fail("wait4");
    }
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0)) {
      std::fprintf(stderr, "veldo_spawn_timer: %s: %s failed (status %d)\n", command.name.c_str(),
                   command.pipeline[i][0].c_str(), status);
      std::exit(2);
    }
    if (i == 0) first = {usage.ru_maxrss, usage.ru_minflt + usage.ru_majflt};
  }
  return now_ms() - start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void write_file(const std::string& path, std::string_view bytes) {
  const int fd = open_or_fail(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    fail("write " + path);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  std::string program = VELDO_PROGRAM_PATH;
  std::string empty = VELDO_EMPTY_PROGRAM_PATH;
  std::vector<std::string> others;
  std::string against;
  std::string against_name;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--program") {
      program = argv[i + 1];
    } else if (option == "--empty") {
      empty = argv[i + 1];
    } else if (option == "--also") {
      others.emplace_back(argv[i + 1]);
    } else if (option == "--against") {
      against = argv[i + 1];
    } else if (option == "--against-name") {
      against_name = argv[i + 1];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--rounds R] [--program PATH] [--empty PATH]"
                   " [--against PATH [--against-name NAME]] [--also PATH]...\n",
                   argv[0]);
      return 2;
    }
  }
  if (against_name.empty()) against_name = against;
  // Runs are told apart by their names: the other build named as this one
  // would be taken for it, and this build timed twice.
  if (!against.empty() && against_name == "veldo") {
    std::fprintf(stderr, "veldo_spawn_timer: the other build cannot be named veldo\n");
    return 2;
  }

  char directory_template[] = "/tmp/veldo_spawn_timer.XXXXXX";
  if (::mkdtemp(directory_template) == nullptr) fail("mkdtemp");
  const std::string directory = directory_template;

  // The number with the most divisors below 9 x 10^18 gives the longest
  // report; the hard cases are a prime near the top of the range, the
  // product of two primes near 2^31.5 (the factorization's worst class) and
  // the square of the largest prime below 3 x 10^9.
  const std::string longest = "8976124847866176000";
  const std::vector<std::string> hard = {"8999999999999999983", "6521908931092443887",
                                         "8999999574000005041"};
  // The kinds of N of the second table: the cheapest N; balanced
  // semiprimes of 63 bits, the factorization's hardest class; a prime near
  // the top, where the primality test is all the work; a prime cube, which
  // an integer root takes apart; four primes of 12 to 18 bits, left over
  // after trial division; and balanced products of 36 and 52 bits.
  struct Kind {
    std::string n;
    std::string what;
  };
  const std::vector<Kind> kinds = {
      {"12", "the cheapest N"},
      {"8999999118000015833", "balanced semiprime"},
      {"4653943197916960699", "balanced semiprime"},
      {"6521908931092443887", "balanced semiprime"},
      {"8999999999999999983", "prime"},
      {"8999963356141171441", "2080081^3, a prime cube"},
      {"8980133741307260761", "262139 x 131071 x 65521 x 3989"},
      {"68451570653", "261127 x 262139, balanced, 36 bits"},
      {"4503262875116009", "67103851 x 67108859, balanced, 52 bits"},
  };
  const std::vector<std::string> numbers = [&] {
    std::vector<std::string> all = {longest};
    all.insert(all.end(), hard.begin(), hard.end());
    for (const Kind& kind : kinds) {
      if (std::find(all.begin(), all.end(), kind.n) == all.end()) all.push_back(kind.n);
    }
    return all;
  }();
  for (const std::string& n : numbers) write_file(directory + "/" + n, n + "\n");
  const std::string nothing = "/dev/null";
  const int sink = open_or_fail("/dev/null", O_WRONLY);

  // The report itself, for cat to copy.
  const std::string report = directory + "/report";
  {
    Command make{"report", {{program}}, directory + "/" + longest};
    const int out = open_or_fail(report, O_WRONLY | O_CREAT | O_TRUNC);
    Usage ignored;
    run_once(make, out, ignored);
    ::close(out);
  }

  std::vector<Command> commands = {
      {"empty static C program", {{empty}}, nothing},
      {"/bin/true", {{"/bin/true"}}, nothing},
      {"veldo, N = 12", {{program}}, directory + "/12"},
      {"veldo, N = " + longest + " > /dev/null", {{program}}, directory + "/" + longest},
      {"cat report > /dev/null", {{"cat", report}}, nothing},
      {"veldo, N = " + longest + " | cat", {{program}, {"cat"}}, directory + "/" + longest},
      {"cat report | cat", {{"cat", report}, {"cat"}}, nothing},
  };
  const std::size_t first_hard = commands.size();
  for (const std::string& n : hard) {
    commands.push_back({"veldo, N = " + n, {{program}}, directory + "/" + n});
  }
  const std::size_t first_other = commands.size();
  for (const std::string& other : others) {
    commands.push_back({other + ", N = 12", {{other}}, directory + "/12"});
    commands.push_back(
        {other + ", N = " + longest + " > /dev/null", {{other}}, directory + "/" + longest});
    commands.push_back(
        {other + ", N = " + longest + " | cat", {{other}, {"cat"}}, directory + "/" + longest});
  }
  // The kinds' runs, this build's and the other commit's; an N that the
  // first table already times is not run twice a round.
  const auto run_of = [&](const std::string& path, const std::string& name, const std::string& n) {
    const std::string label = name + ", N = " + n;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (commands[i].name == label) return i;
    }
    commands.push_back({label, {{path}}, directory + "/" + n});
    return commands.size() - 1;
  };
  std::vector<std::size_t> kind_runs;
  std::vector<std::size_t> against_runs;
  for (const Kind& kind : kinds) {
    kind_runs.push_back(run_of(program, "veldo", kind.n));
    if (!against.empty()) against_runs.push_back(run_of(against, against_name, kind.n));
  }

  // A few rounds first, unmeasured, bring every file and binary into the
  // page cache.
  std::mt19937 shuffle(20261222);
  std::vector<Samples> samples(commands.size());
  std::vector<std::size_t> order(commands.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  constexpr int kWarmUpRounds = 3;
  for (int round = -kWarmUpRounds; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const std::size_t i : order) {
      Usage usage;
      const double ms = run_once(commands[i], sink, usage);
      if (round < 0) continue;
      samples[i].ms.push_back(ms);
      samples[i].faults.push_back(static_cast<double>(usage.faults));
      samples[i].peak_kib = std::max(samples[i].peak_kib, usage.peak_kib);
    }
  }

  std::vector<double> medians;
  for (const Samples& s : samples) medians.push_back(median(s.ms));
  // The hardest N of this build, among the hard cases and every kind but
  // N = 12.
  std::size_t hardest = first_hard;
  for (std::size_t i = first_hard; i < first_other; ++i) {
    if (medians[i] > medians[hardest]) hardest = i;
  }
  for (std::size_t k = 1; k < kinds.size(); ++k) {
    if (medians[kind_runs[k]] > medians[hardest]) hardest = kind_runs[k];
  }
  const long longest_peak_kib = samples[3].peak_kib;

  std::printf("Medians of %d interleaved rounds, each process started with posix_spawn.\n\n",
              rounds);
  std::printf("| measure | ratio | target |\n| --- | --- | --- |\n");
  const auto ratio = [&](const char* what, std::size_t a, std::size_t b, const char* target) {
    std::printf("| %s | %.2f (%.3f / %.3f ms) | %s |\n", what, medians[a] / medians[b], medians[a],
                medians[b], target);
  };
  ratio("veldo for N = 12 / an empty static C program", 2, 0, "<= 1.15");
  const std::string hardest_text =
      "the hardest N (" + commands[hardest].name.substr(11) + ") / N = 12";
  ratio(hardest_text.c_str(), hardest, 2, "<= 1.15");
  ratio("the 15 MB report to /dev/null / `cat` of its bytes to /dev/null", 3, 4, "<= 1.3");
  ratio("the report through a pipe to `cat` / `cat report | cat`", 5, 6, "<= 1.2");
  std::printf("| peak resident memory, largest report | %.1f MiB | < 16 MiB |\n",
              static_cast<double>(longest_peak_kib) / 1024);

  std::printf("\nEach kind of N a run of its own, beside N = 12 of the same build");
  if (!against.empty()) std::printf(" and beside the program of %s", against_name.c_str());
  std::printf(" (targets: <= 1.05 x N = 12, <= the other build).\n\n");
  if (against.empty()) {
    std::printf("| N | what | median | / N = 12 |\n| --- | --- | --- | --- |\n");
  } else {
    std::printf(
        "| N | what | median | / N = 12 | median, %s | / its N = 12 | this / %s |\n"
        "| --- | --- | --- | --- | --- | --- | --- |\n",
        against_name.c_str(), against_name.c_str());
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const double ms = medians[kind_runs[k]];
    std::printf("| %s | %s | %.3f ms | %.3f |", kinds[k].n.c_str(), kinds[k].what.c_str(), ms,
                ms / medians[kind_runs[0]]);
    if (!against.empty()) {
      const double theirs = medians[against_runs[k]];
      std::printf(" %.3f ms | %.3f | %.3f |", theirs, theirs / medians[against_runs[0]],
                  ms / theirs);
    }
    std::printf("\n");
  }

  // posix_spawn's child shares this process's memory until its exec, and
  // the kernel counts the memory a process had before its exec into its
  // peak: each peak holds what the timer held at that moment, and the empty
  // program's peak is the floor of the column.
  std::printf(
      "\nEvery peak includes the timer's own memory at the start; the empty program's is"
      " the floor.\n");
  std::printf(
      "\n| command | median | peak resident memory | page faults (median) |\n"
      "| --- | --- | --- | --- |\n");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::printf("| %s | %.3f ms | %.1f MiB | %.0f |\n", commands[i].name.c_str(), medians[i],
                static_cast<double>(samples[i].peak_kib) / 1024, median(samples[i].faults));
  }

  ::close(sink);
  for (const std::string& n : numbers) ::unlink((directory + "/" + n).c_str());
  ::unlink(report.c_str());
  ::rmdir(directory.c_str());
  return 0;
}
