#pragma once
// One factorizer in the side-by-side comparison: a name for the table, a
// function that factors n and returns its prime factors with
// multiplicity, and the shapes of number it is run on (a peer that splits
// a number once is a whole factorization only on a product of two
// primes, and a hint that the two are of a size is only true of some),
// and what it needs done once before its first call, outside every timing.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_numbers.hpp"

namespace veldo::bench {

struct Factorizer {
  std::string name;
  std::vector<std::uint64_t> (*factor)(std::uint64_t n);
  bool (*runs_on)(Shape shape);
  void (*prepare)() = nullptr;
};

inline bool any_shape(Shape) { return true; }
inline bool balanced_semiprimes(Shape shape) { return shape == Shape::kBalancedSemiprime; }
inline bool unbalanced_semiprimes(Shape shape) { return shape == Shape::kUnbalancedSemiprime; }

// The other libraries' factorizers that this build was given.
std::vector<Factorizer> hurchalla_factorizers();
std::vector<Factorizer> microecm_factorizers();
std::vector<Factorizer> pari_factorizers();

}  // namespace veldo::bench
