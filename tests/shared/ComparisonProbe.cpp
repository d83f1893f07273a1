/*
 * Records each call to OpenSSL's CRYPTO_memcmp and then passes it on to the library's own
 * comparison. The record is a process-wide list guarded by a mutex, and the exported CRYPTO_memcmp
 * below appends to it. Tests clear the list, run the code under test, and read back a copy of the
 * list.
 */
#include "ComparisonProbe.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace tarnovia::testing {
namespace {

struct Recorded {
    std::mutex Lock;
    std::vector<ConstantTimeComparison> Calls;
};

// A function-local static is built on first use, so a comparison made early in the process still
// finds the record.
Recorded& Comparisons() {
    static Recorded recorded;
    return recorded;
}

using Compare = int (*)(const void*, const void*, std::size_t);

// The library's CRYPTO_memcmp, the one this program's definition stands in front of.
Compare LibraryCompare() {
    // RTLD_NEXT looks for the next definition after this program's own, which is the library's.
    // The lookup happens once and is then cached.
    static const Compare library = [] {
        auto found = reinterpret_cast<Compare>(::dlsym(RTLD_NEXT, "CRYPTO_memcmp"));
        if (!found) throw std::runtime_error("CRYPTO_memcmp is not in the loaded libraries");
        return found;
    }();
    return library;
}

}  // namespace

void ClearConstantTimeComparisons() {
    std::lock_guard lock(Comparisons().Lock);
    Comparisons().Calls.clear();
}

std::vector<ConstantTimeComparison> ConstantTimeComparisons() {
    std::lock_guard lock(Comparisons().Lock);
    return Comparisons().Calls;
}

}  // namespace tarnovia::testing

extern "C" int CRYPTO_memcmp(const void* a, const void* b, std::size_t length) {
    {
        // The braces end the lock before the real comparison runs, so the mutex is never held
        // while the library works.
        auto& recorded = tarnovia::testing::Comparisons();
        std::lock_guard lock(recorded.Lock);
        recorded.Calls.push_back({a, b, length});
    }
    return tarnovia::testing::LibraryCompare()(a, b, length);
}
