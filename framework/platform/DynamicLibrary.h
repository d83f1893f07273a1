// Native libraries loaded at run time: LoadLibrary on Windows, dlopen elsewhere. A library that is
// missing, of the wrong format or lacking a symbol is reported as a failure, never as a crash.
#pragma once

#include <filesystem>
#include <string>

namespace wembric::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at the path; false (with LastError set) when it cannot be loaded.
    bool Open(const std::filesystem::path& path);
    // The address of an exported symbol, or null when the library does not export it.
    void* Symbol(const std::string& name) const;
    // The address of an exported function as the given function-pointer type, or null.
    template <class Fn>
    Fn Resolve(const std::string& name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Why the last Open failed, in the platform's words.
    const std::string& LastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::string lastError_;
};

}  // namespace wembric::platform
