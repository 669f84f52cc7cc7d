// Growing a reply body without passing its limit, in memory as well as in length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace http {

/// Appends `bytes` to `out` unless `out` would then hold more than `limit` bytes; returns
/// whether it did. The string grows by doubling, but once it would pass half the limit it takes
/// the whole limit at once: a body at its limit never holds two buffers near the limit, and so
/// takes no more than the limit in memory.
inline bool appendWithin(std::string& out, std::string_view bytes, std::size_t limit) {
  if (bytes.size() > limit || out.size() > limit - bytes.size()) return false;
  const std::size_t needed = out.size() + bytes.size();
  if (needed > out.capacity()) {
    std::size_t capacity = std::max(needed, 2 * out.capacity());
    if (capacity > limit / 2) capacity = limit;
    // reserve() on the string itself may round up to twice its capacity: a fresh string takes
    // exactly what is asked.
    std::string grown;
    grown.reserve(capacity);
    grown.append(out);
    out.swap(grown);
  }
  out.append(bytes);
  return true;
}

}  // namespace http
