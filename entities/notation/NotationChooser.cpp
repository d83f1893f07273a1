// The notation chooser of NumberNotation: the list control that the options form shows.
#include <algorithm>

#include "entities/notation/NumberNotation.h"
#include "framework/forms/ListControl.h"
#include "framework/text/LanguagePack.h"

namespace wembric {

// Entry indexes are positions in Notations. With includeEmpty the -1 entry comes first, so every
// list position is one more than its notation index.
std::vector<NotationSelectionRepresentation> NumberNotation::GetNotationSelectionRepresentations(bool includeEmpty) {
    std::vector<NotationSelectionRepresentation> entries;
    if (includeEmpty) entries.push_back({LanguagePack::GetString(EmptyNotationNameKey), -1});
    for (size_t i = 0; i < Notations.size(); ++i) entries.push_back({Notations[i]->ToString(), static_cast<int>(i)});
    return entries;
}

std::shared_ptr<ListControl> NumberNotation::GetNotationChangingListControl(const std::string& text, bool includeEmpty,
                                                                            std::function<void(int)> callback,
                                                                            WbKeys shortcutKey) {
    auto list = std::make_shared<ListControl>();
    list->SetText(text);
    list->SpeakPosition = false;
    list->ShortcutKey = shortcutKey;
    for (const auto& entry : GetNotationSelectionRepresentations(includeEmpty)) {
        // Each item keeps its whole entry as std::any, which the IndexChanged handler reads back
        // with As. The item's text is a copy of the name, captured by value.
        list->Items.emplace_back(std::any(entry), [name = entry.Name] { return name; });
    }
    // With the empty entry, position 0 is index -1, hence the shift by one. Without it, a current
    // index of -1 clamps to position 0, the first notation.
    list->SelectedIndex = std::max(0, CurrentNotationIndex + (includeEmpty ? 1 : 0));
    list->IndexChanged.Subscribe(
        [callback = std::move(callback)](AudioFormControl*, const ListControl::IndexChangedEventArgs& changed) {
            const auto* entry = changed.SelectedItem.As<NotationSelectionRepresentation>();
            // An item whose value is not a NotationSelectionRepresentation is ignored: neither
            // SetNotation nor the callback runs.
            if (entry == nullptr) return;
            // Choosing the empty entry passes -1, after which Format writes every number plainly.
            SetNotation(entry->Index);
            if (callback) callback(entry->Index);
        });
    return list;
}

}  // namespace wembric
