/*
 * Stores the label and description texts, builds the Alt shortcut text and sends every control
 * sound through the owning form, taking the sound name from the form's theme and playing it on the
 * form's sound manager; without an owner, theme or sound manager the sound step is skipped.
 */
#include "framework/forms/AudioFormControl.h"

#include "framework/forms/AudioForm.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/sound/SoundManager.h"

namespace wembric {

AudioFormControl::AudioFormControl() = default;

void AudioFormControl::Update(float) {}

std::string AudioFormControl::Text() const { return text_; }

void AudioFormControl::SetText(const std::string& text) { text_ = text; }

std::string AudioFormControl::Description() const { return description_; }

void AudioFormControl::SetDescription(const std::string& description) { description_ = description; }

std::string AudioFormControl::ShortcutText() const {
    if (ShortcutKey == WbKeys::UNKNOWN) return {};
    auto name = WbKeysName(ShortcutKey);
    // A key that WbKeysName cannot name is shown by its numeric value after alt+.
    return "alt+" + (name ? std::string(*name) : std::to_string(static_cast<int32_t>(ShortcutKey)));
}

void AudioFormControl::Click() {
    // Without a theme the click is silent, but Clicked is still raised.
    if (const AudioFormTheme* theme = Theme()) PlaySound(theme->ElementClickSound(Name, UseDefaultTheme));
    Clicked.Invoke(this);
}

const AudioFormTheme* AudioFormControl::Theme() const {
    return Owner == nullptr ? nullptr : Owner->Theme.get();
}

void AudioFormControl::PlaySound(const std::string& sound, float pan) const {
    if (sound.empty() || Owner == nullptr || Owner->Sounds == nullptr) return;
    Owner->Sounds->Play(sound, false, pan, 100, 100, 0);
}

}  // namespace wembric
