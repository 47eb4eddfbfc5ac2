#pragma once
// The unsigned 128-bit integer that holds a full 64 x 64-bit product.
//
// GCC and Clang provide it on every 64-bit target; __extension__ keeps
// -Wpedantic quiet about a type that ISO C++ does not name.

namespace veldo {

__extension__ typedef unsigned __int128 uint128;

}  // namespace veldo
