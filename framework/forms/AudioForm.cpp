#include "framework/forms/AudioForm.h"

#include <algorithm>

#include "framework/forms/TabControl.h"
#include "framework/input/Keyboard.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

constexpr int32_t DefaultSoundManagerCapacity = 100;

std::shared_ptr<SoundManager> SharedSoundManager() {
    if (AudioForm::DefaultSoundManager == nullptr) {
        AudioForm::DefaultSoundManager =
            std::make_shared<SoundManager>(DefaultSoundManagerCapacity, Sound::PanMode::Normal);
    }
    return AudioForm::DefaultSoundManager;
}

}  // namespace

AudioForm::AudioForm() : Sounds(SharedSoundManager()) {}

AudioForm::~AudioForm() { Controls.ReleaseAll(); }

void AudioForm::Update(float ms) {
    // Whoever pops this form inside a control's update must not end its life mid-call.
    auto self = weak_from_this().lock();
    // Once the form has left the stack it was updated on (its cancel, a control's click, any
    // handler), the rest of the frame's keys are not its own any more.
    ScreenStack* stack = Stack;
    auto left = [this, stack] { return stack != nullptr && Stack != stack; };
    if (Keyboard::IsCtrlDown()) HandleTabPageKeys();
    if (Keyboard::IsKeyPressed(WbKeys::TAB)) {
        if (Keyboard::IsShiftDown()) {
            FocusPrevious(true);
        } else {
            FocusNext(true);
        }
        if (left()) return;
    }
    if (Keyboard::IsKeyPressed(WbKeys::ESCAPE)) {
        ClickControl(CancelControl);
        if (left()) return;
    }
    if (Keyboard::IsAltDown()) {
        HandleShortcuts();
        if (left()) return;
    }
    if (auto focused = FocusedControl()) focused->Update(ms);
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the tab control that holds the focused control;
// the Tab key is taken in every case, so Ctrl+Tab never moves the focus between controls.
void AudioForm::HandleTabPageKeys() {
    auto focused = FocusedControl();
    if (focused != nullptr && focused->TabControl != nullptr && Keyboard::IsKeyPressed(WbKeys::TAB)) {
        wembric::TabControl& tabs = *focused->TabControl;
        int32_t tabIndex = Controls.IndexOf(&tabs);
        int32_t pages = static_cast<int32_t>(tabs.TabPages.size());
        if (Keyboard::IsShiftDown()) {
            if (tabIndex >= 0 && tabs.SelectedIndex > 0) {
                FocusedIndex = tabIndex;
                tabs.PreviousPageRequested = true;
            }
        } else if (tabIndex >= 0 && tabs.SelectedIndex < pages - 1) {
            FocusedIndex = tabIndex;
            tabs.NextPageRequested = true;
        }
    }
    Keyboard::CurrentState[static_cast<size_t>(WbKeys::TAB)] = false;
}

void AudioForm::HandleShortcuts() {
    for (int32_t i = 0; i < Controls.Count(); ++i) {
        const auto& control = Controls[i];
        if (control->ShortcutKey == WbKeys::UNKNOWN || !Keyboard::IsKeyPressed(control->ShortcutKey)) continue;
        if (control->Hidden || i == FocusedIndex) continue;
        FocusControl(i);
        return;
    }
}

void AudioForm::OnActivated(bool pushed) {
    if (pushed) Speech::Speak(Title(), true);
    if (auto focused = FocusedControl()) Speech::Speak(focused->Description(), false);
}

void AudioForm::OnClosed(bool) {
    if (ResetFocusOnClose) FocusControl(0);
}

std::string AudioForm::Title() const { return title_; }

void AudioForm::SetTitle(const std::string& title) { title_ = title; }

std::shared_ptr<AudioFormControl> AudioForm::FocusedControl() const {
    if (FocusedIndex < 0 || FocusedIndex >= Controls.Count()) return nullptr;
    return Controls[FocusedIndex];
}

void AudioForm::FocusControl(int32_t index) {
    if (Controls.Count() == 0) return;
    index = std::clamp(index, 0, Controls.Count() - 1);
    auto next = Controls[index];
    if (next->Hidden) return;
    if (auto current = FocusedControl()) {
        current->IsFocused = false;
        current->Unfocused.Invoke(current.get());
    }
    next->IsFocused = true;
    next->Focused.Invoke(next.get());
    FocusedIndex = index;
    Speech::Speak(next->Description(), true);
}

void AudioForm::FocusNext(bool wrap) { MoveFocus(1, wrap); }

void AudioForm::FocusPrevious(bool wrap) { MoveFocus(-1, wrap); }

// Steps from the focused index to the next control that is not hidden. Without wrap the focus
// stays at the end of the collection.
void AudioForm::MoveFocus(int step, bool wrap) {
    int32_t count = Controls.Count();
    if (count < 2 || HiddenControlCount() == count) return;
    if (auto focused = FocusedControl(); focused != nullptr && focused->LockFocus) return;
    int32_t index = std::clamp(FocusedIndex, 0, count - 1);
    for (int32_t tries = 0; tries < count; ++tries) {
        int32_t next = index + step;
        if (next < 0 || next >= count) {
            if (!wrap) return;
            next = (next + count) % count;
        }
        index = next;
        if (!Controls[index]->Hidden) break;
    }
    if (index != FocusedIndex) FocusControl(index);
}

int32_t AudioForm::HiddenControlCount() const {
    return static_cast<int32_t>(
        std::count_if(Controls.begin(), Controls.end(), [](const auto& control) { return control->Hidden; }));
}

bool AudioForm::ClickControl(const std::shared_ptr<AudioFormControl>& control) {
    if (control == nullptr || Controls.IndexOf(control.get()) < 0) return false;
    auto keep = control;
    keep->Click();
    return true;
}

bool AudioForm::ClickControl(AudioFormControl* control) {
    int32_t index = Controls.IndexOf(control);
    if (control == nullptr || index < 0) return false;
    return ClickControl(Controls[index]);
}

}  // namespace wembric
