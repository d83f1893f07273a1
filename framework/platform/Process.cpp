#include "framework/platform/Process.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace wembric::platform {

namespace {
std::mutex exitLock;
ExitFunction exitFunction;
std::vector<std::function<void()>> exitHooks;
}  // namespace

std::filesystem::path ProgramFolder() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path();
    return self.parent_path();
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ExitProcess(int code) {
    ExitFunction exit;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(exitLock);
        exit = exitFunction;
        hooks = exitHooks;
    }
    for (const auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
        }
    }
    if (exit) exit(code);
    std::exit(code);
}

void SetExitFunction(ExitFunction exit) {
    std::lock_guard lock(exitLock);
    exitFunction = std::move(exit);
}

void BeforeExitProcess(std::function<void()> hook) {
    std::lock_guard lock(exitLock);
    exitHooks.push_back(std::move(hook));
}

void ExitProcessNow(int code) { std::_Exit(code); }

}  // namespace wembric::platform
