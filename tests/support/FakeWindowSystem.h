// A window system for tests: a manual nanosecond clock, a queue of events to poll and a keyboard
// state that follows the key events, as the real window layer's does.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/WindowSystem.h"

namespace wembric::testing {

class FakeWindowSystem : public platform::WindowSystem {
public:
    uint64_t Now = 0;
    // Added to every delay (negative: the delay returns early).
    int64_t DelayError = 0;
    // Added to the clock by every GetTicksNS call after the first of a frame, to model work.
    std::vector<uint64_t> Delays;
    std::deque<platform::WindowEvent> Queue;
    std::array<bool, platform::ScancodeCount> Keys{};
    std::vector<std::string> Calls;
    // The bound of each box shown with one, in the order shown (the box itself is in Calls).
    std::vector<std::chrono::milliseconds> BoxBounds;
    std::string Title;
    bool Grabbed = false;
    // Failures to play, and what the layer then says went wrong.
    bool InitFails = false;
    bool CreateWindowFails = false;
    std::string Error;

    // Queues a key event and updates the layer's key state as the event is polled.
    void PushKey(int scancode, bool down, bool repeat = false);
    void PushQuit();
    void PushFocusLost();
    void PushText(const std::string& text);

    bool Init() override;
    void Quit() override;
    platform::WindowHandle* CreateWindow(const char* title, bool fullscreen, bool hidden) override;
    void ShowWindow(platform::WindowHandle*) override;
    void RaiseWindow(platform::WindowHandle*) override;
    void FillWindow(platform::WindowHandle*, uint32_t color) override;
    void SetWindowTitle(platform::WindowHandle*, const char* title) override;
    void SetWindowKeyboardGrab(platform::WindowHandle*, bool grabbed) override;
    bool SetHint(const char* name, const char* value) override;
    bool PollEvent(platform::WindowEvent& event) override;
    void ResetKeyboard() override;
    void GetKeyboardState(std::array<bool, platform::ScancodeCount>& state) override;
    void ShowSimpleMessageBox(const char* title, const char* message) override;
    void ShowSimpleMessageBoxFor(const char* title, const char* message, std::chrono::milliseconds limit) override;
    bool SetClipboardText(const char* text) override;
    uint64_t GetTicksNS() override;
    void DelayNS(uint64_t ns) override;
    std::string GetError() override;

private:
    std::array<bool, platform::ScancodeCount> applied_{};
};

// Installs a fresh fake for the lifetime of a test and restores the real layer afterwards.
class FakeWindowSystemScope {
public:
    FakeWindowSystemScope();
    ~FakeWindowSystemScope();
    FakeWindowSystem& operator*() { return *system_; }
    FakeWindowSystem* operator->() { return system_.get(); }

private:
    std::shared_ptr<FakeWindowSystem> system_;
};

// Thrown by the replaced process exit, so a test sees the exit code instead of ending.
struct ProcessExited {
    int Code;
};

// Replaces the process exit with one that throws ProcessExited while it lives.
class ExitTrap {
public:
    ExitTrap();
    ~ExitTrap();
};

}  // namespace wembric::testing
