// veldo_factorizer_compare: our factorization beside other libraries' on
// the same numbers of every kind (bench_numbers.hpp), in two tables.
//
// Warm: in one process. For each kind, each round times every factorizer
// that runs on that kind over all its numbers, one number at a time,
// starting with a different factorizer each round so that no one always
// runs first. Each time has the cost of reading the clock, measured
// beforehand, taken off. The table gives, for each kind and peer, the
// median over the rounds of the mean and of the median time per number,
// ours beside theirs, and the ratio ours / theirs taken within each round,
// its median and its range over the rounds.
//
// Cold: each number the first factorization of a fresh process, as in a
// run of the program, where nothing of the factorizer's code or tables is
// in a cache or even mapped yet. The first few numbers of every kind, each
// given to every factorizer that runs on the kind, make (factorizer,
// number) pairs; in an order shuffled from the seed, this program starts
// itself again for each pair, and the child, which has run nothing of any
// factorizer, times its one call and prints the time and the factors. The
// number is handed over on the command line, since building the kinds in
// the child would run our primality test first. The children start from
// a copy of this program that the run writes, syncs and drops from the
// page cache first, so that they read it back as a program installed
// earlier: how a binary came into the page cache moves what its first
// touches cost (bench/README.md). Each pair runs
// `--cold-repeats` times, every run a fresh process, the runs of all the
// pairs shuffled together, and counts by the median of its runs, so that
// one run that an interrupt or another tenant slowed does not stand for
// the number. The table gives, for each kind and peer, the mean and the
// median over the numbers, ours beside theirs, and their ratios.
//
// Cold pages: by default (`--cold-pages unmapped`) the pages are left as
// the kernel maps them, on first touch, 64 KiB or more about each fault,
// as in a run of the program. Which faults a first call then meets
// depends on where this program's linker put each factorizer's code
// beside the harness's own as much as on the factorizer: compiling all of
// this program, the peers too, with -ffunction-sections -fdata-sections
// moved hurchalla's mean on random numbers below 10^8 from 2.10 to 0.20 us
// and ours from 0.47 to 0.25 (doc/performance.md).
// `--cold-pages mapped` has the child fill its page tables for all of its
// own file, its data, heap and stack before the call (madvise
// MADV_POPULATE_READ / _WRITE, which read no byte of them into a cache),
// so that the call pays for what is not in the caches and for no fault.
//
// Every answer, warm or cold, is checked to be a factorization into
// primes: a wrong one of ours stops the run, a peer's leaves it out of the
// kind and the table says so.
//
// Usage: veldo_factorizer_compare [rounds] [seed] [--mode warm|cold|both]
//                                 [--cold-numbers K] [--cold-repeats R]
//                                 [--cold-pages mapped|unmapped]
// (defaults 5 rounds, seed 0, both tables, 40 numbers a kind cold, each
// run 3 times, the pages mapped on first touch)

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_numbers.hpp"
#include "bench/factorizer_compare.hpp"
#include "bench/median.hpp"
#include "factoring/baillie_psw.hpp"
#include "factoring/factorize.hpp"

extern char** environ;

namespace veldo::bench {
namespace {

__extension__ typedef unsigned __int128 uint128;

std::vector<std::uint64_t> ours(std::uint64_t n) {
  // Room for every prime of a 64-bit number at once, as the peers that
  // fill a vector reserve it, and each prime power written as one run.
  std::vector<std::uint64_t> primes;
  primes.reserve(64);
  const Factorization f = factorize(n);
  for (int i = 0; i < f.count; ++i) {
    const PrimePower power = f.powers[static_cast<std::size_t>(i)];
    primes.insert(primes.end(), static_cast<std::size_t>(power.exponent), power.prime);
  }
  return primes;
}

// Ours first, then every peer this build was given, in an order that the
// parent and its children share: a child is told its factorizer by place.
std::vector<Factorizer> all_factorizers() {
  std::vector<Factorizer> all = {{"veldo", ours, any_shape}};
#ifdef VELDO_BENCH_WITH_HURCHALLA
  for (const Factorizer& f : hurchalla_factorizers()) all.push_back(f);
#endif
#ifdef VELDO_BENCH_WITH_MICROECM
  for (const Factorizer& f : microecm_factorizers()) all.push_back(f);
#endif
#ifdef VELDO_BENCH_WITH_PARI
  for (const Factorizer& f : pari_factorizers()) all.push_back(f);
#endif
  return all;
}

bool is_factorization(std::uint64_t n, const std::vector<std::uint64_t>& factors) {
  uint128 product = 1;
  for (const std::uint64_t p : factors) {
    if (!is_prime(p)) return false;
    product *= p;
  }
  return product == n;
}

// Every factorizer must give back n as a product of primes before its
// times mean anything.
bool checks_out(const Factorizer& f, const NumberKind& kind) {
  for (const std::uint64_t n : kind.numbers) {
    if (!is_factorization(n, f.factor(n))) {
      std::fprintf(stderr, "%s: wrong factors of %llu (%s)\n", f.name.c_str(),
                   static_cast<unsigned long long>(n), kind.name.c_str());
      return false;
    }
  }
  return true;
}

// The median cost of reading the clock twice around nothing, in
// nanoseconds, over `pairs` readings.
double clock_cost_ns(int pairs) {
  std::vector<double> nanos(static_cast<std::size_t>(pairs));
  for (double& t : nanos) {
    const auto start = std::chrono::steady_clock::now();
    const auto stop = std::chrono::steady_clock::now();
    t = std::chrono::duration<double, std::nano>(stop - start).count();
  }
  return median_of(nanos);
}

struct Round {
  double mean;
  double median;
};

Round time_round(const Factorizer& f, const std::vector<std::uint64_t>& numbers, double clock_us) {
  std::vector<double> micros;
  micros.reserve(numbers.size());
  for (const std::uint64_t n : numbers) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> factors = f.factor(n);
    benchmark::DoNotOptimize(factors.data());
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(
        std::max(0.0, std::chrono::duration<double, std::micro>(stop - start).count() - clock_us));
  }
  const double mean =
      std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2),
                   micros.end());
  return {mean, micros[micros.size() / 2]};
}

std::string ratio_text(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median_of(v), v.front(), v.back());
  return text;
}

void print_header() {
  std::printf(
      "| kind | numbers | peer | ours mean us | theirs mean us | ours / theirs, mean | "
      "ours median us | theirs median us | ours / theirs, median |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
}

int run_warm(int rounds, std::uint64_t seed, const std::vector<NumberKind>& kinds,
             const std::vector<Factorizer>& factorizers) {
  const double clock_us = clock_cost_ns(20001) / 1000;
  std::printf(
      "## warm: %d rounds, seed %llu, one process, %.3f us of clock reading taken off each "
      "time\n\n",
      rounds, static_cast<unsigned long long>(seed), clock_us);
  print_header();
  for (const NumberKind& kind : kinds) {
    std::vector<Factorizer> runners = {factorizers[0]};
    if (!checks_out(factorizers[0], kind)) return 1;
    for (std::size_t p = 1; p < factorizers.size(); ++p) {
      const Factorizer& f = factorizers[p];
      if (!f.runs_on(kind.shape)) continue;
      if (checks_out(f, kind)) {
        runners.push_back(f);
      } else {
        std::printf("| %s | %zu | %s | wrong factors, not timed | | | | | |\n", kind.name.c_str(),
                    kind.numbers.size(), f.name.c_str());
      }
    }
    const std::size_t count = runners.size();
    std::vector<std::vector<Round>> results(count);
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(r)) % count;
        results[i].push_back(time_round(runners[i], kind.numbers, clock_us));
      }
    }
    std::vector<double> our_means;
    std::vector<double> our_medians;
    for (const Round& round : results[0]) {
      our_means.push_back(round.mean);
      our_medians.push_back(round.median);
    }
    if (count == 1) {
      std::printf("| %s | %zu | (none) | %.3f | | | %.3f | | |\n", kind.name.c_str(),
                  kind.numbers.size(), median_of(our_means), median_of(our_medians));
    }
    for (std::size_t i = 1; i < count; ++i) {
      std::vector<double> means;
      std::vector<double> medians;
      std::vector<double> mean_ratios;
      std::vector<double> median_ratios;
      for (std::size_t r = 0; r < results[i].size(); ++r) {
        means.push_back(results[i][r].mean);
        medians.push_back(results[i][r].median);
        mean_ratios.push_back(results[0][r].mean / results[i][r].mean);
        median_ratios.push_back(results[0][r].median / results[i][r].median);
      }
      std::printf("| %s | %zu | %s | %.3f | %.3f | %s | %.3f | %.3f | %s |\n", kind.name.c_str(),
                  kind.numbers.size(), runners[i].name.c_str(), median_of(our_means),
                  median_of(means), ratio_text(mean_ratios).c_str(), median_of(our_medians),
                  median_of(medians), ratio_text(median_ratios).c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "veldo_factorizer_compare: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#define MADV_POPULATE_WRITE 23
#endif

// Fills the page tables of this process's own file, heap and stack, the
// writable ones for writing, so that nothing after faults on them; no
// byte of them is read, so the caches stay as cold as they were.
void map_own_pages() {
  std::string exe(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (length <= 0) fail("readlink /proc/self/exe");
  exe.resize(static_cast<std::size_t>(length));
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) fail("open /proc/self/maps");
  char line[4352];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long start = 0;
    unsigned long end = 0;
    char perms[5] = {};
    int path_at = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, perms, &path_at) < 3)
      continue;
    std::string_view path(line + path_at);
    if (!path.empty() && path.back() == '\n') path.remove_suffix(1);
    if (path != exe && path != "[heap]" && path != "[stack]" &&
        !(path.empty() && perms[1] == 'w')) {
      continue;
    }
    if (perms[0] != 'r') continue;
    const int advice = perms[1] == 'w' ? MADV_POPULATE_WRITE : MADV_POPULATE_READ;
    if (::madvise(reinterpret_cast<void*>(start), end - start, advice) != 0) {
      fail("madvise(MADV_POPULATE_READ/WRITE), which needs Linux 5.14; try --cold-pages unmapped");
    }
  }
  std::fclose(maps);
}

// The child of a cold run: `factorizer` (its place in all_factorizers())
// factors n once, timed, and the time in nanoseconds and the factors go to
// standard output on one line.
int cold_child(std::size_t factorizer, std::uint64_t n, bool mapped) {
  const std::vector<Factorizer> factorizers = all_factorizers();
  if (factorizer >= factorizers.size()) return 2;
  const Factorizer& f = factorizers[factorizer];
  if (f.prepare != nullptr) f.prepare();
  // The allocator's first call maps its arena; that is the process's cost,
  // not the factorizer's, and every factorizer returns a vector.
  {
    std::vector<std::uint64_t> first;
    first.reserve(64);
    benchmark::DoNotOptimize(first.data());
  }
  // The clock's own cost, read warm as the two readings around the call are.
  const double clock_ns = clock_cost_ns(1001);
  if (mapped) map_own_pages();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::uint64_t> factors = f.factor(n);
  benchmark::DoNotOptimize(factors.data());
  const auto stop = std::chrono::steady_clock::now();
  const double ns =
      std::max(0.0, std::chrono::duration<double, std::nano>(stop - start).count() - clock_ns);
  std::printf("%.0f", ns);
  for (const std::uint64_t p : factors) std::printf(" %llu", static_cast<unsigned long long>(p));
  std::printf("\n");
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
}

struct ColdCall {
  double ns = 0;
  std::vector<std::uint64_t> factors;
};

// The copy of this program that the children start from, written with
// large writes into a fresh folder, as cp or an installer writes a file.
struct ProgramCopy {
  std::string folder;
  std::string path;
  ProgramCopy() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/veldo-cold-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    folder = pattern;
    path = folder + "/veldo_factorizer_compare";
    const int in = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("open /proc/self/exe");
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (out < 0) fail("create the program's copy");
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail("read /proc/self/exe");
      if (got == 0) break;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put =
            ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) fail("write the program's copy");
        done += put;
      }
    }
    ::close(in);
    // Out of the page cache again, so that the children find it as a
    // program installed earlier: read back from the disk by the first of
    // them, not held as the pages this copy wrote.
    if (::fsync(out) != 0) fail("write the program's copy");
    if (::close(out) != 0) fail("write the program's copy");
    const int reread = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reread < 0) fail("open the program's copy");
    if (const int error = ::posix_fadvise(reread, 0, 0, POSIX_FADV_DONTNEED); error != 0) {
      errno = error;
      fail("posix_fadvise");
    }
    ::close(reread);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  ~ProgramCopy() {
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
  }
};

// Starts `program` as the child for one pair and reads its line.
ColdCall run_child(const std::string& program, std::size_t factorizer, std::uint64_t n,
                   bool mapped) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::string index = std::to_string(factorizer);
  std::string number = std::to_string(n);
  char name[] = "veldo_factorizer_compare";
  char child[] = "--child";
  std::string pages = mapped ? "mapped" : "unmapped";
  char* argv[] = {name, child, index.data(), number.data(), pages.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    fail("spawn the program's copy");
  }
  ::close(ends[1]);
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got > 0) {
      line.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      fail("read");
    }
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "veldo_factorizer_compare: the child for %llu failed (status %d)\n",
                 static_cast<unsigned long long>(n), status);
    std::exit(2);
  }
  ColdCall call;
  const char* p = line.c_str();
  char* end = nullptr;
  call.ns = std::strtod(p, &end);
  if (end == p) {
    std::fprintf(stderr, "veldo_factorizer_compare: no time from the child for %llu\n",
                 static_cast<unsigned long long>(n));
    std::exit(2);
  }
  for (p = end;;) {
    const unsigned long long factor = std::strtoull(p, &end, 10);
    if (end == p) break;
    call.factors.push_back(factor);
    p = end;
  }
  return call;
}

double mean_of(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

int run_cold(std::size_t per_kind, std::size_t repeats, bool mapped, std::uint64_t seed,
             const std::vector<NumberKind>& kinds, const std::vector<Factorizer>& factorizers) {
  struct Pair {
    std::size_t kind;
    std::size_t factorizer;
    std::size_t number;  // its place in the kind
  };
  std::vector<Pair> runs;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::size_t count = std::min(per_kind, kinds[k].numbers.size());
    for (std::size_t f = 0; f < factorizers.size(); ++f) {
      if (!factorizers[f].runs_on(kinds[k].shape)) continue;
      for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t r = 0; r < repeats; ++r) runs.push_back({k, f, j});
      }
    }
  }
  std::mt19937_64 shuffle(20261231 + seed);
  std::shuffle(runs.begin(), runs.end(), shuffle);

  // runs_ns[kind][factorizer][number]: the times of its runs.
  std::vector<std::vector<std::vector<std::vector<double>>>> runs_ns(kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    runs_ns[k].assign(factorizers.size(), std::vector<std::vector<double>>(
                                              std::min(per_kind, kinds[k].numbers.size())));
  }
  std::vector<std::vector<bool>> wrong(kinds.size(), std::vector<bool>(factorizers.size()));
  const ProgramCopy program;
  for (const Pair& pair : runs) {
    const std::uint64_t n = kinds[pair.kind].numbers[pair.number];
    const ColdCall call = run_child(program.path, pair.factorizer, n, mapped);
    if (!is_factorization(n, call.factors)) {
      std::fprintf(stderr, "%s: wrong factors of %llu (%s), cold\n",
                   factorizers[pair.factorizer].name.c_str(), static_cast<unsigned long long>(n),
                   kinds[pair.kind].name.c_str());
      if (pair.factorizer == 0) return 1;
      wrong[pair.kind][pair.factorizer] = true;
    }
    runs_ns[pair.kind][pair.factorizer][pair.number].push_back(call.ns);
  }
  // nanoseconds[kind][factorizer], one a number: the median of its runs.
  std::vector<std::vector<std::vector<double>>> nanoseconds(
      kinds.size(), std::vector<std::vector<double>>(factorizers.size()));
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (std::size_t f = 0; f < factorizers.size(); ++f) {
      for (const std::vector<double>& number_runs : runs_ns[k][f]) {
        if (!number_runs.empty()) nanoseconds[k][f].push_back(median_of(number_runs));
      }
    }
  }

  std::printf(
      "\n## cold: seed %llu, each number the first factorization of a fresh process, %zu a "
      "kind, each pair the median of %zu runs, %zu processes in a shuffled order, %s\n\n",
      static_cast<unsigned long long>(seed), per_kind, repeats, runs.size(),
      mapped ? "the pages mapped before the call" : "the pages mapped on first touch");
  print_header();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::vector<double>& mine = nanoseconds[k][0];
    const double our_mean = mean_of(mine) / 1000;
    const double our_median = median_of(mine) / 1000;
    bool any = false;
    for (std::size_t f = 1; f < factorizers.size(); ++f) {
      if (!factorizers[f].runs_on(kinds[k].shape)) continue;
      any = true;
      if (wrong[k][f]) {
        std::printf("| %s | %zu | %s | wrong factors | | | | | |\n", kinds[k].name.c_str(),
                    mine.size(), factorizers[f].name.c_str());
        continue;
      }
      const std::vector<double>& theirs = nanoseconds[k][f];
      const double their_mean = mean_of(theirs) / 1000;
      const double their_median = median_of(theirs) / 1000;
      std::printf("| %s | %zu | %s | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n",
                  kinds[k].name.c_str(), mine.size(), factorizers[f].name.c_str(), our_mean,
                  their_mean, our_mean / their_mean, our_median, their_median,
                  our_median / their_median);
    }
    if (!any) {
      std::printf("| %s | %zu | (none) | %.3f | | | %.3f | | |\n", kinds[k].name.c_str(),
                  mine.size(), our_mean, our_median);
    }
  }
  std::fflush(stdout);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: veldo_factorizer_compare [rounds >= 1] [seed >= 0] [--mode warm|cold|both]"
               " [--cold-numbers K >= 1] [--cold-repeats R >= 1]"
               " [--cold-pages mapped|unmapped]\n");
  return 2;
}

}  // namespace
}  // namespace veldo::bench

int main(int argc, char** argv) {
  using namespace veldo::bench;
  if (argc == 5 && std::string_view(argv[1]) == "--child") {
    return cold_child(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10),
                      std::string_view(argv[4]) == "mapped");
  }
  long long rounds = 5;
  long long seed = 0;
  long long cold_numbers = 40;
  long long cold_repeats = 3;
  std::string mode = "both";
  std::string pages = "unmapped";
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--mode" || arg == "--cold-numbers" || arg == "--cold-repeats" ||
         arg == "--cold-pages") &&
        i + 1 < argc) {
      if (arg == "--mode") {
        mode = argv[++i];
      } else if (arg == "--cold-pages") {
        pages = argv[++i];
      } else if (arg == "--cold-numbers") {
        cold_numbers = std::atoll(argv[++i]);
      } else {
        cold_repeats = std::atoll(argv[++i]);
      }
    } else if (positional == 0) {
      rounds = std::atoll(argv[i]);
      ++positional;
    } else if (positional == 1) {
      seed = std::atoll(argv[i]);
      ++positional;
    } else {
      return usage();
    }
  }
  if (rounds < 1 || seed < 0 || cold_numbers < 1 || cold_repeats < 1 ||
      (mode != "warm" && mode != "cold" && mode != "both") ||
      (pages != "mapped" && pages != "unmapped")) {
    return usage();
  }
  const std::vector<Factorizer> factorizers = all_factorizers();
  const std::vector<NumberKind> kinds = comparison_kinds(static_cast<std::uint64_t>(seed));
  if (mode != "cold") {
    for (const Factorizer& f : factorizers) {
      if (f.prepare != nullptr) f.prepare();
    }
    if (const int status = run_warm(static_cast<int>(rounds), static_cast<std::uint64_t>(seed),
                                    kinds, factorizers);
        status != 0) {
      return status;
    }
  }
  if (mode != "warm") {
    return run_cold(static_cast<std::size_t>(cold_numbers), static_cast<std::size_t>(cold_repeats),
                    pages == "mapped", static_cast<std::uint64_t>(seed), kinds, factorizers);
  }
  return 0;
}
