#pragma once
// One factorizer in the side-by-side comparison: a name for the table and a
// function that factors n completely and returns its prime factors, with
// multiplicity, so that the comparison can check every answer once before
// it times any.

#include <cstdint>
#include <string>
#include <vector>

namespace veldo::bench {

struct Factorizer {
  std::string name;
  std::vector<std::uint64_t> (*factor)(std::uint64_t n);
};

// The other libraries' factorizers that this build was given, each with and
// without its hint that n has two large factors where it has one.
std::vector<Factorizer> hurchalla_factorizers();
std::vector<Factorizer> microecm_factorizers();

}  // namespace veldo::bench
