// The screen readers' client libraries, looked up in OrvatelSettings::LibraryDirectory. A library
// is loaded on first use and stays loaded for the rest of the run, as the readers expect.
#pragma once

#include <filesystem>
#include <string>

#include "framework/platform/DynamicLibrary.h"

// The calling convention of the readers' exported functions.
#ifdef _WIN32
#define ORVATEL_CALL __stdcall
#else
#define ORVATEL_CALL
#endif

namespace wembric::orvatel {

// The library file's place: the library folder joined with its name.
std::filesystem::path ClientLibraryPath(const std::string& fileName);
// True when a file of that name exists in the library folder.
bool ClientLibraryExists(const std::string& fileName);
// The loaded library, or null when the file is missing or cannot be loaded here.
const platform::DynamicLibrary* LoadClientLibrary(const std::string& fileName);

// Resolves one exported function; false when the library lacks it.
template <class Fn>
bool ResolveFunction(const platform::DynamicLibrary& library, const char* name, Fn& function) {
    function = library.Resolve<Fn>(name);
    return function != nullptr;
}

}  // namespace wembric::orvatel
