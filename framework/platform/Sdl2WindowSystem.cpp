// SDL2 back end of the window layer. SDL2's clock counts performance-counter units and its delay
// whole milliseconds; both are given SDL3's nanoseconds here.
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "framework/platform/MessageBoxProcess.h"
#include "framework/platform/WindowSystem.h"

struct wembric::platform::WindowHandle {
    SDL_Window* Window;
};

namespace wembric::platform {
namespace {

class Sdl2WindowSystem final : public WindowSystem {
public:
    bool Init() override {
        // The window's surface is filled once and never drawn again. Made through a renderer, it
        // would make SDL destroy the window and create another one (with 3D support) when it is
        // first filled: the window made at the start must be the one the game keeps.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        startCounter_ = SDL_GetPerformanceCounter();
        bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        frequency_ = SDL_GetPerformanceFrequency();
        startCounter_ = SDL_GetPerformanceCounter();
        if (ok && !ShowsWindows()) {
            SDL_Quit();
            SDL_SetError("No display to show the game's window on (DISPLAY=%s, WAYLAND_DISPLAY=%s)",
                         EnvironmentOrNone("DISPLAY"), EnvironmentOrNone("WAYLAND_DISPLAY"));
            ok = false;
        }
        return ok;
    }

    std::string GetError() override { return SDL_GetError(); }

    void Quit() override { SDL_Quit(); }

    WindowHandle* CreateWindow(const char* title, bool fullscreen, bool hidden) override {
        Uint32 flags = 0;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (hidden) flags |= SDL_WINDOW_HIDDEN;
        // SDL3 sizes a full-screen window of size 0 x 0 to the desktop; SDL2 needs the size given.
        int width = 0;
        int height = 0;
        SDL_DisplayMode desktop;
        if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            width = desktop.w;
            height = desktop.h;
        }
        SDL_Window* window =
            SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
        if (!window) return nullptr;
        return new WindowHandle{window};
    }

    void ShowWindow(WindowHandle* window) override {
        if (window) SDL_ShowWindow(window->Window);
    }

    void RaiseWindow(WindowHandle* window) override {
        if (window) SDL_RaiseWindow(window->Window);
    }

    void FillWindow(WindowHandle* window, uint32_t color) override {
        if (!window) return;
        if (SDL_Surface* surface = SDL_GetWindowSurface(window->Window)) {
            SDL_FillRect(surface, nullptr, color);
            SDL_UpdateWindowSurface(window->Window);
        }
    }

    void SetWindowTitle(WindowHandle* window, const char* title) override {
        if (window) SDL_SetWindowTitle(window->Window, title ? title : "");
    }

    void SetWindowKeyboardGrab(WindowHandle* window, bool grabbed) override {
        if (window) SDL_SetWindowKeyboardGrab(window->Window, grabbed ? SDL_TRUE : SDL_FALSE);
    }

    bool SetHint(const char* name, const char* value) override {
        return SDL_SetHint(name, value) == SDL_TRUE;
    }

    bool PollEvent(WindowEvent& event) override {
        SDL_Event raw;
        if (!SDL_PollEvent(&raw)) return false;
        event = WindowEvent{};
        switch (raw.type) {
            case SDL_QUIT:
                event.Type = EventType::Quit;
                break;
            case SDL_WINDOWEVENT:
                if (raw.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) event.Type = EventType::WindowFocusGained;
                if (raw.window.event == SDL_WINDOWEVENT_FOCUS_LOST) event.Type = EventType::WindowFocusLost;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                event.Type = raw.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                event.Scancode = static_cast<int>(raw.key.keysym.scancode);
                event.Repeat = raw.key.repeat != 0;
                break;
            case SDL_TEXTINPUT:
                event.Type = EventType::TextInput;
                event.Text = raw.text.text;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                event.Type = raw.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
                event.Button = raw.button.button;
                break;
            default:
                break;
        }
        return true;
    }

    void ResetKeyboard() override { SDL_ResetKeyboard(); }

    void GetKeyboardState(std::array<bool, ScancodeCount>& state) override {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        for (int code = 0; code < ScancodeCount; ++code) state[code] = code < count && keys[code];
    }

    void ShowSimpleMessageBox(const char* title, const char* message) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", message ? message : "", nullptr);
    }

    void ShowSimpleMessageBoxFor(const char* title, const char* message, std::chrono::milliseconds limit) override {
        ShowMessageBoxInOwnProcess(title ? title : "", message ? message : "", limit);
    }

    bool SetClipboardText(const char* text) override { return SDL_SetClipboardText(text) == 0; }

    uint64_t GetTicksNS() override {
        if (frequency_ == 0) return 0;
        Uint64 elapsed = SDL_GetPerformanceCounter() - startCounter_;
        return static_cast<uint64_t>((static_cast<unsigned __int128>(elapsed) * 1'000'000'000u) / frequency_);
    }

    void DelayNS(uint64_t ns) override { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

private:
    // SDL2 falls back to its off-screen driver when no display answers, and the game would then run
    // with a window nobody sees and no keys. SDL3 uses the off-screen and dummy drivers only when
    // they are asked for (SDL_VIDEODRIVER); so does this layer.
    static bool ShowsWindows() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver) return false;
        std::string name = driver;
        if (name != "offscreen" && name != "dummy") return true;
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        return asked && std::string(asked).find(name) != std::string::npos;
    }

    static const char* EnvironmentOrNone(const char* name) {
        const char* value = std::getenv(name);
        return value && *value ? value : "(none)";
    }

    Uint64 startCounter_ = 0;
    Uint64 frequency_ = 0;
};

}  // namespace

std::shared_ptr<WindowSystem> MakeSdlWindowSystem() { return std::make_shared<Sdl2WindowSystem>(); }

}  // namespace wembric::platform
