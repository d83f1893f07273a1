/*
 * Keeps a selected index into Items, moves it from the keyboard, and sounds, speaks and reports
 * each change of selection.
 */
#include "framework/forms/ListControl.h"

#include <algorithm>

#include "framework/forms/ActivationKeys.h"
#include "framework/forms/AudioFormTexts.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/speech/Speech.h"

namespace wembric {

const ListItem* ListControl::SelectedItem() const {
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int32_t>(Items.size())) return nullptr;
    return &Items[static_cast<size_t>(SelectedIndex)];
}

void ListControl::MoveDown(bool wrap, int32_t step) {
    auto count = static_cast<int32_t>(Items.size());
    // A list of fewer than two items cannot move. E.g. with five items, index 3 and step 4, a
    // wrapping move goes to 0 and a clamped one to 4.
    if (count < 2) return;
    if (wrap && SelectedIndex + step > count - 1) {
        SelectedIndex = 0;
        return;
    }
    SelectedIndex = std::min(count - 1, SelectedIndex + step);
}

void ListControl::MoveUp(bool wrap, int32_t step) {
    auto count = static_cast<int32_t>(Items.size());
    if (count < 2) return;
    // E.g. index 1 and step 3: a wrapping move goes to the last item; otherwise the index stops at
    // 0.
    if (wrap && SelectedIndex - step < 0) {
        SelectedIndex = count - 1;
        return;
    }
    SelectedIndex = std::max(0, SelectedIndex - step);
}

void ListControl::Update(float) {
    int32_t old = SelectedIndex;
    // The keys apply in this order within one frame, so Down and Up together cancel out, and Home
    // or End overrides the arrow moves.
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN)) MoveDown(false, 1);
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::UP)) MoveUp(false, 1);
    if (Keyboard::IsKeyPressed(WbKeys::HOME)) SelectedIndex = 0;
    if (Keyboard::IsKeyPressed(WbKeys::END) && !Items.empty()) SelectedIndex = static_cast<int32_t>(Items.size()) - 1;
    if (ActivationKeyPressed()) Click();
    const ListItem* selected = SelectedItem();
    // Nothing is played or spoken when the index did not change or points at no item.
    if (SelectedIndex == old || selected == nullptr) return;
    // Copied so that handlers which change Items cannot invalidate the item the event carries.
    ListItem item = *selected;
    if (const AudioFormTheme* theme = Theme()) PlaySound(theme->ListMoveSound(Name, UseDefaultTheme));
    Speech::Speak(item.ToString() + " " + Position());
    IndexChanged.Invoke(this, IndexChangedEventArgs{item, SelectedIndex});
}

std::string ListControl::Description() const {
    std::string selected;
    if (const ListItem* item = SelectedItem()) {
        selected = item->ToString() + (SpeakPosition ? " " + Position() : "");
    }
    return Text() + " " + AudioFormTexts::Get("ListControlName") + ". " + selected + " " + ShortcutText();
}

std::string ListControl::Position() const {
    if (!SpeakPosition) return {};
    // The position is 1-based: index 2 of five items is spoken as "3 of 5".
    return AudioFormTexts::ItemsCount(SelectedIndex + 1, static_cast<int32_t>(Items.size()));
}

}  // namespace wembric
