// The ball-loop menu: five items, one per ball sound, and a close item. SPACE on a sound item
// previews that sound (replacing any preview still playing); Enter chooses it as the sound the
// ball carries and closes the menu; the close item (and Escape) closes it without a change. The
// choice is written to disk when the options form closes.
#pragma once

#include <memory>
#include <string>

#include "framework/menus/MenuScreen.h"

namespace wembric {
class SoundManagerSlot;
}  // namespace wembric

namespace vantorel {

class BallLoopSelectionMenu : public wembric::MenuScreen {
public:
    static constexpr int SoundCount = 5;

    BallLoopSelectionMenu();

    // The slot of the preview playing, or null.
    std::shared_ptr<wembric::SoundManagerSlot> PreviewSlot;

    // "BallLoop" + n + ".ogg", the file under "Ball/" of ball sound n (1 to 5).
    static std::string BallLoopFile(int n);

    // The title text of "BallLoopSelectionMenuTitle", with its hint when the options ask for hints.
    std::string Title() const override;
    // The menu's keys, then SPACE on a sound item previews its sound.
    void Update(float ms) override;
    // Sets the item texts again, so a language change shows at once.
    void OnActivated(bool pushed) override;

private:
    void SetItemTexts();
    void setBallLoopSound(int n);
    void close();
    void StopPreview();

    std::shared_ptr<wembric::MenuItem> closeItem_;
};

}  // namespace vantorel
