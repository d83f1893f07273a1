/*
 * Runs a notice screen, updated each frame. It first compares the timer's elapsed time with Delay
 * and speaks the text once. After that it polls the arrow keys to repeat the text and the closing
 * keys to close.
 */
#include "entities/dialogs/PopupDialog.h"

#include <algorithm>
#include <limits>

#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

bool AnyPressed(std::initializer_list<WbKeys> keys) {
    return std::any_of(keys.begin(), keys.end(), [](WbKeys key) { return Keyboard::IsKeyPressed(key); });
}

}  // namespace

PopupDialog::PopupDialog(std::string text, std::shared_ptr<DeltaBasedTimer> timer, int32_t delay)
    : Text(std::move(text)), Timer(std::move(timer)), Delay(delay) {}

int32_t PopupDialog::ElapsedTime() const {
    if (Timer == nullptr) return 0;
    // A dialog left open for weeks must not overflow the conversion.
    double elapsed = std::clamp<double>(Timer->ElapsedMilliseconds, 0, std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(elapsed);
}

void PopupDialog::Update(float) {
    // With no timer and Delay 0, the age is 0, which is at least 0, so the text is spoken on the
    // first update.
    if (!spoken_ && ElapsedTime() >= Delay) {
        spoken_ = true;
        Speech::Speak(Text);
    }
    // This returns only while the text is unspoken; in the frame it is first spoken, the keys are
    // already read.
    if (!spoken_) return;
    if (AnyPressed({WbKeys::LEFT, WbKeys::RIGHT, WbKeys::UP, WbKeys::DOWN})) Speech::Speak(Text);
    if (AnyPressed({WbKeys::ESCAPE, WbKeys::RETURN, WbKeys::KP_ENTER})) {
        // The age is read before popping, so Closed reports the time at closing.
        int32_t elapsed = ElapsedTime();
        if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
        // Closed is raised even when the dialog was not on top of a stack.
        Closed.Invoke(this, ClosedEventArgs{elapsed});
    }
}

}  // namespace wembric
