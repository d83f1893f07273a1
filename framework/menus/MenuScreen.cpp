/*
 * Update drives a menu once per frame. It clamps the index, records PreviousIndex, applies the
 * movement keys, speaks any new current item, then handles Escape and Enter. Move judges the edge
 * by comparing with PreviousIndex, so it relies on the value Update stored. Item events are raised
 * while the menu runs, and the index is clamped again after them because handlers may change
 * Items. The default sound manager and the default options are each one shared instance.
 */
#include "framework/menus/MenuScreen.h"

#include <algorithm>

#include "framework/input/Keyboard.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

// A function-local static is created on first use, before any menu needs it.
std::shared_ptr<SoundManager>& DefaultManagerHolder() {
    static std::shared_ptr<SoundManager> manager;
    return manager;
}

}  // namespace

std::shared_ptr<MenuScreenOptions> MenuScreenOptions::Default() {
    // Every menu built with defaults shares this one object, so changing its fields changes all of
    // those menus.
    static const auto options = std::make_shared<MenuScreenOptions>();
    return options;
}

// Each menu copies the defaults current at construction; a later SetDefaultSoundManager leaves it
// untouched.
MenuScreen::MenuScreen() : Sounds(DefaultSoundManager()), Options(MenuScreenOptions::Default()) {}

std::shared_ptr<SoundManager> MenuScreen::DefaultSoundManager() {
    auto& manager = DefaultManagerHolder();
    // After SetDefaultSoundManager(nullptr), the next call makes a new manager here.
    if (!manager) manager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
    return manager;
}

void MenuScreen::SetDefaultSoundManager(std::shared_ptr<SoundManager> manager) {
    DefaultManagerHolder() = std::move(manager);
}

std::shared_ptr<MenuItem> MenuScreen::AddItem(std::string text, bool enabled, bool suppressClickSound) {
    Items.push_back(std::make_shared<MenuItem>(std::move(text), enabled, suppressClickSound));
    return Items.back();
}

std::shared_ptr<MenuItem> MenuScreen::CurrentItem() const {
    if (Items.empty()) return nullptr;
    auto last = static_cast<int32_t>(Items.size()) - 1;
    // Clamping lets a stale index still name an item: with 3 items, index 7 gives item 2.
    return Items[static_cast<std::size_t>(std::clamp(CurrentIndex, 0, last))];
}

bool MenuScreen::ActivateItem(const std::shared_ptr<MenuItem>& item) {
    // Membership is tested by pointer identity, so an EscapeItem that is not in Items does
    // nothing.
    if (!item || std::find(Items.begin(), Items.end(), item) == Items.end() || !item->Enabled) return false;
    // The handler may change the menu's items: keep the item alive for the call.
    std::shared_ptr<MenuItem> activated = item;
    if (!activated->SuppressClickSound) PlaySound(Options->ActivateSound);
    activated->Clicked.Invoke(activated.get());
    return true;
}

void MenuScreen::MoveNext() { Move(1); }

void MenuScreen::MovePrevious() { Move(-1); }

void MenuScreen::Move(int32_t step) {
    if (Items.empty()) return;
    KeepIndexInItems();
    auto last = static_cast<int32_t>(Items.size()) - 1;
    CurrentIndex = std::clamp(CurrentIndex + step, 0, last);
    // Example: at index 0, Up gives clamp(-1) = 0, which equals PreviousIndex, so only the edge
    // sound plays and no focus events are raised.
    if (CurrentIndex == PreviousIndex) {
        PlaySound(Options->EdgeSound);
        return;
    }
    // Unfocused goes to the item at PreviousIndex, the one current when the update began.
    if (PreviousIndex >= 0 && PreviousIndex <= last) {
        auto left = Items[static_cast<std::size_t>(PreviousIndex)];
        left->Unfocused.Invoke(left.get());
        // The handler may have shrunk or emptied the menu.
        KeepIndexInItems();
        if (Items.empty()) return;
    }
    auto current = CurrentItem();
    current->Focused.Invoke(current.get());
    PlaySound(Options->MoveSound);
}

void MenuScreen::Update(float ms) {
    (void)ms;
    if (Items.empty()) return;
    KeepIndexInItems();
    PreviousIndex = CurrentIndex;
    // Up runs before Down. With both pressed at index 2, Up moves to 1, then Down lands on 2,
    // which equals PreviousIndex, so the edge sound plays.
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::UP)) MovePrevious();
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN)) MoveNext();
    // End runs before Home, so pressing both ends at the first item. JumpTo sets PreviousIndex as
    // well, so the check below doesn't speak the jumped-to item a second time.
    if (Keyboard::IsKeyPressed(WbKeys::END)) JumpTo(static_cast<int32_t>(Items.size()) - 1);
    if (Keyboard::IsKeyPressed(WbKeys::HOME)) JumpTo(0);
    // However many moves happened, the new current item is spoken once.
    if (CurrentIndex != PreviousIndex) SpeakCurrentItem(true);
    // Escape runs before Enter, so both in one frame can activate two items.
    if (Keyboard::IsKeyPressed(WbKeys::ESCAPE)) ActivateItem(EscapeItem);
    // The current item is always one of Items, so this is Enter's "enabled item is activated";
    // it also copes with an escape handler that emptied the menu.
    if (Keyboard::IsKeyPressed(WbKeys::RETURN)) ActivateItem(CurrentItem());
    // Item handlers may have shrunk the menu.
    KeepIndexInItems();
}

void MenuScreen::OnActivated(bool pushed) {
    (void)pushed;
    KeepIndexInItems();
    Speech::Speak(Title());
    if (Options->SpeakCurrentItemOnOpen && !Items.empty()) SpeakCurrentItem(false);
    PlaySound(Options->OpenSound);
}

void MenuScreen::OnClosed(bool closed) {
    (void)closed;
    PlaySound(Options->CloseSound);
    if (Options->ResetPositionOnClose) CurrentIndex = 0;
}

void MenuScreen::PlaySound(const std::string& name) {
    if (!name.empty() && Sounds) Sounds->Play(name, false, 0, 100, 100, 0);
}

void MenuScreen::KeepIndexInItems() {
    // std::clamp needs the upper bound to be at least the lower one, so an empty list uses 0 as
    // its upper bound, giving index 0.
    auto last = std::max(static_cast<int32_t>(Items.size()) - 1, 0);
    CurrentIndex = std::clamp(CurrentIndex, 0, last);
}

void MenuScreen::JumpTo(int32_t index) {
    if (Items.empty()) return;
    // An out-of-range index is later clamped by CurrentItem and KeepIndexInItems.
    CurrentIndex = PreviousIndex = index;
    SpeakCurrentItem(true);
    PlaySound(Options->MoveSound);
}

void MenuScreen::SpeakCurrentItem(bool interrupt) {
    if (auto current = CurrentItem()) Speech::Speak(current->Text, interrupt);
}

}  // namespace wembric
