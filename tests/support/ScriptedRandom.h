// Draws of the shared random source handed out from a list while a ScriptedRandom lives, each draw
// asked for recorded as its range, so that a test can pin both the values and the order of the
// draws. A draw beyond the list, or a listed value outside the range asked for, fails the test and
// gives the range's lower end. Header-only: the test program links the framework's core.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "framework/core/RandomSource.h"

namespace wembric::testing {

class ScriptedRandom {
public:
    // The range of one draw, both ends included.
    struct Range {
        int32_t Min;
        int32_t Max;

        bool operator==(const Range&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Range& range) {
            return out << range.Min << ".." << range.Max;
        }
    };

    explicit ScriptedRandom(std::vector<int32_t> values) : values_(std::move(values)) {
        RandomSource::Install([this](int32_t min, int32_t max) { return Draw(min, max); });
    }
    ~ScriptedRandom() { RandomSource::Install(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // The ranges asked for so far, in order.
    const std::vector<Range>& Asked() const { return asked_; }
    // How many listed values no draw has taken yet.
    std::size_t Left() const { return values_.size() - next_; }

private:
    int32_t Draw(int32_t min, int32_t max) {
        asked_.push_back({min, max});
        if (next_ == values_.size()) {
            ADD_FAILURE() << "draw " << asked_.size() << " (" << asked_.back() << ") beyond the listed values";
            return min;
        }
        int32_t value = values_[next_++];
        if (value < min || value > (max < min ? min : max)) {
            ADD_FAILURE() << "listed value " << value << " outside the draw's range " << asked_.back();
            return min;
        }
        return value;
    }

    std::vector<int32_t> values_;
    std::size_t next_ = 0;
    std::vector<Range> asked_;
};

}  // namespace wembric::testing
