#include "shell/MainClass.h"

#include <filesystem>

#include "framework/core/Utils.h"
#include "framework/platform/Process.h"
#include "shell/Game1.h"

namespace vantorel {

int MainClass::Main(int, char**) {
    try {
        std::filesystem::current_path(wembric::platform::ProgramFolder());
        wembric::Game::AddNativeLibraryPath("lib/");
        Game1 game;
        game.Initialize();
        game.Run();
    } catch (...) {
        wembric::Utils::RaiseUnhandled(std::current_exception());
    }
    return 1;
}

}  // namespace vantorel
