/*
 * Builds one item per ball sound plus a close item; choosing a sound stores its file name in the
 * options and closes the menu. Update previews the highlighted sound on SPACE, and the single
 * preview slot is stopped before each new preview and on close. Item texts are set at construction
 * and again on every activation.
 */
#include "shell/menus/BallLoopSelectionMenu.h"

#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "framework/text/LanguagePack.h"
#include "game/common/GameUtils.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

namespace {
constexpr const char* SoundKey = "BallLoopSelectionMenuSound";
constexpr const char* CloseKey = "OptionsScreenCloseButton";
}  // namespace

BallLoopSelectionMenu::BallLoopSelectionMenu() {
    Options = Globals::MenuOptions();
    // Item n lands at index n - 1, which SetItemTexts and the preview in Update rely on; the close
    // item follows at index SoundCount.
    for (int n = 1; n <= SoundCount; ++n) {
        AddItem(SoundKey)->Clicked.Subscribe([this, n](wembric::MenuItem*) { setBallLoopSound(n); });
    }
    closeItem_ = AddItem(CloseKey);
    closeItem_->Clicked.Subscribe([this](wembric::MenuItem*) { close(); });
    EscapeItem = closeItem_;
    SetItemTexts();
}

std::string BallLoopSelectionMenu::BallLoopFile(int n) { return "BallLoop" + std::to_string(n) + ".ogg"; }

std::string BallLoopSelectionMenu::Title() const { return GameUtils::GetTitleText("BallLoopSelectionMenuTitle"); }

void BallLoopSelectionMenu::Update(float ms) {
    MenuScreen::Update(ms);
    // A menu that closed itself in this frame previews nothing.
    if (!Stack) return;
    if (!wembric::Keyboard::IsKeyPressed(wembric::WbKeys::SPACE)) return;
    // The close item, at index SoundCount, has no sound to preview.
    if (CurrentIndex < 0 || CurrentIndex >= SoundCount) return;
    StopPreview();
    PreviewSlot = Sounds->Play("Ball/" + BallLoopFile(CurrentIndex + 1), false, 0, 100, 100, 0);
}

void BallLoopSelectionMenu::OnActivated(bool pushed) {
    SetItemTexts();
    MenuScreen::OnActivated(pushed);
}

void BallLoopSelectionMenu::SetItemTexts() {
    for (int n = 1; n <= SoundCount; ++n) {
        Items[static_cast<std::size_t>(n - 1)]->Text = wembric::LanguagePack::GetString(SoundKey, std::to_string(n));
    }
    closeItem_->Text = wembric::LanguagePack::GetString(CloseKey);
}

void BallLoopSelectionMenu::setBallLoopSound(int n) {
    // The file name is stored, not the number: choosing item 2 stores "BallLoop2.ogg".
    DataStorage::Options->BallLoopSound = BallLoopFile(n);
    close();
}

void BallLoopSelectionMenu::close() {
    StopPreview();
    if (Stack) Stack->Pop();
}

void BallLoopSelectionMenu::StopPreview() {
    // A preview its manager already freed is left alone.
    if (PreviewSlot && PreviewSlot->Active()) PreviewSlot->Destroy(true);
    // Reset either way so a stale slot is never checked again.
    PreviewSlot.reset();
}

}  // namespace vantorel
