// The SDL window layer without a display to show a window on: starting it fails, with a reason,
// rather than going on with a window nobody can see or give a key to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "framework/platform/WindowSystem.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace wembric::platform {
namespace {

TEST(SdlWindowSystem, WithoutADisplayItDoesNotStart) {
    // A display number nothing serves, no Wayland compositor and a runtime folder of our own.
    std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("window-system-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("DISPLAY", ":987", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    auto system = MakeSdlWindowSystem();
    bool started = false;
    {
#if defined(__SANITIZE_ADDRESS__)
        // SDL starts D-Bus on the way, which keeps a connection's memory to the end of the process.
        __lsan::ScopedDisabler displayLibraries;
#endif
        started = system->Init();
    }
    std::string error = system->GetError();
    if (started) system->Quit();
    std::filesystem::remove_all(runtime);
    EXPECT_FALSE(started) << "the window layer started without a display";
    EXPECT_NE(error.find("display"), std::string::npos) << error;
}

}  // namespace
}  // namespace wembric::platform
