// The engine's object tables. Each place carries a generation that grows every time the place is
// reused, so a handle names an object only while that object lives in its place; a handle kept
// after the object ended finds a different generation (or an empty place) and is refused. A new
// object takes the lowest free place, so live objects gather at the bottom and whoever scans the
// places scans few after a burst has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "framework/sound/engine/AudioEngine.h"

namespace wembric::engine {

template <typename T, typename Tag>
class SlotPool {
public:
    // Stores the value in the lowest free place and names it; pointers into the pool may move.
    Handle<Tag> Add(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.top();
            free_.pop();
        } else {
            index = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& entry = entries_[index];
        entry.Generation = entry.Generation == UINT32_MAX ? 1 : entry.Generation + 1;
        entry.Value.emplace(std::move(value));
        ++count_;
        return {index, entry.Generation};
    }

    // The live object the handle names, or null.
    T* Find(Handle<Tag> handle) {
        if (handle.IsNull() || handle.Index >= entries_.size()) return nullptr;
        Entry& entry = entries_[handle.Index];
        return entry.Generation == handle.Generation && entry.Value ? &*entry.Value : nullptr;
    }

    const T* Find(Handle<Tag> handle) const { return const_cast<SlotPool*>(this)->Find(handle); }

    // The live object in a place, or null.
    T* At(uint32_t index) { return entries_[index].Value ? &*entries_[index].Value : nullptr; }

    // The handle of the object now in a place.
    Handle<Tag> HandleAt(uint32_t index) const { return {index, entries_[index].Generation}; }

    // Ends the object the handle names; false when it names none.
    bool Remove(Handle<Tag> handle) {
        if (!Find(handle)) return false;
        entries_[handle.Index].Value.reset();
        free_.push(handle.Index);
        --count_;
        return true;
    }

    void Clear() {
        entries_.clear();
        free_ = {};
        count_ = 0;
    }

    // Places ever used: live objects lie below this index.
    uint32_t Places() const { return static_cast<uint32_t>(entries_.size()); }
    size_t Count() const { return count_; }

private:
    struct Entry {
        uint32_t Generation = 0;
        std::optional<T> Value;
    };

    std::vector<Entry> entries_;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> free_;
    size_t count_ = 0;
};

}  // namespace wembric::engine
