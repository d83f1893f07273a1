// Each Windows back end's calls into its client library, in order and with the exact text bytes:
// UTF-16 for NVDA, ZDSR and the system voice, the ANSI code page for JAWS and System Access.
#include <gtest/gtest.h>

#include <fstream>

#include "WindowsTestSupport.h"
#include "framework/speech/ScreenReaderFactory.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::windowstests {
namespace {

using Type = orvatel::ScreenReaderType;
using Calls = std::vector<std::string>;

// "Zoë Ж ā €": in code page 1252 "ë" and "€" have their own bytes, "ā" takes its best fit "a"
// and "Ж", which has none, the default "?".
const std::string Text = "Zo\xC3\xAB \xD0\x96 \xC4\x81 \xE2\x82\xAC";
const std::string Wide = Utf16Argument(u"Zo\u00EB \u0416 \u0101 \u20AC");
const std::string Ansi = AnsiArgument("Zo\xEB ? a \x80");

struct CallCase {
    const char* Name;
    Type Reader;
    std::string Library;
    Calls Made;          // when the back end is made
    Calls Interrupting;  // Speak(text, true)
    Calls Queued;        // Speak(text, false)
    Calls Stop;          // Stop, while the reader speaks
    Calls Released;      // when the back end is destroyed
};

// A failing case is named by its name.
void PrintTo(const CallCase& value, std::ostream* out) { *out << value.Name; }

class BackEndCalls : public ::testing::TestWithParam<CallCase> {
protected:
    BackEndCalls() { ResetStandIns(); }
    ~BackEndCalls() override { ResetStandIns(); }
};

TEST_P(BackEndCalls, SpeakAndStopCallTheLibraryInOrder) {
    const auto& param = GetParam();
    LibraryFolder folder({param.Library});
    SetReportedState("Sapi.Speaking", 1);
    orvatel::SystemScreenReaderFactory factory;

    auto reader = factory.Create(param.Reader);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Type(), param.Reader);
    EXPECT_EQ(TakeCalls(), param.Made);
    reader->Speak(Text, true);
    EXPECT_EQ(TakeCalls(), param.Interrupting);
    reader->Speak(Text, false);
    EXPECT_EQ(TakeCalls(), param.Queued);
    reader->Stop();
    EXPECT_EQ(TakeCalls(), param.Stop);
    reader.reset();
    EXPECT_EQ(TakeCalls(), param.Released);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BackEndCalls,
    ::testing::Values(
        CallCase{"Nvda", Type::NVDA, "nvdaControllerClient.dll", {},
                 {"nvdaControllerClient.dll nvdaController_cancelSpeech()",
                  "nvdaControllerClient.dll nvdaController_speakText(" + Wide + ")"},
                 {"nvdaControllerClient.dll nvdaController_speakText(" + Wide + ")"},
                 {"nvdaControllerClient.dll nvdaController_cancelSpeech()"}, {}},
        CallCase{"Jaws", Type::Jaws, "jfwapi.dll", {},
                 {"jfwapi.dll JFWStopSpeech()", "jfwapi.dll JFWSayString(" + Ansi + ")"},
                 {"jfwapi.dll JFWSayString(" + Ansi + ")"},
                 {"jfwapi.dll JFWStopSpeech()"}, {}},
        CallCase{"Zdsr", Type::ZDSR, "zdsrapi.dll", {"zdsrapi.dll InitTTS(0, null, 1)"},
                 {"zdsrapi.dll Speak(" + Wide + ", 1)"},
                 {"zdsrapi.dll Speak(" + Wide + ", 0)"},
                 {"zdsrapi.dll StopSpeak()"}, {}},
        CallCase{"SystemAccess", Type::SystemAccess, "saapi.dll", {},
                 {"saapi.dll SA_StopAudio()", "saapi.dll SA_SayW(" + Ansi + ")"},
                 {"saapi.dll SA_SayW(" + Ansi + ")"},
                 {"saapi.dll SA_StopAudio()"}, {}},
        CallCase{"Sapi", Type::SAPI, "msSapiSpeech.dll", {"msSapiSpeech.dll Initialize()"},
                 {"msSapiSpeech.dll Speak(" + Wide + ", 1, 1)"},
                 {"msSapiSpeech.dll Speak(" + Wide + ", 1, 0)"},
                 {"msSapiSpeech.dll IsSpeaking()", "msSapiSpeech.dll Stop(1)"},
                 {"msSapiSpeech.dll Terminate()"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BackEnds, TheSystemVoiceIsStoppedOnlyWhileItSpeaks) {
    ResetStandIns();
    LibraryFolder folder({"msSapiSpeech.dll"});
    orvatel::SystemScreenReaderFactory factory;
    auto reader = factory.Create(Type::SAPI);
    TakeCalls();
    reader->Stop();
    EXPECT_EQ(TakeCalls(), Calls{"msSapiSpeech.dll IsSpeaking()"});
}

TEST(BackEnds, LibrariesThatAreNotTheReadersAreUnavailable) {
    ResetStandIns();
    SetReportedState("ZDSR.SpeakState", 3);
    SetReportedState("SystemAccess.Running", 1);
    // Each reader's file holds another reader's library, which lacks its functions, or no
    // library at all.
    LibraryFolder folder({});
    const std::pair<std::string, std::string> swaps[] = {{"jfwapi.dll", "nvdaControllerClient.dll"},
                                                         {"saapi.dll", "jfwapi.dll"},
                                                         {"nvdaControllerClient.dll", "zdsrapi.dll"},
                                                         {"zdsrapi.dll", "msSapiSpeech.dll"}};
    for (const auto& [source, name] : swaps) std::filesystem::copy_file(StandInFolder() / source, folder.Path() / name);
    std::ofstream(folder.Path() / "saapi.dll") << "MZ this is no library";
    ReaderProcess nvda("nvda"), jaws("jfw");

    orvatel::SystemScreenReaderFactory factory;
    for (Type type : {Type::NVDA, Type::Jaws, Type::ZDSR, Type::SystemAccess, Type::SAPI}) {
        EXPECT_FALSE(factory.IsAvailable(type)) << type;
        EXPECT_THROW(factory.Create(type), orvatel::NoScreenReadersAvailableException) << type;
    }
    EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace
}  // namespace wembric::windowstests
