/*
 * Implements the helpers declared in WindowsTestSupport.h over the Windows API and the shared call
 * recorder. LibraryFolder copies the chosen client libraries into a fresh temporary folder and
 * points OrvatelSettings::LibraryDirectory at it, restoring the previous value on destruction.
 * ReaderProcess starts a program from the processes folder beside the test program and ends it on
 * destruction. TakeCalls, SetReportedState and ResetStandIns forward to the recorder DLL, and
 * Utf16Argument and AnsiArgument build text in the same hex form the recorder writes, so expected
 * calls compare as plain strings.
 */
#include "WindowsTestSupport.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "ClientRecorder.h"
#include "framework/platform/Process.h"
#include "framework/speech/OrvatelSettings.h"

namespace wembric::windowstests {

namespace {

// The names of every state the libraries read; ResetStandIns sets each one back to 0.
const char* const ReportedStates[] = {"ZDSR.SpeakState", "SystemAccess.Running", "Sapi.Speaking"};

std::string Hex(unsigned value, int digits) {
    char text[16];
    // "%0*x" takes its width from digits and pads with zeros, so Hex(0xe9, 4) gives "00e9".
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

// "<prefix><unit> <unit>...", each code unit in hex.
template <class Unit>
std::string Units(const char* prefix, std::basic_string_view<Unit> text, int digits) {
    std::string out = prefix;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (index) out += ' ';
        // Casting to the unsigned type first stops a byte such as 0xE9 held in a char from
        // sign-extending.
        out += Hex(static_cast<std::make_unsigned_t<Unit>>(text[index]), digits);
    }
    return out;
}

std::string Utf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::filesystem::path MakeTemporaryFolder(const std::string& stem) {
    // The process id plus a counter gives every call its own name, even within one process.
    static std::atomic<int> counter{0};
    auto folder = std::filesystem::temp_directory_path() /
                  (stem + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    // Removes any leftover folder of the same name, so the folder always starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path StandInFolder() { return platform::ProgramFolder() / "clients"; }

LibraryFolder::LibraryFolder(const std::vector<std::string>& libraries)
    : folder_(MakeTemporaryFolder("wlib")), previous_(orvatel::OrvatelSettings::LibraryDirectory) {
    for (const auto& name : libraries) std::filesystem::copy_file(StandInFolder() / name, folder_ / name);
    orvatel::OrvatelSettings::LibraryDirectory = Utf8(folder_) + "\\";
}

LibraryFolder::~LibraryFolder() { orvatel::OrvatelSettings::LibraryDirectory = previous_; }

ReaderProcess::ReaderProcess(const std::string& name) {
    std::wstring program = (platform::ProgramFolder() / "processes" / (name + ".exe")).wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // No command line is passed; the process only has to appear in the process list.
    if (!::CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        throw std::runtime_error("could not start " + name + ".exe: error " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
}

ReaderProcess::~ReaderProcess() {
    // Ended and waited for, so the process list no longer shows it when the next test looks.
    ::TerminateProcess(process_, 0);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
}

std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    std::istringstream record(RecordedCalls());
    // Splits the record at each "\n" into one string per call.
    for (std::string line; std::getline(record, line);) calls.push_back(line);
    // Clearing after each read makes the next take return only newer calls.
    ClearRecordedCalls();
    return calls;
}

// Qualified with :: to reach the recorder's export, since this function has the same name.
void SetReportedState(const std::string& name, int value) { ::SetReportedState(name.c_str(), value); }

void ResetStandIns() {
    ClearRecordedCalls();
    for (const char* name : ReportedStates) ::SetReportedState(name, 0);
}

// Four hex digits per UTF-16 unit and two per ANSI byte, matching what the recorder writes.
std::string Utf16Argument(std::u16string_view text) { return Units("u16:", text, 4); }

std::string AnsiArgument(std::string_view bytes) { return Units("ansi:", bytes, 2); }

}  // namespace wembric::windowstests
