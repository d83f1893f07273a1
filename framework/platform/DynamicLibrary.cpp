/*
 * Owns at most one loaded native library handle and frees it exactly once: moves hand the handle
 * over and leave the source closed, and Close, the destructor and a new Open each release what is
 * held. On failure Open stores the platform's error text and leaves the object closed, and Symbol
 * then answers null.
 */
#include "framework/platform/DynamicLibrary.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace wembric::platform {

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), lastError_(std::move(other.lastError_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // The held library is released before the other's handle is taken, or it would never be
        // freed.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

#ifdef _WIN32

bool DynamicLibrary::Open(const std::filesystem::path& path) {
    // A failed Open therefore also drops the library opened before.
    Close();
    handle_ = reinterpret_cast<void*>(::LoadLibraryW(path.c_str()));
    if (!handle_) lastError_ = "LoadLibrary failed with error " + std::to_string(::GetLastError());
    return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const std::string& name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

void DynamicLibrary::Close() {
    // The handle is nulled before it is freed, so a second Close or the destructor does nothing.
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

#else

bool DynamicLibrary::Open(const std::filesystem::path& path) {
    Close();
    // RTLD_NOW makes a library with unresolved references fail here, not at its first call;
    // RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = ::dlerror();
        lastError_ = error ? error : "dlopen failed";
    }
    return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const std::string& name) const {
    if (!handle_) return nullptr;
    return ::dlsym(handle_, name.c_str());
}

void DynamicLibrary::Close() {
    if (handle_) ::dlclose(std::exchange(handle_, nullptr));
}

#endif

}  // namespace wembric::platform
