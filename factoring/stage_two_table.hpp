#pragma once
// ECM's stage 2 for one choice of B1, B2 and the giant step D, as tables
// built at compile time.
//
// Method: the baby-step giant-step continuation (Montgomery, 1987): every
// prime q in (B1, B2] that shares no factor with D is m D +- j for one
// giant step m and one baby step j, an odd j < D / 2 prime to D, and
// x(m D Q) = x(j Q) mod p when (m D +- j) Q is the point at infinity mod p.
// The points j Q and m D Q are computed by a chain of doublings and
// differential additions, written here as steps over numbered slots, the
// same form as stage 1's chains, so that one loop runs both. The multiples
// jQ for j prime to 6, which every baby step is since 6 divides D, come in
// two independent chains, j = 1 and 5 mod 6, from (j + 6)Q = jQ + 6Q with
// difference (j - 6)Q (x(-R) = x(R), so j = 11 uses Q itself); each chain
// waits on its own last point only. Then D Q = 2 (D / 2) Q and 2 D Q by
// doubling, 3 D Q = 2 D Q + D Q, 4 D Q = 2 (2 D Q), and two chains again,
// (g + 2) D Q = g D Q + 2 D Q with difference (g - 2) D Q.
// Cost: D / 6 + 2 additions and a few doublings for the baby steps, one
// addition a giant step; at run time none, beyond reading the tables.
// Why: the steps are the same for every curve of the same bounds, so they
// are worked out once, by the compiler, and every check of a difference is
// done there too.

#include <array>
#include <cstddef>
#include <cstdint>

#include "factoring/gcd.hpp"
#include "factoring/small_primes.hpp"
#include "factoring/stage_one_chain.hpp"

namespace veldo {

// A pair (m, j) whose m D + j or m D - j is a prime in (B1, B2], by the
// slots of its two points: giant step m and baby step j. A list rather
// than a mask per giant step, so that the loop over them has no branch
// that depends on where the primes fall.
struct StagePair {
  std::uint8_t giant;
  std::uint8_t baby;
};

namespace stage_two_detail {

inline constexpr std::size_t kMaxSlots = 128;
inline constexpr std::size_t kMaxSteps = 128;

// The steps under construction, each slot's multiple of Q kept beside them,
// so that every difference is checked as it is written.
struct Builder {
  std::array<ChainStep, kMaxSteps> steps{};
  std::size_t size = 0;
  std::array<std::uint64_t, kMaxSlots> multiple{};
  bool valid = true;

  constexpr void doubled(std::size_t to, std::size_t x) {
    if (size == kMaxSteps || to >= kMaxSlots || multiple[x] == 0) {
      valid = false;
      return;
    }
    steps[size++] = {true, static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(x),
                     static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x)};
    multiple[to] = 2 * multiple[x];
  }
  constexpr void added(std::size_t to, std::size_t x, std::size_t y, std::size_t difference) {
    const std::uint64_t a = multiple[x];
    const std::uint64_t b = multiple[y];
    const std::uint64_t gap = a > b ? a - b : b - a;
    if (size == kMaxSteps || to >= kMaxSlots || a == 0 || b == 0 || gap == 0 ||
        multiple[difference] != gap) {
      valid = false;
      return;
    }
    steps[size++] = {false, static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(x),
                     static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(difference)};
    multiple[to] = a + b;
  }
};

}  // namespace stage_two_detail

// Slots: baby step i in slot i (baby 0 is j = 1, Q itself, where the chain
// starts), giant step m in slot baby_count - 1 + m, then the points that
// only lead to them. So the points that stage 2 compares are the first
// point_count slots.
template <std::uint64_t B1, std::uint64_t B2, std::uint64_t D>
struct StageTwoTable {
  static_assert(D % 6 == 0 && (D / 2) % 2 == 1 && D / 2 >= 15,
                "D / 2 odd, and the baby steps start from Q, 5Q, 7Q");
  static_assert(B1 >= D / 2, "every stage 2 prime must lie above the baby steps");
  static constexpr std::size_t kGiantSteps = (B2 + D / 2) / D + 1;
  static_assert(kGiantSteps >= 3, "stage 2 starts from the first three giant steps");

  static constexpr bool is_baby(std::uint64_t j) { return j % 2 == 1 && binary_gcd(j, D) == 1; }
  static constexpr std::size_t count_babies() {
    std::size_t count = 0;
    for (std::uint64_t j = 1; j < D / 2; j += 2) count += is_baby(j);
    return count;
  }
  static constexpr std::size_t kBabyCount = count_babies();
  static constexpr std::size_t kPointCount = kBabyCount + kGiantSteps - 1;

  static constexpr std::array<std::uint8_t, kBabyCount> make_babies() {
    std::array<std::uint8_t, kBabyCount> babies{};
    std::size_t k = 0;
    for (std::uint64_t j = 1; j < D / 2; j += 2) {
      if (is_baby(j)) babies[k++] = static_cast<std::uint8_t>(j);
    }
    return babies;
  }
  static constexpr std::array<std::uint8_t, kBabyCount> kBabies = make_babies();

  // The chain of the points, and the number of slots it uses.
  struct Chain {
    stage_two_detail::Builder built;
    std::size_t slots;
  };
  static constexpr Chain build() {
    Chain chain{};
    stage_two_detail::Builder& b = chain.built;
    // The slot of jQ for every j prime to 6 up to D / 2: a baby step's
    // own slot, or one past the points for the others.
    std::array<std::size_t, D / 2 + 1> slot_of{};
    std::size_t next = kPointCount;
    std::size_t baby = 0;
    for (std::uint64_t j = 1; j <= D / 2; j += 2) {
      if (j % 3 == 0) continue;
      slot_of[j] = is_baby(j) && j < D / 2 ? baby++ : next++;
    }
    const std::size_t q2 = next++;
    const std::size_t q3 = next++;
    const std::size_t q6 = next++;
    const std::size_t half = next++;
    const auto giant = [](std::size_t m) { return kBabyCount - 1 + m; };
    b.multiple[0] = 1;
    b.doubled(q2, 0);
    b.added(q3, q2, 0, 0);
    b.doubled(q6, q3);
    b.added(slot_of[5], q3, q2, 0);
    b.added(slot_of[7], q6, 0, slot_of[5]);
    for (std::uint64_t j = 11; j + 2 <= D / 2; j += 6) {
      b.added(slot_of[j], slot_of[j - 6], q6, slot_of[j < 12 ? 12 - j : j - 12]);
      b.added(slot_of[j + 2], slot_of[j - 4], q6, slot_of[j - 10]);
    }
    // (D / 2)Q, D / 2 = 3 mod 6: (D / 2 - 2)Q + 2Q, with difference
    // (D / 2 - 4)Q.
    b.added(half, slot_of[D / 2 - 2], q2, slot_of[D / 2 - 4]);
    b.doubled(giant(1), half);
    b.doubled(giant(2), giant(1));
    if (kGiantSteps > 3) b.added(giant(3), giant(2), giant(1), giant(1));
    if (kGiantSteps > 4) b.doubled(giant(4), giant(2));
    for (std::size_t m = 5; m < kGiantSteps; ++m) {
      b.added(giant(m), giant(m - 2), giant(2), giant(m - 4));
    }
    for (std::size_t i = 0; i < kBabyCount; ++i) {
      if (b.multiple[i] != kBabies[i]) b.valid = false;
    }
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      if (b.multiple[giant(m)] != m * D) b.valid = false;
    }
    chain.slots = next;
    return chain;
  }
  static constexpr Chain kBuilt = build();
  static_assert(kBuilt.built.valid, "every step adds points whose difference is known");
  static constexpr std::size_t kSlots = kBuilt.slots;

  static constexpr std::array<ChainStep, kBuilt.built.size> make_steps() {
    std::array<ChainStep, kBuilt.built.size> steps{};
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i] = kBuilt.built.steps[i];
    return steps;
  }
  static constexpr std::array<ChainStep, kBuilt.built.size> kSteps = make_steps();

  static constexpr bool is_pair(std::size_t m, std::size_t i) {
    const std::uint64_t up = m * D + kBabies[i];
    const std::uint64_t down = m * D - kBabies[i];
    return (up > B1 && up <= B2 && is_small_prime(up)) ||
           (down > B1 && down <= B2 && is_small_prime(down));
  }
  static constexpr std::size_t count_pairs() {
    std::size_t count = 0;
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      for (std::size_t i = 0; i < kBabyCount; ++i) count += is_pair(m, i);
    }
    return count;
  }
  static constexpr std::size_t kPairCount = count_pairs();
  static constexpr std::array<StagePair, kPairCount> make_pairs() {
    std::array<StagePair, kPairCount> pairs{};
    std::size_t k = 0;
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      for (std::size_t i = 0; i < kBabyCount; ++i) {
        if (is_pair(m, i)) {
          pairs[k++] = {static_cast<std::uint8_t>(kBabyCount - 1 + m),
                        static_cast<std::uint8_t>(i)};
        }
      }
    }
    return pairs;
  }
  static constexpr std::array<StagePair, kPairCount> kPairs = make_pairs();
};

}  // namespace veldo
