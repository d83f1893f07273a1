#include "framework/platform/SystemInfo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

namespace wembric::platform {

#ifdef _WIN32

std::string OperatingSystemDescription() {
    // RtlGetVersion reports the true version; GetVersionEx reports an older Windows to programs
    // whose manifest does not name the newer ones.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const std::string name = "Microsoft Windows";
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return name;
    auto getVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!getVersion || getVersion(&version) != 0) return name;
    return name + " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
           "." + std::to_string(version.dwBuildNumber);
}

#else

std::string OperatingSystemDescription() {
    utsname name{};
    if (::uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.version;
}

#endif

}  // namespace wembric::platform
