// The framework's spoken menu: a vertical list of items walked with Up and Down (which stop at the
// ends), Home and End, activated with Enter and left with Escape through a chosen item. It speaks
// its title when it becomes the top screen and every item that becomes current, and plays the
// sounds its options name. Menus of the game derive from it, set their items, title, escape item
// and options, and call MenuScreen::Update from their own Update.
//
// The current index always stays inside the items, also when a subclass shrinks the list; on a
// menu without items the keys do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/menus/MenuItem.h"
#include "framework/menus/MenuScreenOptions.h"
#include "framework/screens/Screen.h"

namespace wembric {

class SoundManager;

class MenuScreen : public Screen {
public:
    MenuScreen();

    // The entries in display order.
    std::vector<std::shared_ptr<MenuItem>> Items;
    // Activated by Escape; it only has an effect while it is one of Items.
    std::shared_ptr<MenuItem> EscapeItem;
    // Plays the menu sounds; shared with other menus.
    std::shared_ptr<SoundManager> Sounds;
    // Sound names and flags; shared with other menus.
    std::shared_ptr<MenuScreenOptions> Options;
    // Index of the current item.
    int32_t CurrentIndex = 0;
    // The current index as it was at the start of this frame's update.
    int32_t PreviousIndex = 0;

    // Appends an item and returns it.
    std::shared_ptr<MenuItem> AddItem(std::string text, bool enabled = true, bool suppressClickSound = false);
    // The spoken title; menus override it to build their title when it is needed.
    virtual std::string Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The item at the current index; null while there are no items.
    std::shared_ptr<MenuItem> CurrentItem() const;

    // Activates an item of this menu: false when it is not one of Items or is disabled; else plays
    // the activate sound (unless the item suppresses it), raises its Clicked and returns true.
    bool ActivateItem(const std::shared_ptr<MenuItem>& item);
    // One step down, stopping at the last item (edge sound there).
    void MoveNext();
    // One step up, stopping at the first item (edge sound there).
    void MovePrevious();

    // The frame's keys: Up, Down, End, Home, then speech of a new current item, then Escape and Enter.
    void Update(float ms) override;
    // Speaks the title (and, with the flag, the current item) and plays the open sound.
    void OnActivated(bool pushed) override;
    // Plays the close sound; with the flag, the next opening starts at the first item.
    void OnClosed(bool closed) override;

    // The sound manager new menus take, made on first need (capacity 100, normal pan).
    static std::shared_ptr<SoundManager> DefaultSoundManager();
    // Replaces it for menus made afterwards; null makes a new one on the next need.
    static void SetDefaultSoundManager(std::shared_ptr<SoundManager> manager);

protected:
    // Plays a sound name of the options once, centred, at normal pitch and volume.
    void PlaySound(const std::string& name);

private:
    void Move(int32_t step);
    void KeepIndexInItems();
    void JumpTo(int32_t index);
    void SpeakCurrentItem(bool interrupt);

    std::string title_;
};

}  // namespace wembric
