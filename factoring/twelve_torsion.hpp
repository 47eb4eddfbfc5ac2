#pragma once
// Montgomery's family of elliptic curves with a rational point of order 12.
//
// Method: for each multiple kG = (u, v), k >= 2, of the point G = (-2, 4)
// of infinite order on y^2 = x^3 - 12x, the Montgomery curve
// B y^2 = x^3 + A x^2 + x with (A + 2)/4 = 1024 v^2 u^6 / (d1 d2^3) has a
// rational point of order 12 and the rational point with
// x = u^2 (u^2 + 12)^2 / (d1 d2), where d1 = v^2 + 12 u^2 and
// d2 = v^2 - 4 u^2 (Montgomery's thesis, 1992, section 6.1). With kG held
// in projective coordinates (x : y : z), D1 = y^2 + 12 x^2 and
// D2 = y^2 - 4 x^2, the same values are 1024 y^2 x^6 / (D1 D2^3) and
// x^2 (x^2 + 12 z^2)^2 / (z^2 D1 D2): no inversion until the caller
// divides, and then one for as many curves as it likes.
// Cost: about thirty Montgomery products a curve, the step to the next
// seed included.
// Why: reduced mod a prime p, the group order of such a curve is a
// multiple of 12 and its smooth part is larger on average than that of
// Suyama's curves, also of order 12 k, so that at the same bounds a curve
// succeeds more often (doc/performance.md has the measurement).

#include <cstdint>

#include "factoring/ecm_residues.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {

// A point (x : y : z) of y^2 = x^3 - 12x in projective coordinates, each in
// Montgomery form: the affine point is (x/z, y/z).
struct CurveSeed {
  std::uint64_t x;
  std::uint64_t y;
  std::uint64_t z;
};

// 2G, the seed of the first curve.
template <typename F>
inline CurveSeed first_seed(const F& f) {
  const std::uint64_t four = to_montgomery(f.m, 4 % f.n);
  return {four, f.sub(0, four), f.one};
}

// S + G, by the mixed addition of a projective and an affine point: with
// u = 4z - y and w = -2z - x, (x : y : z) becomes
// (w a : u (w^2 x - a) - w^3 y : w^3 z) for a = u^2 z - w^3 - 2 w^2 x.
// Precondition: S != +-G, which holds for every kG with k >= 2 over the
// rationals; modulo a prime of n a coincidence only makes some later
// denominator a multiple of that prime, which its gcd with n then finds.
template <typename F>
inline CurveSeed next_seed(const F& f, const CurveSeed& s) {
  const std::uint64_t two_z = f.add(s.z, s.z);
  const std::uint64_t u = f.sub(f.add(two_z, two_z), s.y);
  const std::uint64_t w = f.sub(0, f.add(two_z, s.x));
  const std::uint64_t ww = f.square(w);
  const std::uint64_t www = f.mul(ww, w);
  const std::uint64_t r = f.mul(ww, s.x);
  const std::uint64_t a = f.sub(f.sub(f.mul(f.square(u), s.z), www), f.add(r, r));
  return {f.mul(w, a), f.sub(f.mul(u, f.sub(r, a)), f.mul(www, s.y)), f.mul(www, s.z)};
}

// The curve of one seed as two fractions, in Montgomery form:
// (A + 2)/4 = a24_numerator / a24_denominator and the start point's
// x = x_numerator / x_denominator.
struct CurveFractions {
  std::uint64_t a24_numerator;
  std::uint64_t a24_denominator;
  std::uint64_t x_numerator;
  std::uint64_t x_denominator;
};

template <typename F>
inline CurveFractions twelve_torsion_curve(const F& f, const CurveSeed& seed) {
  const std::uint64_t twelve = to_montgomery(f.m, 12 % f.n);
  const std::uint64_t four = to_montgomery(f.m, 4 % f.n);
  const std::uint64_t xx = f.square(seed.x);
  const std::uint64_t yy = f.square(seed.y);
  const std::uint64_t zz = f.square(seed.z);
  const std::uint64_t d1 = f.add(yy, f.mul(twelve, xx));
  const std::uint64_t d2 = f.sub(yy, f.mul(four, xx));
  const std::uint64_t x_cubed = f.mul(xx, seed.x);
  const std::uint64_t scaled_yy = f.mul(to_montgomery(f.m, 1024 % f.n), yy);
  return {f.mul(scaled_yy, f.square(x_cubed)), f.mul(d1, f.mul(f.square(d2), d2)),
          f.mul(xx, f.square(f.add(xx, f.mul(twelve, zz)))), f.mul(zz, f.mul(d1, d2))};
}

}  // namespace veldo
