#include "framework/platform/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h names its own functions after ours; the declarations of Process.h are meant here.
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#else
#include <pwd.h>
#include <unistd.h>

extern char** environ;
#endif

namespace wembric::platform {

namespace {

std::mutex exitLock;
ExitFunction exitFunction;
std::vector<std::function<void()>> exitHooks;

// The library folders this program put on the search path for itself.
std::mutex libraryFoldersLock;
std::vector<std::string> libraryFolders;

void RememberLibraryFolder(const std::string& folder) {
    std::lock_guard lock(libraryFoldersLock);
    libraryFolders.push_back(folder);
}

// A path from UTF-8 text, and back: on Windows the narrow forms of std::filesystem::path are not
// UTF-8, so they would garble a folder name that is not ASCII.
std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int length = static_cast<int>(wide.size());
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

#endif

}  // namespace

#ifdef _WIN32

std::filesystem::path ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::filesystem::current_path();
        // A name that filled the whole buffer may have been cut short: try a larger one.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const std::wstring wideName = Utf8ToWide(name);
    std::wstring value;
    for (;;) {
        // A buffer too small gets the size needed, NUL included; else the length copied. 0 is
        // both an empty value and a variable that is not set: the error code tells them apart.
        ::SetLastError(ERROR_SUCCESS);
        DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (size == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (size < value.size()) {
            value.resize(size);
            return WideToUtf8(value);
        }
        value.resize(size);
    }
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
    ::SetEnvironmentVariableW(Utf8ToWide(name).c_str(), Utf8ToWide(value).c_str());
}

#else

namespace {

// The window layer's settings (SDL_...) the program was started with; those it has now and did
// not have then are its own.
std::vector<std::string> SdlSettings() {
    std::vector<std::string> settings;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).starts_with("SDL_")) settings.emplace_back(*entry);
    }
    return settings;
}

const std::vector<std::string> startSdlSettings = SdlSettings();

// The search path without the program's own library folders.
std::string WithoutOwnLibraryFolders(const std::string& path) {
    std::lock_guard lock(libraryFoldersLock);
    std::vector<std::string> kept;
    for (std::size_t start = 0; start <= path.size();) {
        auto end = std::min(path.find(':', start), path.size());
        std::string folder = path.substr(start, end - start);
        if (std::find(libraryFolders.begin(), libraryFolders.end(), folder) == libraryFolders.end()) {
            kept.push_back(folder);
        }
        start = end + 1;
    }
    std::string joined;
    for (std::size_t index = 0; index < kept.size(); ++index) joined += (index ? ":" : "") + kept[index];
    return joined;
}

}  // namespace

std::vector<std::string> ForeignProgramEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (variable.starts_with("LD_LIBRARY_PATH=")) {
            std::string path = WithoutOwnLibraryFolders(variable.substr(16));
            if (!path.empty()) environment.push_back("LD_LIBRARY_PATH=" + path);
        } else if (!variable.starts_with("SDL_") ||
                   std::find(startSdlSettings.begin(), startSdlSettings.end(), variable) != startSdlSettings.end()) {
            environment.push_back(variable);
        }
    }
    return environment;
}

std::optional<std::filesystem::path> UserRuntimeFolder() {
    auto folder = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder && !folder->empty()) return std::filesystem::path(*folder);
    return std::nullopt;
}

std::optional<std::filesystem::path> UserCacheFolder() {
    // A relative name would mean another folder for every current folder, so it names none.
    auto absolute = [](const std::optional<std::string>& name) { return name && name->starts_with('/'); };
    auto cache = GetEnvironmentVariable("XDG_CACHE_HOME");
    if (absolute(cache)) return std::filesystem::path(*cache);
    auto home = GetEnvironmentVariable("HOME");
    if (absolute(home)) return std::filesystem::path(*home) / ".cache";
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return std::filesystem::path(found->pw_dir) / ".cache";
    }
    return std::nullopt;
}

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

#endif

void AddProgramLibraryFolder(const std::string& directory) {
#ifdef _WIN32
    const std::string variable = "path", separator = ";";
#else
    const std::string variable = "LD_LIBRARY_PATH", separator = ":";
#endif
    std::string folder = PathToUtf8(ProgramFolder() / PathFromUtf8(directory));
    RememberLibraryFolder(folder);
    auto current = GetEnvironmentVariable(variable);
    // A restarted program inherits the folder from the run before: the path does not grow.
    if (current && (separator + *current + separator).find(separator + folder + separator) != std::string::npos)
        return;
    // An empty element would mean the current folder, so none is added for an unset variable.
    std::string value = current && !current->empty() ? *current + separator + folder : folder;
    SetEnvironmentVariable(variable, value);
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

void ExitProcessAfterFailure(int code) {
    std::fflush(nullptr);
    ExitFunction exit;
    {
        std::lock_guard lock(exitLock);
        exit = exitFunction;
    }
    if (exit) exit(code);
    std::_Exit(code);
}

}  // namespace wembric::platform
