// Records the comparisons made through OpenSSL's constant-time CRYPTO_memcmp. This test program
// defines that function itself: each call is written down and then handed to the library's own.
#pragma once

#include <cstddef>
#include <vector>

namespace tarnovia::testing {

struct ConstantTimeComparison {
    const void* A;
    const void* B;
    std::size_t Length;
};

// Forgets the calls recorded so far.
void ClearConstantTimeComparisons();
// The calls made since the last clearing, in order.
std::vector<ConstantTimeComparison> ConstantTimeComparisons();

}  // namespace tarnovia::testing
