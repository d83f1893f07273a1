#include "framework/core/Game.h"

#include "framework/core/AudioEngineLink.h"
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
    static const bool installed = [] {
        try {
            Utils::SetUnhandledExceptionHandler(&Utils::UnhandledHandler);
        } catch (...) {
            Utils::UnhandledHandler(nullptr, std::current_exception());
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

Game::Game() {
    InstallUnhandledHandlerOnce();
    platform::Sdl3().Init();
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

void Game::AddNativeLibraryPath(const std::string& directory) {
    const std::string variable = "LD_LIBRARY_PATH";
    std::string folder = (platform::ProgramFolder() / directory).string();
    auto current = platform::GetEnvironmentVariable(variable);
    // A restarted program inherits the folder from the run before: the path does not grow.
    if (current && (":" + *current + ":").find(":" + folder + ":") != std::string::npos) return;
    // An empty element would mean the current folder, so none is added for an unset variable.
    std::string value = current && !current->empty() ? *current + ":" + folder : folder;
    platform::SetEnvironmentVariable(variable, value);
}

}  // namespace wembric
