/*
 * Stands in for the platform window layer in tests. Push methods queue events that PollEvent hands
 * out in order, and Init, Quit, window, fill, hint, delay and message-box calls are logged as
 * strings in Calls for a test to compare. The key state read through GetKeyboardState changes only
 * when a key event is polled, so a test sees it move frame by frame as events arrive. The clock
 * moves only through the Delays list and DelayNS. FakeWindowSystemScope installs one shared fake
 * for its lifetime, and ExitTrap turns the process exit into a thrown ProcessExited.
 */
#include "FakeWindowSystem.h"

#include "framework/platform/Process.h"

namespace wembric::testing {

void FakeWindowSystem::PushKey(int scancode, bool down, bool repeat) {
    platform::WindowEvent event;
    event.Type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
    event.Scancode = scancode;
    event.Repeat = repeat;
    Queue.push_back(event);
}

void FakeWindowSystem::PushQuit() {
    platform::WindowEvent event;
    event.Type = platform::EventType::Quit;
    Queue.push_back(event);
}

void FakeWindowSystem::PushFocusLost() {
    platform::WindowEvent event;
    event.Type = platform::EventType::WindowFocusLost;
    Queue.push_back(event);
}

void FakeWindowSystem::PushText(const std::string& text) {
    platform::WindowEvent event;
    event.Type = platform::EventType::TextInput;
    event.Text = text;
    Queue.push_back(event);
}

bool FakeWindowSystem::Init() {
    Calls.push_back("Init");
    return !InitFails;
}

std::string FakeWindowSystem::GetError() { return Error; }

void FakeWindowSystem::Quit() { Calls.push_back("Quit"); }

platform::WindowHandle* FakeWindowSystem::CreateWindow(const char* title, bool fullscreen, bool hidden) {
    Calls.push_back(std::string("CreateWindow ") + (title ? title : "<null>") + (fullscreen ? " fullscreen" : "") +
                    (hidden ? " hidden" : ""));
    if (CreateWindowFails) return nullptr;
    // Every call that does not fail returns the address of this one static char: a non-null handle
    // that stays the same across calls and that the fake never reads through.
    static char window;
    return reinterpret_cast<platform::WindowHandle*>(&window);
}

void FakeWindowSystem::ShowWindow(platform::WindowHandle*) { Calls.push_back("ShowWindow"); }
void FakeWindowSystem::RaiseWindow(platform::WindowHandle*) { Calls.push_back("RaiseWindow"); }
void FakeWindowSystem::FillWindow(platform::WindowHandle*, uint32_t color) {
    Calls.push_back("FillWindow " + std::to_string(color));
}
void FakeWindowSystem::SetWindowTitle(platform::WindowHandle*, const char* title) { Title = title ? title : ""; }
void FakeWindowSystem::SetWindowKeyboardGrab(platform::WindowHandle*, bool grabbed) { Grabbed = grabbed; }
bool FakeWindowSystem::SetHint(const char* name, const char* value) {
    Calls.push_back(std::string("SetHint ") + name + "=" + value);
    return true;
}

bool FakeWindowSystem::PollEvent(platform::WindowEvent& event) {
    if (Queue.empty()) return false;
    event = Queue.front();
    Queue.pop_front();
    // Only key events touch the key state; applied_ is the running state and Keys is the copy a
    // caller reads, refreshed after each key event.
    if (event.Type == platform::EventType::KeyDown || event.Type == platform::EventType::KeyUp) {
        applied_[static_cast<std::size_t>(event.Scancode)] = event.Type == platform::EventType::KeyDown;
        Keys = applied_;
    }
    return true;
}

void FakeWindowSystem::ResetKeyboard() {
    // Queues a key-up for each key currently down rather than clearing the state, so the keys read
    // as released only once those events are polled.
    for (int code = 0; code < platform::ScancodeCount; ++code) {
        if (applied_[static_cast<std::size_t>(code)]) PushKey(code, false);
    }
}

void FakeWindowSystem::GetKeyboardState(std::array<bool, platform::ScancodeCount>& state) { state = Keys; }

void FakeWindowSystem::ShowSimpleMessageBox(const char* title, const char* message) {
    Calls.push_back(std::string("MessageBox ") + (title ? title : "") + " / " + (message ? message : ""));
}

void FakeWindowSystem::ShowSimpleMessageBoxFor(const char* title, const char* message,
                                               std::chrono::milliseconds limit) {
    BoxBounds.push_back(limit);
    ShowSimpleMessageBox(title, message);
}

bool FakeWindowSystem::SetClipboardText(const char*) { return true; }

uint64_t FakeWindowSystem::GetTicksNS() {
    // Each call consumes at most one entry from the front of Delays: with Delays {5, 7} and Now 0,
    // calls return 5, 12, then 12 again.
    if (!Delays.empty()) {
        Now += Delays.front();
        Delays.erase(Delays.begin());
    }
    return Now;
}

void FakeWindowSystem::DelayNS(uint64_t ns) {
    Calls.push_back("Delay " + std::to_string(ns));
    // A negative DelayError wraps when cast to unsigned, and the unsigned sum then shrinks the
    // step: ns 1000 with DelayError -200 moves Now by 800.
    Now += ns + static_cast<uint64_t>(DelayError);
}

FakeWindowSystemScope::FakeWindowSystemScope() : system_(std::make_shared<FakeWindowSystem>()) {
    platform::SetWindowSystem(system_);
}

FakeWindowSystemScope::~FakeWindowSystemScope() { platform::SetWindowSystem(nullptr); }

ExitTrap::ExitTrap() {
    platform::SetExitFunction([](int code) { throw ProcessExited{code}; });
}

ExitTrap::~ExitTrap() { platform::SetExitFunction(nullptr); }

}  // namespace wembric::testing
