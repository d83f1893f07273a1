/*
 * Tests ScreenStack and States::StateMachine with objects that append each notification to a
 * shared log, so the exact order of pushes, pops and callbacks can be compared. While a screen is
 * on the stack, its Stack pointer names that stack, and popping it sets the pointer back to null.
 * A screen may pop itself inside its own Update and must live through the rest of that call, even
 * when the stack held the only reference. StateMachine updates only its top state and, unlike
 * ScreenStack, accepts a Pop or an Update when empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/screens/ScreenStack.h"
#include "framework/screens/StateMachine.h"

namespace wembric {
namespace {

// The log is held by pointer, so it must outlive the screen. With PopSelf set, Update pops the
// stack and then logs again, which shows the object still existed after the pop.
class LoggingScreen : public Screen {
public:
    LoggingScreen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(&log) {}
    void Update(float) override {
        log_->push_back(name_ + " update");
        if (PopSelf) Stack->Pop();
        // Runs after Pop; had the stack destroyed its only reference to this screen, this line
        // would touch freed memory.
        if (PopSelf) log_->push_back(name_ + " still alive after popping itself");
    }
    void OnActivated(bool pushed) override { log_->push_back(name_ + (pushed ? " pushed" : " back on top")); }
    void OnClosed(bool) override { log_->push_back(name_ + " closed"); }
    bool PopSelf = false;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(ScreenStack, PushAndPopNotifyTheScreens) {
    std::vector<std::string> log;
    ScreenStack stack;
    auto menu = std::make_shared<LoggingScreen>("menu", log);
    auto form = std::make_shared<LoggingScreen>("form", log);
    stack.Push(menu);
    stack.Push(form);
    EXPECT_EQ(form->Stack, &stack);
    stack.Pop();
    EXPECT_EQ(form->Stack, nullptr);
    stack.Pop();
    EXPECT_TRUE(stack.Empty());
    // Pushing notifies only the new screen, while popping first closes the top and then tells the
    // screen below that it is on top again.
    EXPECT_EQ(log, (std::vector<std::string>{"menu pushed", "form pushed", "form closed", "menu back on top",
                                             "menu closed"}));
    // Popping an empty ScreenStack throws std::logic_error.
    EXPECT_THROW(stack.Pop(), std::logic_error);
}

TEST(ScreenStack, ScreenCanPopItselfDuringItsUpdateAndBePushedAgain) {
    std::vector<std::string> log;
    ScreenStack stack;
    auto below = std::make_shared<LoggingScreen>("below", log);
    stack.Push(below);
    {
        auto dialog = std::make_shared<LoggingScreen>("dialog", log);
        dialog->PopSelf = true;
        stack.Push(dialog);
    }  // only the stack holds the dialog now
    log.clear();
    stack.UpdateTop(16.0f);
    // The pop happens inside the dialog's Update, so the close and back-on-top events come before
    // the rest of that Update.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog update", "dialog closed", "below back on top",
                                             "dialog still alive after popping itself"}));
    EXPECT_EQ(stack.Top(), below);

    // A screen that was on the stack before can be popped and pushed again.
    below->PopSelf = false;
    stack.Pop();
    stack.Push(below);
    EXPECT_EQ(stack.Top(), below);
}

class CountingState : public States::IState {
public:
    int Updates = 0;
    void Update(float) override { ++Updates; }
};

TEST(StateMachine, UpdatesOnlyTheTopState) {
    States::StateMachine machine;
    auto start = std::make_shared<CountingState>();
    auto process = std::make_shared<CountingState>();
    machine.Push(start);
    machine.Push(process);
    machine.Update(1.0f);
    EXPECT_EQ(process->Updates, 1);
    EXPECT_EQ(start->Updates, 0);
    machine.Pop();
    machine.Update(1.0f);
    EXPECT_EQ(start->Updates, 1);
    machine.Pop();
    // The third Pop meets an empty machine; the test expects no exception, and the Update after it
    // to do nothing.
    machine.Pop();
    EXPECT_TRUE(machine.Empty());
    machine.Update(1.0f);
}

}  // namespace
}  // namespace wembric
