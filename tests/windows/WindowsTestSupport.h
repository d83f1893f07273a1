// Helpers of the Windows back-end tests: a library folder holding the chosen stand-in client
// libraries, a stand-in reader process, and the record of the calls the stand-ins received.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wembric::windowstests {

// A new empty folder under the system's temporary folder.
std::filesystem::path MakeTemporaryFolder(const std::string& stem);

// A temporary folder with copies of the named stand-in libraries ("jfwapi.dll", ...); the back
// ends' library folder while it lives. The folder is left for the Wine prefix to take away: the
// libraries stay loaded until the process ends, so Windows keeps their files.
class LibraryFolder {
public:
    explicit LibraryFolder(const std::vector<std::string>& libraries);
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string previous_;
};

// A stand-in reader process ("nvda", "jfw") that runs from construction until destruction.
class ReaderProcess {
public:
    explicit ReaderProcess(const std::string& name);
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

private:
    void* process_ = nullptr;
};

// The folder of the stand-in libraries that the build put beside the test program.
std::filesystem::path StandInFolder();

// The calls the stand-ins received since the last take, one "<library> <function>(<arguments>)"
// each; the record is cleared.
std::vector<std::string> TakeCalls();
// Sets a state a stand-in reports ("ZDSR.SpeakState", "SystemAccess.Running", "Sapi.Speaking").
void SetReportedState(const std::string& name, int value);
// Clears the record and every reported state.
void ResetStandIns();

// How the stand-ins write a text argument: "u16:" and the UTF-16 code units in hex, or "ansi:"
// and the bytes in hex.
std::string Utf16Argument(std::u16string_view text);
std::string AnsiArgument(std::string_view bytes);

}  // namespace wembric::windowstests
