/*
 * Keeps the form's controls in a vector and keeps each control's Owner pointer in step with
 * membership; every indexed operation checks its range first and throws std::out_of_range before
 * changing anything.
 */
#include "framework/forms/ControlCollection.h"

#include <stdexcept>

namespace wembric {

namespace {

void CheckIndex(bool valid) {
    if (!valid) throw std::out_of_range("Index was out of range of the form's controls.");
}

}  // namespace

const ControlCollection::ControlPtr& ControlCollection::operator[](int index) const {
    CheckIndex(index >= 0 && index < Count());
    return controls_[static_cast<size_t>(index)];
}

int ControlCollection::IndexOf(const AudioFormControl* control) const {
    for (int i = 0; i < Count(); ++i) {
        if (controls_[static_cast<size_t>(i)].get() == control) return i;
    }
    return -1;
}

void ControlCollection::Add(ControlPtr control) { Insert(Count(), std::move(control)); }

void ControlCollection::Insert(int index, ControlPtr control) { InsertRange(index, {std::move(control)}); }

void ControlCollection::InsertRange(int index, const std::vector<ControlPtr>& controls) {
    CheckIndex(index >= 0 && index <= Count());
    for (const auto& control : controls) {
        // Every control is checked for null before any Owner is set, so a failing call leaves the
        // collection and the owners untouched.
        if (control == nullptr) throw std::invalid_argument("A form cannot hold a null control.");
    }
    for (const auto& control : controls) control->Owner = &owner_;
    controls_.insert(controls_.begin() + index, controls.begin(), controls.end());
}

void ControlCollection::RemoveRange(int index, int count) {
    // E.g. with five controls, RemoveRange(3, 2) removes the last two, while RemoveRange(4, 2)
    // throws.
    CheckIndex(index >= 0 && count >= 0 && index + count <= Count());
    auto first = controls_.begin() + index;
    for (auto it = first; it != first + count; ++it) (*it)->Owner = nullptr;
    controls_.erase(first, first + count);
}

void ControlCollection::ReleaseAll() {
    for (const auto& control : controls_) {
        // Only controls still pointing at this form are cleared; a control whose Owner now names
        // another form keeps it.
        if (control->Owner == &owner_) control->Owner = nullptr;
    }
}

}  // namespace wembric
