// The platform pieces under the Windows back ends: loading libraries, the process list, the
// program folder, environment variables and the native-library search path.
#include <gtest/gtest.h>

#include <windows.h>
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable

#include <fstream>
#include <regex>

#include "WindowsTestSupport.h"
#include "framework/platform/DynamicLibrary.h"
#include "framework/platform/Process.h"
#include "framework/platform/ProcessList.h"
#include "framework/platform/SystemInfo.h"

namespace wembric::platform {
namespace {

using windowstests::MakeTemporaryFolder;
using windowstests::ReaderProcess;
using windowstests::StandInFolder;

// Reads a variable through the wide Windows call directly, not through the wrappers under test, so
// tests can see what the wrappers really stored.
std::wstring ProcessVariable(const wchar_t* name) {
    // The buffer is sized to the largest value Windows allows for a variable, so any value fits.
    wchar_t value[32768];
    // On success length counts the characters without the terminating NUL; for a missing variable
    // it is 0, so this helper gives an empty string for both unset and empty.
    DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
    return std::wstring(value, length);
}

TEST(WindowsDynamicLibrary, ResolvesExportsOfALoadedLibrary) {
    DynamicLibrary library;
    // The library comes from StandInFolder, so its exports are the recording functions; LastError
    // explains a failure.
    ASSERT_TRUE(library.Open(StandInFolder() / "jfwapi.dll")) << library.LastError();
    EXPECT_NE(library.Symbol("JFWSayString"), nullptr);
    // A name the library does not export gives nullptr, not an error.
    EXPECT_EQ(library.Symbol("nvdaController_speakText"), nullptr);

    // Moving hands the module to moved, and the source then reports closed.
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.IsOpen());
    // Resolve gives the symbol as the given function type; __stdcall matches how the fake exports
    // are declared.
    auto stopSpeech = moved.Resolve<int(__stdcall*)()>("JFWStopSpeech");
    ASSERT_NE(stopSpeech, nullptr);
    // The call runs the library's own code, which returns IgnoredResult.
    EXPECT_EQ(stopSpeech(), 1717) << "the stand-in's own result";
    // The call went into the shared recorder, so the record is cleared before other tests read it.
    windowstests::ResetStandIns();
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Symbol("JFWSayString"), nullptr);
}

TEST(WindowsDynamicLibrary, FilesThatAreNoLibraryFailToOpen) {
    auto folder = MakeTemporaryFolder("wdl");
    // The file begins like an executable but holds no valid image, so loading fails on its content
    // rather than on finding it.
    std::ofstream(folder / "fake.dll") << "MZ this is not a library";
    for (auto path : {folder / "missing.dll", folder / "fake.dll"}) {
        DynamicLibrary library;
        EXPECT_FALSE(library.Open(path)) << path;
        EXPECT_FALSE(library.IsOpen());
        EXPECT_FALSE(library.LastError().empty());
    }
    // MakeTemporaryFolder gives each call a fresh folder, so the test removes its own.
    std::filesystem::remove_all(folder);
}

TEST(WindowsProcessList, FindsProcessesByNameWithoutExtension) {
    // The test program itself is in the list, so its own name checks the lookup both with and
    // without ".exe".
    EXPECT_TRUE(IsProcessRunning("windows_speech_tests"));
    EXPECT_TRUE(IsProcessRunning("windows_speech_tests.exe"));
    EXPECT_TRUE(IsProcessRunning("WINDOWS_SPEECH_TESTS")) << "Windows names ignore letter case";
    // A prefix of a running program's name must not match, so whole names are compared.
    EXPECT_FALSE(IsProcessRunning("windows_speech_test"));
    EXPECT_FALSE(IsProcessRunning("jfw"));
    {
        // Starts "jfw.exe" from the processes folder; the destructor ends it and waits for it.
        ReaderProcess jaws("jfw");
        EXPECT_TRUE(IsProcessRunning("jfw"));
        EXPECT_FALSE(IsProcessRunning("nvda"));
    }
    // This holds because ReaderProcess waits for the process to end before its destructor returns.
    EXPECT_FALSE(IsProcessRunning("jfw")) << "an ended process leaves the list";
}

TEST(WindowsProcess, ProgramFolderHoldsTheProgram) {
    wchar_t self[MAX_PATH];
    // With a null module, GetModuleFileNameW gives the running program's own path.
    DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(std::wstring(self, length)).parent_path());
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "windows_speech_tests.exe"));
}

TEST(WindowsProcess, EnvironmentVariablesAreUtf8) {
    // A name with a non-ASCII letter shows whether the wrapper converts names from UTF-8.
    const std::string name = "WEMBRIC_TEST_\xD0\x96";  // "Ж"
    EXPECT_EQ(GetEnvironmentVariable(name), std::nullopt);
    SetEnvironmentVariable(name, "caf\xC3\xA9 \xE2\x82\xAC");
    // The wide read sees the value converted from UTF-8, so both name and value were converted.
    EXPECT_EQ(ProcessVariable(L"WEMBRIC_TEST_\u0416"), L"caf\u00E9 \u20AC");
    EXPECT_EQ(GetEnvironmentVariable(name), "caf\xC3\xA9 \xE2\x82\xAC");
    // An empty value keeps the variable defined, so the wrapper must tell empty from unset.
    SetEnvironmentVariable(name, "");
    EXPECT_EQ(GetEnvironmentVariable(name), "") << "set but empty";
    ::SetEnvironmentVariableW(L"WEMBRIC_TEST_\u0416", nullptr);
    EXPECT_EQ(GetEnvironmentVariable(name), std::nullopt);
}

// Restores the search path when a test ends.
struct LibrarySearchPath : ::testing::Test {
    // The fixture saves the search path on construction; "path" in lower case works because
    // Windows variable names ignore case.
    LibrarySearchPath() : saved(ProcessVariable(L"path")) {}
    // Restored in the destructor even after a failed expectation, so later tests see the original
    // path.
    ~LibrarySearchPath() override { ::SetEnvironmentVariableW(L"path", saved.c_str()); }
    std::wstring saved;
};

TEST_F(LibrarySearchPath, AddsTheProgramSubfolderToPath) {
    ::SetEnvironmentVariableW(L"path", L"C:\\windows\\system32");
    // The folder is given in UTF-8, relative to ProgramFolder, with its trailing slash.
    AddProgramLibraryFolder("lib/");
    // The folder is appended after a ";" and keeps the trailing slash as given.
    EXPECT_EQ(ProcessVariable(L"PATH"), L"C:\\windows\\system32;" + (ProgramFolder() / L"lib/").wstring());

    ::SetEnvironmentVariableW(L"path", nullptr);
    // With path unset, the folder becomes the whole value.
    AddProgramLibraryFolder("lib/");
    EXPECT_EQ(ProcessVariable(L"Path"), (ProgramFolder() / L"lib/").wstring()) << "no empty element when unset";
}

TEST_F(LibrarySearchPath, LibrariesOfTheAddedFolderLoadByName) {
    // A folder name that is not ASCII, as an install folder may be.
    const std::wstring subfolder = L"lib-\u0416\u00E9-" + std::to_wstring(::GetCurrentProcessId());
    // The folder sits beside the program, where AddProgramLibraryFolder resolves names; the
    // process id keeps concurrent runs apart.
    const auto folder = ProgramFolder() / subfolder;
    std::filesystem::create_directories(folder);
    // Copied under a new name, so only the added folder can supply "searchprobe.dll".
    std::filesystem::copy_file(StandInFolder() / "saapi.dll", folder / "searchprobe.dll");
    EXPECT_EQ(::LoadLibraryW(L"searchprobe.dll"), nullptr) << "not found before the folder is added";

    // The wide name is converted to UTF-8 through std::filesystem::path, the form
    // AddProgramLibraryFolder takes.
    auto utf8 = std::filesystem::path(subfolder + L"/").u8string();
    AddProgramLibraryFolder(std::string(utf8.begin(), utf8.end()));
    // Loading by bare name searches PATH, so success shows the non-ASCII folder entered the path
    // in a form Windows reads.
    HMODULE probe = ::LoadLibraryW(L"searchprobe.dll");
    EXPECT_NE(probe, nullptr) << "error " << ::GetLastError();
    // Freed before removal, because Windows keeps the file of a loaded library.
    if (probe) ::FreeLibrary(probe);
    // Removal errors are ignored so that cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(WindowsSystem, DescribesWindowsWithItsVersion) {
    // Expects "Microsoft Windows" followed by three dot-separated numbers.
    EXPECT_TRUE(std::regex_match(OperatingSystemDescription(), std::regex(R"(Microsoft Windows \d+\.\d+\.\d+)")))
        << OperatingSystemDescription();
}

}  // namespace
}  // namespace wembric::platform
