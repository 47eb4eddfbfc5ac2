// A main for a fuzz target without libFuzzer: runs its LLVMFuzzerTestOneInput
// once on each file named on the command line, and on every file of each
// folder named there, in the order of their names. Linked with each target,
// it replays the seed corpora in every test run, with any compiler; a failed
// property aborts as it does under libFuzzer.
//
//   <target>_replay fuzz/corpus/<name>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool read_file(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The input sits in a heap block of exactly its size, as libFuzzer gives
// it, so that AddressSanitizer catches a read past its end.
void run_one(const std::string& bytes) {
  const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      inputs.push_back(path);
    }
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
      return 1;
    }
  }
  // No input at all is a wrong path, not a corpus that passed.
  if (inputs.empty()) {
    std::fprintf(stderr, "no input files in the arguments\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  std::string bytes;
  for (const auto& path : inputs) {
    if (!read_file(path, bytes)) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 1;
    }
    run_one(bytes);
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
