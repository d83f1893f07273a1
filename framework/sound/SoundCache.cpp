/*
 * Keeps loaded sound bytes in a list ordered by use, most recent first, plus a hash map from each
 * name to its list node, so a hit costs one lookup and one splice. Every method takes the one
 * mutex, so a miss runs the loader while other callers wait.
 */
#include "framework/sound/SoundCache.h"

namespace wembric {

SoundCache::SoundCache(std::size_t capacity, Loader loader) : capacity_(capacity), loader_(std::move(loader)) {}

SoundCache::SharedBytes SoundCache::Get(const std::string& name) {
    std::lock_guard guard(lock_);
    if (auto found = index_.find(name); found != index_.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry needs no
        // update.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }
    // Loading happens before any eviction, so a loader that throws leaves the cache unchanged.
    auto bytes = std::make_shared<const Bytes>(loader_(name));
    if (order_.size() >= capacity_ && !order_.empty()) {
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    order_.emplace_front(name, bytes);
    index_[name] = order_.begin();
    return bytes;
}

bool SoundCache::Contains(const std::string& name) const {
    std::lock_guard guard(lock_);
    return index_.contains(name);
}

std::vector<std::string> SoundCache::Names() const {
    std::lock_guard guard(lock_);
    std::vector<std::string> names;
    names.reserve(order_.size());
    for (const Entry& entry : order_) names.push_back(entry.first);
    return names;
}

std::size_t SoundCache::Count() const {
    std::lock_guard guard(lock_);
    return order_.size();
}

void SoundCache::Clear() {
    std::lock_guard guard(lock_);
    index_.clear();
    order_.clear();
}

}  // namespace wembric
