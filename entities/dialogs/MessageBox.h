// A spoken question: a label with the message, one button per answer and a cancel button that
// Escape clicks. Every button first pops the box, then runs its callback, so the callback runs with
// the screen below on top and may push a screen of its own. The box has no title.
//
//     auto box = std::make_shared<MessageBox>(theme, "Wipe the saved game?",
//         MessageBox::Button{"No", nullptr}, std::vector<MessageBox::Button>{{"Yes", wipe}});
//     screens.Push(box);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/forms/AudioForm.h"

namespace wembric {

class ButtonControl;
class LabelControl;

class MessageBox : public AudioForm {
public:
    // One answer: the button's text and what it does (may be empty).
    struct Button {
        std::string Text;
        std::function<void()> Callback;
    };

    // Builds the label, the answer buttons in their order and the cancel button, all with empty
    // names so that their sounds come from the theme's "Default" entries.
    MessageBox(std::shared_ptr<AudioFormTheme> theme, const std::string& text, Button cancel,
               const std::vector<Button>& buttons = {});

    // Run by the cancel button and by Escape.
    std::function<void()> CancelCallback;

private:
    std::shared_ptr<ButtonControl> MakeButton(const std::string& text, std::function<void()> callback);
    // Pops the box when it is on a stack, then runs the callback.
    void Answer(const std::function<void()>& callback);
};

}  // namespace wembric
