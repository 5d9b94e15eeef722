#pragma once
// A small fixed-size vector: the tool needs nothing but storage and indexing.

#include <cstddef>

namespace vmath {

template <typename T, std::size_t N>
struct Vector {
  T values[N] = {};

  T& operator[](std::size_t i) { return values[i]; }
  const T& operator[](std::size_t i) const { return values[i]; }
};

}  // namespace vmath
