#include "framework/speech/ClientLibrary.h"

#include <map>
#include <memory>
#include <mutex>

#include "framework/speech/OrvatelSettings.h"

namespace wembric::orvatel {

namespace {

using LibraryMap = std::map<std::filesystem::path, std::unique_ptr<platform::DynamicLibrary>>;

std::mutex libraryLock;

// Never emptied, not even at exit: a reader's library stays loaded once the program has called
// into it, and unloading it under the reader's own threads at exit could crash the program.
LibraryMap& LoadedLibraries() {
    static auto* libraries = new LibraryMap();
    return *libraries;
}

}  // namespace

std::filesystem::path ClientLibraryPath(const std::string& fileName) {
    return std::filesystem::path(OrvatelSettings::LibraryDirectory) / fileName;
}

bool ClientLibraryExists(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(ClientLibraryPath(fileName), error);
}

const platform::DynamicLibrary* LoadClientLibrary(const std::string& fileName) {
    if (!ClientLibraryExists(fileName)) return nullptr;
    std::error_code error;
    auto path = std::filesystem::absolute(ClientLibraryPath(fileName), error);
    if (error) return nullptr;
    std::lock_guard lock(libraryLock);
    auto& loaded = LoadedLibraries();
    auto& slot = loaded[path];
    if (!slot) {
        auto library = std::make_unique<platform::DynamicLibrary>();
        // A file that does not load is tried again next time: it may be replaced meanwhile.
        if (!library->Open(path)) {
            loaded.erase(path);
            return nullptr;
        }
        slot = std::move(library);
    }
    return slot.get();
}

}  // namespace wembric::orvatel
