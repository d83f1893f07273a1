// The window layer. The framework is written against the SDL3 calls it needs; Debian 12 ships SDL2,
// so this interface offers those calls and Sdl2WindowSystem.cpp maps them onto SDL2. Nothing outside
// framework/platform includes SDL headers. Tests install a fake system to run without a display.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace wembric::platform {

// SDL3's scancode count: the size of every per-key state array.
inline constexpr int ScancodeCount = 512;

enum class EventType {
    Quit,
    WindowFocusGained,
    WindowFocusLost,
    KeyDown,
    KeyUp,
    TextInput,
    MouseButtonDown,
    MouseButtonUp,
    Other,
};

// One polled event, reduced to the fields the framework reads.
struct WindowEvent {
    EventType Type = EventType::Other;
    int Scancode = 0;      // key events
    bool Repeat = false;   // key-down events
    std::string Text;      // text input, UTF-8
    int Button = 0;        // mouse button events, 1 = left
};

// Opaque window handle; the window system that made it knows what it is.
struct WindowHandle;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS); the nanosecond clock counts from here.
    virtual bool Init() = 0;
    // SDL_GetError: what the last call that failed said.
    virtual std::string GetError() = 0;
    virtual void Quit() = 0;
    virtual WindowHandle* CreateWindow(const char* title, bool fullscreen, bool hidden) = 0;
    virtual void ShowWindow(WindowHandle* window) = 0;
    virtual void RaiseWindow(WindowHandle* window) = 0;
    // Fills the whole window surface with one packed colour and presents it.
    virtual void FillWindow(WindowHandle* window, uint32_t color) = 0;
    virtual void SetWindowTitle(WindowHandle* window, const char* title) = 0;
    virtual void SetWindowKeyboardGrab(WindowHandle* window, bool grabbed) = 0;
    virtual bool SetHint(const char* name, const char* value) = 0;
    virtual bool PollEvent(WindowEvent& event) = 0;
    // Releases every held key and queues its key-up event.
    virtual void ResetKeyboard() = 0;
    // Copies the window layer's key-down state, ScancodeCount entries.
    virtual void GetKeyboardState(std::array<bool, ScancodeCount>& state) = 0;
    virtual void ShowSimpleMessageBox(const char* title, const char* message) = 0;
    // The same box, waited on for at most `limit`: unanswered by then, it is closed and the call
    // returns. This default, for layers that cannot close a box, waits as ShowSimpleMessageBox does.
    virtual void ShowSimpleMessageBoxFor(const char* title, const char* message, std::chrono::milliseconds limit) {
        (void)limit;
        ShowSimpleMessageBox(title, message);
    }
    virtual bool SetClipboardText(const char* text) = 0;
    virtual uint64_t GetTicksNS() = 0;
    virtual void DelayNS(uint64_t ns) = 0;
};

// The window system in use: SDL unless a test installed another one.
WindowSystem& Sdl3();
// Installs a replacement (tests); null restores the SDL one.
void SetWindowSystem(std::shared_ptr<WindowSystem> system);
std::shared_ptr<WindowSystem> MakeSdlWindowSystem();

}  // namespace wembric::platform
