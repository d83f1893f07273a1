// The base of every audio-form control: a name (its key in the theme), the form that holds it, a
// label, a shortcut key (Alt + key focuses it), focus flags and three events. Controls handle keys
// in Update only while they are the focused control of the top form, and speak themselves through
// Description when they receive the focus.
#pragma once

#include <memory>
#include <string>

#include "framework/core/Event.h"
#include "framework/input/WbKeys.h"

namespace wembric {

class AudioForm;
class AudioFormTheme;
class TabControl;

class AudioFormControl {
public:
    using ControlEvent = Event<AudioFormControl*>;

    AudioFormControl();
    virtual ~AudioFormControl() = default;
    AudioFormControl(const AudioFormControl&) = delete;
    AudioFormControl& operator=(const AudioFormControl&) = delete;

    // Identifier of the control and its key in the theme's tables.
    std::string Name;
    // The form whose collection holds the control; null while no form does.
    AudioForm* Owner = nullptr;
    // The tab control whose page holds the control; a tab control refers to itself.
    wembric::TabControl* TabControl = nullptr;
    ControlEvent Focused;
    ControlEvent Unfocused;
    ControlEvent Clicked;
    // Alt + this key focuses the control; UNKNOWN for none.
    WbKeys ShortcutKey = WbKeys::UNKNOWN;
    // While the focused control has it, Tab and Shift+Tab keep the focus.
    bool LockFocus = false;
    // Set while the control is the focused one.
    bool IsFocused = false;
    // Skipped by focus moves; cannot be focused.
    bool Hidden = false;
    // Theme lookups fall back to the "Default" entry.
    bool UseDefaultTheme = true;

    // Handles this frame's keys; called once a frame while the control is focused.
    virtual void Update(float ms);
    // The control's label.
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    // What is spoken when the control receives the focus.
    virtual std::string Description() const;
    // Stores the text the base Description returns.
    void SetDescription(const std::string& description);

    // "" without a shortcut key, else "alt+" and the key's member name (alt+A, alt+D1).
    std::string ShortcutText() const;
    // Plays the theme's click sound, then raises Clicked.
    void Click();

protected:
    // The owner form's theme, or null.
    const AudioFormTheme* Theme() const;
    // Plays a sound name on the owner form's sound manager (not looping, pitch and volume 100,
    // from the start); an empty name plays nothing.
    void PlaySound(const std::string& sound, float pan = 0) const;

private:
    std::string text_;
    std::string description_;
};

}  // namespace wembric
