// The readers' back ends on this system: each is unavailable unless its client library is in the
// library folder and usable here; a file that is not a usable library never crashes the test.
#include <gtest/gtest.h>

#include <fstream>

#include "FakeSsipServer.h"
#include "framework/speech/OrvatelSettings.h"
#include "framework/speech/ScreenReaderFactory.h"
#include "framework/speech/ScreenReaders.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

using Type = ScreenReaderType;

// Each test gets an empty folder made by mkdtemp under /tmp and points the global
// OrvatelSettings::LibraryDirectory at it, with a trailing slash, so the readers' client libraries
// are looked for only there. The destructor puts the earlier value back and removes the folder
// with all that was placed in it. Without that restore, later tests would keep looking in a folder
// that no longer exists.
struct LibraryFolder : ::testing::Test {
    LibraryFolder() {
        // mkdtemp rewrites the six X characters in place, so the pattern has to be a writable
        // array rather than a string literal.
        char pattern[] = "/tmp/wlib-XXXXXX";
        folder = ::mkdtemp(pattern);
        // The earlier value is taken before it is replaced; the first test checks that it is the
        // built-in one.
        previous = OrvatelSettings::LibraryDirectory;
        OrvatelSettings::LibraryDirectory = folder.string() + "/";
    }
    ~LibraryFolder() override {
        OrvatelSettings::LibraryDirectory = previous;
        std::filesystem::remove_all(folder);
    }

    // Writes the content as a plain file under the given name, replacing any file already there.
    void Place(const std::string& name, const std::string& content) { std::ofstream(folder / name) << content; }

    // A real shared library that exports none of the readers' functions.
    void PlaceForeignLibrary(const std::string& name) {
        // The usual Debian-style and lib64 places are tried in order, and the first libm found is
        // copied under the reader's library name.
        for (const char* candidate : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6", "/lib64/libm.so.6"}) {
            if (std::filesystem::exists(candidate)) {
                std::filesystem::copy_file(candidate, folder / name);
                return;
            }
        }
        // FAIL() records a fatal failure and returns from this helper only, so the caller's loop
        // goes on to the next name.
        FAIL() << "no libm to copy";
    }

    std::filesystem::path folder;
    std::string previous;
    SystemScreenReaderFactory factory;
};

// Readers and Libraries list the same five readers in the same order.
const Type Readers[] = {Type::NVDA, Type::Jaws, Type::ZDSR, Type::SAPI, Type::SystemAccess};
const char* const Libraries[] = {screenreaders::NVDA::LibraryName, screenreaders::Jaws::LibraryName,
                                 screenreaders::ZDSR::LibraryName, screenreaders::Sapi::LibraryName,
                                 screenreaders::SystemAccess::LibraryName};

TEST_F(LibraryFolder, SettingsStartWithTheirBuiltInValues) {
    EXPECT_EQ(previous, "lib\\");
    EXPECT_EQ(OrvatelSettings::ClientName, "OrvatelApp");
}

TEST_F(LibraryFolder, ReadersWithoutTheirLibraryAreUnavailable) {
    for (Type type : Readers) EXPECT_FALSE(factory.IsAvailable(type)) << type;
    // Type::Non is never available, and Create returns nullptr for it instead of throwing, unlike
    // a reader whose library fails (see the next two tests).
    EXPECT_FALSE(factory.IsAvailable(Type::Non));
    EXPECT_EQ(factory.Create(Type::Non), nullptr);
}

TEST_F(LibraryFolder, ReadersWhoseLibraryIsNotLoadableAreUnavailable) {
    for (const char* name : Libraries) Place(name, "MZ not a library");
    for (Type type : Readers) EXPECT_FALSE(factory.IsAvailable(type)) << type;
    // Creating a reader that is not available throws rather than returning null.
    EXPECT_THROW(factory.Create(Type::ZDSR), NoScreenReadersAvailableException);
}

TEST_F(LibraryFolder, ReadersWhoseLibraryLacksTheirFunctionsAreUnavailable) {
    for (const char* name : Libraries) PlaceForeignLibrary(name);
    // The copied file is found and loads, so the unavailability below comes from the missing
    // functions and not from loading.
    EXPECT_TRUE(ClientLibraryExists(screenreaders::ZDSR::LibraryName));
    EXPECT_NE(LoadClientLibrary(screenreaders::ZDSR::LibraryName), nullptr);
    for (Type type : Readers) EXPECT_FALSE(factory.IsAvailable(type)) << type;
    EXPECT_THROW(factory.Create(Type::NVDA), NoScreenReadersAvailableException);
}

TEST_F(LibraryFolder, SpeechDispatcherIsTheBackEndOfLinux) {
    // Speech Dispatcher needs nothing in the library folder: it stays available even with the
    // folder empty.
    EXPECT_TRUE(factory.IsAvailable(Type::SpeechDispatcher));
    testing::ScopedRuntimeDir runtime;
    testing::FakeSsipServer server(runtime.SocketPath());
    auto reader = factory.Create(Type::SpeechDispatcher);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Type(), Type::SpeechDispatcher);
    // Made without waiting for the daemon: the connection is named at the first utterance.
    EXPECT_EQ(server.Connections(), 0);
    reader->Speak("hello", false);
    EXPECT_TRUE(reader->WaitUntilSent(std::chrono::seconds(30)));
    // The naming line and SPEAK are the two commands; the message text and its closing dot are not
    // counted as commands here.
    EXPECT_EQ(server.Commands().size(), 2u);
}

}  // namespace
}  // namespace wembric::orvatel
