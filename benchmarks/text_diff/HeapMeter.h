#pragma once

#include <cstddef>

// Counts the bytes held on the heap by every allocation of the process (C and C++ alike, since
// it stands in for the C allocator's entry points), and the highest count since a mark.
namespace HeapMeter {

// Starts a measurement: the peak becomes the bytes held now.
void mark();

// The most bytes held at once since mark(), less those held at mark().
std::size_t peakSinceMark();

} // namespace HeapMeter
