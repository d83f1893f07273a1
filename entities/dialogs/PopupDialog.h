// A notice screen: once its timer has run for Delay milliseconds it speaks Text, repeats it on the
// arrow keys and closes on Escape, Return or keypad Enter, popping itself and then raising Closed.
// Keys are not looked at before the text was spoken once.
//
//     auto timer = std::make_shared<DeltaBasedTimer>();
//     auto notice = std::make_shared<PopupDialog>("No update found", timer);
//     notice->Closed.Subscribe([](PopupDialog*, const PopupDialog::ClosedEventArgs&) { ... });
//     screens.Push(notice);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Event.h"
#include "framework/core/Timers.h"
#include "framework/screens/Screen.h"

namespace wembric {

class PopupDialog : public Screen {
public:
    struct ClosedEventArgs {
        // The timer's elapsed whole milliseconds when the dialog closed.
        int32_t ElapsedTime = 0;
    };

    PopupDialog() = default;
    PopupDialog(std::string text, std::shared_ptr<DeltaBasedTimer> timer, int32_t delay = 0);

    // The text spoken.
    std::string Text;
    // Supplied running by the creator; its elapsed time is the dialog's age. None counts as age 0.
    std::shared_ptr<DeltaBasedTimer> Timer;
    // Milliseconds of age before the text is first spoken.
    int32_t Delay = 0;
    Event<PopupDialog*, const ClosedEventArgs&> Closed;

    // Speaks once the delay has passed; then arrows repeat and Escape or Enter closes.
    void Update(float ms) override;
    // The timer's elapsed milliseconds, truncated.
    int32_t ElapsedTime() const;
    // Whether the text has been spoken yet.
    bool Spoken() const { return spoken_; }

private:
    bool spoken_ = false;
};

}  // namespace wembric
