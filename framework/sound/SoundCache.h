// SoundCache: the shared least-recently-used cache of sound-file bytes (after decryption), so a file
// that plays again is neither read nor decrypted again. Keys are sound names compared exactly
// (case-sensitive). Each lookup, including the load of a missing entry, runs under one lock: the
// main thread and the recording player's thread both load sounds. A failed load stores nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wembric {

class SoundCache {
public:
    using Bytes = std::vector<uint8_t>;
    using SharedBytes = std::shared_ptr<const Bytes>;
    using Loader = std::function<Bytes(const std::string& name)>;

    SoundCache(std::size_t capacity, Loader loader);

    // The bytes of the named file, loaded on a miss; the entry becomes the most recently used.
    // When the cache is full, the least recently used entry is dropped before a new one is stored.
    // Dropped bytes stay alive for as long as a stream still holds them.
    SharedBytes Get(const std::string& name);
    // True when the name is cached; does not change the order.
    bool Contains(const std::string& name) const;
    // The cached names, most recently used first.
    std::vector<std::string> Names() const;
    std::size_t Count() const;
    std::size_t Capacity() const { return capacity_; }
    void Clear();

private:
    using Entry = std::pair<std::string, SharedBytes>;

    const std::size_t capacity_;
    const Loader loader_;
    mutable std::mutex lock_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace wembric
