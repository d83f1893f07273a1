/*
 * Builds a message box with the label first, the answer buttons next and the cancel button last.
 * Every click goes through Answer, which pops the box and then runs the button's callback.
 */
#include "entities/dialogs/MessageBox.h"

#include "framework/forms/ButtonControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/screens/ScreenStack.h"

namespace wembric {

MessageBox::MessageBox(std::shared_ptr<AudioFormTheme> theme, const std::string& text, Button cancel,
                       const std::vector<Button>& buttons)
    : CancelCallback(std::move(cancel.Callback)) {
    Theme = std::move(theme);
    auto label = std::make_shared<LabelControl>();
    label->SetText(text);
    Controls.Add(label);
    for (const Button& button : buttons) Controls.Add(MakeButton(button.Text, button.Callback));
    auto cancelButton = MakeButton(cancel.Text, nullptr);
    // CancelCallback is read when the click comes, so assigning the field after construction
    // changes what cancel and Escape do.
    cancelButton->Clicked.Subscribe([this](AudioFormControl*) { Answer(CancelCallback); });
    Controls.Add(cancelButton);
    // Escape clicks this button.
    CancelControl = cancelButton;
}

std::shared_ptr<ButtonControl> MessageBox::MakeButton(const std::string& text, std::function<void()> callback) {
    auto button = std::make_shared<ButtonControl>();
    button->SetText(text);
    // The callback is moved into the handler, so each button owns its own callback.
    button->Clicked.Subscribe([this, callback = std::move(callback)](AudioFormControl*) { Answer(callback); });
    return button;
}

void MessageBox::Answer(const std::function<void()>& callback) {
    // The stack may hold the last reference; the callback is copied before the box can go away.
    auto self = weak_from_this().lock();
    std::function<void()> run = callback;
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    if (run) run();
}

}  // namespace wembric
