// The controls of a form in focus order. Adding or inserting makes the form each control's owner;
// removing clears it. The collection may change while the form runs: a tab control puts the
// controls of its selected page right after itself.
#pragma once

#include <memory>
#include <vector>

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class AudioForm;

class ControlCollection {
public:
    using ControlPtr = std::shared_ptr<AudioFormControl>;

    explicit ControlCollection(AudioForm& owner) : owner_(owner) {}
    ControlCollection(const ControlCollection&) = delete;
    ControlCollection& operator=(const ControlCollection&) = delete;

    int Count() const { return static_cast<int>(controls_.size()); }
    // The control at an index; std::out_of_range outside the collection.
    const ControlPtr& operator[](int index) const;
    // The index of a control, or -1.
    int IndexOf(const AudioFormControl* control) const;
    void Add(ControlPtr control);
    // Inserts at an index from 0 to Count; std::out_of_range otherwise.
    void Insert(int index, ControlPtr control);
    // Inserts the controls at an index, in their order.
    void InsertRange(int index, const std::vector<ControlPtr>& controls);
    // Removes count controls from an index; std::out_of_range when the range leaves the collection.
    void RemoveRange(int index, int count);
    // Clears every control's owner; the form calls it when it goes away.
    void ReleaseAll();

    auto begin() const { return controls_.begin(); }
    auto end() const { return controls_.end(); }

private:
    AudioForm& owner_;
    std::vector<ControlPtr> controls_;
};

}  // namespace wembric
