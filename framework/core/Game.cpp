/*
 * Builds the base of a game. The constructor installs the failure handler once, starts the window
 * system and makes the window. Each RunFrame then takes the frame start, polls window events,
 * advances the frame-delta timers and calls the game's Update, and only then runs EndFrame and the
 * limiter's sleep. A requested exit is handled in EndFrame, which shuts down the window system and
 * the audio engine before ending the process.
 */
#include "framework/core/Game.h"

#include "framework/core/AudioEngineLink.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Timers.h"
#include "framework/core/Utils.h"
#include "framework/input/GameWindow.h"
#include "framework/input/Keyboard.h"
#include "framework/input/Mouse.h"
#include "framework/platform/Process.h"
#include "framework/platform/WindowSystem.h"

namespace wembric {

namespace {

// The class-wide initialisation: installs the unhandled-failure handler before the first game.
void InstallUnhandledHandlerOnce() {
    // A function-local static initialised by a lambda runs that lambda once per process, however
    // many games are made.
    static const bool installed = [] {
        try {
            Utils::SetUnhandledExceptionHandler(&Utils::UnhandledHandler);
        } catch (...) {
            // If installing the handler throws, that failure goes straight to the handler itself.
            Utils::UnhandledHandler(nullptr, std::current_exception());
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

Game::Game() {
    InstallUnhandledHandlerOnce();
    // Without its window the game could take no key and would run unseen: it fails instead.
    if (!platform::Sdl3().Init()) {
        throw WindowUnavailableException("The window system could not be started: " + platform::Sdl3().GetError());
    }
    Window = std::make_unique<GameWindow>(*this);
}

Game::~Game() = default;

void Game::Run() {
    FrameLimiter limiter(FramesPerSecond);
    for (;;) RunFrame(limiter);
}

void Game::RunFrame(FrameLimiter& limiter) {
    auto& clock = platform::Sdl3();
    uint64_t frameStart = clock.GetTicksNS();
    // The delta is measured before events and the update run, so it covers the whole previous
    // frame, sleep included.
    float delta = limiter.Delta(frameStart);
    Window->PollEvents();
    DeltaBasedTimerContract::UpdateAll(delta);
    Update(delta);
    EndFrame();
    limiter.FinishFrame(clock, frameStart);
}

void Game::EndFrame() {
    if (ExitRequested) {
        platform::Sdl3().Quit();
        AudioEngineLink::Release();
        platform::ExitProcess(0);
    }
    AudioEngineLink::Update();
    Keyboard::Update();
    Mouse::Update();
}

void Game::AddNativeLibraryPath(const std::string& directory) { platform::AddProgramLibraryFolder(directory); }

}  // namespace wembric
