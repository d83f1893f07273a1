/*
 * Extends the list with Ctrl+C. Update runs the list's own input first, then copies the selected
 * item's text through the platform clipboard and speaks a confirmation.
 */
#include "shell/forms/ModifiedListControl.h"

#include <string>

#include "framework/input/Keyboard.h"
#include "framework/platform/WindowSystem.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"

namespace vantorel {

void ModifiedListControl::Update(float ms) {
    ListControl::Update(ms);
    if (wembric::Keyboard::IsCtrlDown() && wembric::Keyboard::IsKeyPressed(wembric::WbKeys::C)) CopyCurrentItem();
}

void ModifiedListControl::CopyCurrentItem() {
    const wembric::ListItem* item = SelectedItem();
    // With no selected item, nothing is copied or spoken.
    if (item == nullptr) return;
    const std::string text = item->ToString();
    wembric::platform::Sdl3().SetClipboardText(text.c_str());
    wembric::Speech::Speak(wembric::LanguagePack::GetString("ProfileStatsCopied"));
}

}  // namespace vantorel
