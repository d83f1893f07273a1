// A screen of keyboard-driven controls, used without sight: Tab and Shift+Tab move the focus,
// Alt + a control's shortcut key jumps to it, Escape clicks the cancel control and the focused
// control handles every other key. Each focus change speaks the control's description; controls
// play the sounds of the form's theme on the form's sound manager.
//
// Forms are held by std::shared_ptr (the screen stack, their creators); a form or control that is
// popped or removed during its own update stays alive until the update returns.
#pragma once

#include <memory>
#include <string>

#include "framework/forms/AudioFormControl.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/forms/ControlCollection.h"
#include "framework/screens/Screen.h"

namespace wembric {

class SoundManager;

class AudioForm : public Screen, public std::enable_shared_from_this<AudioForm> {
public:
    // The sound manager given to new forms; made on first need (100 places, normal pan) when
    // nothing set it. The game sets its own at start-up.
    static inline std::shared_ptr<SoundManager> DefaultSoundManager;

    AudioForm();
    ~AudioForm() override;
    AudioForm(const AudioForm&) = delete;
    AudioForm& operator=(const AudioForm&) = delete;

    // The controls in focus order.
    ControlCollection Controls{*this};
    // Plays the control sounds.
    std::shared_ptr<SoundManager> Sounds;
    // Consulted for every control sound; null means silent controls.
    std::shared_ptr<AudioFormTheme> Theme;
    // Clicked by Escape; may be null.
    std::shared_ptr<AudioFormControl> CancelControl;
    // Index of the focused control in Controls.
    int32_t FocusedIndex = 0;
    // Closing the form focuses the first control again.
    bool ResetFocusOnClose = false;

    // Focus keys, Escape, shortcuts, then the focused control's own update; a step after which the
    // form is no longer on the stack it was updated on ends the update.
    void Update(float ms) override;
    // Speaks the title when pushed, then the focused control's description without interrupting.
    void OnActivated(bool pushed) override;
    // Focuses the first control again when ResetFocusOnClose is set.
    void OnClosed(bool closed) override;
    // What is spoken when the form is pushed; derived forms may override.
    virtual std::string Title() const;
    void SetTitle(const std::string& title);

    // The control at FocusedIndex; null when there is none.
    std::shared_ptr<AudioFormControl> FocusedControl() const;
    // Focuses the control at the index (clamped into the collection) unless it is hidden, and
    // speaks its description; runs even when the index is focused already.
    void FocusControl(int32_t index);
    // Focuses the next (previous) control that is not hidden, wrapping at the ends.
    void FocusNext(bool wrap);
    void FocusPrevious(bool wrap);
    // The number of hidden controls.
    int32_t HiddenControlCount() const;
    // Clicks a control of this form; false when the form does not hold it.
    bool ClickControl(const std::shared_ptr<AudioFormControl>& control);
    bool ClickControl(AudioFormControl* control);

private:
    void HandleTabPageKeys();
    void HandleShortcuts();
    void MoveFocus(int step, bool wrap);

    std::string title_;
};

}  // namespace wembric
