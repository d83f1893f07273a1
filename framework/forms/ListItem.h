// One entry of a list control: any value together with its spoken text form. A plain text is an
// item of its own; other values bring a function that gives their text at the moment it is
// spoken, so an item whose text depends on the language follows a language change.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace wembric {

class ListItem {
public:
    // A plain text item; its value is the text.
    ListItem(std::string text) : value_(text), text_([text] { return text; }) {}
    ListItem(const char* text) : ListItem(std::string(text)) {}
    // A value spoken through the given text form.
    ListItem(std::any value, std::function<std::string()> text)
        : value_(std::move(value)), text_(std::move(text)) {}

    // The text form of the item.
    std::string ToString() const { return text_ ? text_() : std::string(); }
    // The value the item stands for.
    const std::any& Value() const { return value_; }
    // The value as a T, or null when it holds another type.
    template <class T>
    const T* As() const {
        return std::any_cast<T>(&value_);
    }

private:
    std::any value_;
    std::function<std::string()> text_;
};

}  // namespace wembric
