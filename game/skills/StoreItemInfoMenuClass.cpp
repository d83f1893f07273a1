/*
 * Builds a menu that reads out a text. The constructor splits the text into non-empty lines and
 * adds one item per line. Every item's Clicked is wired to onClose, which pops the menu only while
 * it is the top of its stack.
 */
#include "game/skills/StoreItemInfoMenuClass.h"

#include <string_view>
#include <vector>

#include "framework/screens/ScreenStack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"

namespace vantorel {

namespace {

std::vector<std::string> NonEmptyLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Using <= lets the loop reach the segment after the last line feed. For "a\n\nb" the segments
    // are "a", "" and "b", and the test end > start skips the empty one.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

StoreItemInfoMenuClass::StoreItemInfoMenuClass(const std::string& text) {
    Options = Globals::StoreInfoMenuOptions();
    std::vector<std::string> lines = NonEmptyLines(text);
    if (lines.empty()) lines.emplace_back();
    for (std::string& line : lines) {
        AddItem(std::move(line))->Clicked.Subscribe([this](wembric::MenuItem*) { onClose(); });
    }
    EscapeItem = Items.back();
}

std::string StoreItemInfoMenuClass::Title() const { return GameUtils::GetTitleText("StoreInfoTitle"); }

void StoreItemInfoMenuClass::onClose() {
    if (Stack && Stack->Top().get() == this) Stack->Pop();
}

}  // namespace vantorel
