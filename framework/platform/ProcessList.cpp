/*
 * Answers whether a process with a given name is running. On Windows it walks a Toolhelp snapshot
 * of every process; elsewhere it reads the comm file of each numeric /proc entry. Both sides strip
 * the extension from the asked name and from each process name before they compare.
 */
#include "framework/platform/ProcessList.h"

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#endif

namespace wembric::platform {

namespace {

// Strips only the last extension, so "nvda.exe" gives "nvda"; a name whose only dot is its first
// character, such as ".bashrc", is kept whole.
std::string WithoutExtension(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

#ifdef _WIN32

bool IsProcessRunning(const std::string& name) {
    std::wstring wanted = std::filesystem::path(WithoutExtension(name)).wstring();
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A snapshot that cannot be taken reports that no process runs, rather than an error.
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (bool more = ::Process32FirstW(snapshot, &entry); more && !found;
         more = ::Process32NextW(snapshot, &entry)) {
        // stem() drops both the folder and the extension of the executable name.
        std::wstring exe = std::filesystem::path(entry.szExeFile).stem().wstring();
        // The TRUE argument makes the ordinal comparison ignore case.
        found = ::CompareStringOrdinal(exe.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL;
    }
    ::CloseHandle(snapshot);
    return found;
}

#else

bool IsProcessRunning(const std::string& name) {
    const std::string wanted = WithoutExtension(name);
    std::error_code error;
    std::filesystem::directory_iterator entry("/proc", error), end;
    // With an error_code, opening /proc and advancing through it never throw; any error ends the
    // scan and gives false.
    for (; !error && entry != end; entry.increment(error)) {
        const std::string pid = entry->path().filename().string();
        // Only all-digit directory names are processes; other /proc entries are skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry->path() / "comm");
        std::string processName;
        // A process that ended while the list was read has no name left: skip it.
        if (std::getline(comm, processName) && WithoutExtension(processName) == wanted) return true;
    }
    return false;
}

#endif

}  // namespace wembric::platform
