// The choice of speech back end on Windows, made by the real availability tests over stand-in
// client libraries and stand-in reader processes: the priority order NVDA, ZDSR, JAWS, System
// Access, system voice; switches when a reader starts or ends; the system-voice preference.
#include <gtest/gtest.h>

#include <memory>

#include "WindowsTestSupport.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::windowstests {
namespace {

using orvatel::ScreenReaderSwitchedEventArgs;
using Type = orvatel::ScreenReaderType;

// File names of the client libraries in StandInFolder; LibraryFolder copies only the chosen ones,
// so a name left out makes that back end unavailable.
const std::string Nvda = "nvdaControllerClient.dll";
const std::string Jaws = "jfwapi.dll";
const std::string Zdsr = "zdsrapi.dll";
const std::string SystemAccess = "saapi.dll";
const std::string Sapi = "msSapiSpeech.dll";

// Speech over the real back ends, with every switch it raises written down.
struct WindowsSpeech : ::testing::Test {
    // Speech state and the recorder are reset before subscribing, so each test starts with no back
    // end chosen and an empty record.
    WindowsSpeech() {
        Speech::ResetForTests();
        ResetStandIns();
        // Each ScreenReaderSwitched event is appended to switches; the token is kept so the
        // handler can be removed.
        subscription = Speech::ScreenReaderSwitched.Subscribe(
            [this](ScreenReaderSwitchedEventArgs args) { switches.push_back(args); });
    }
    // Unsubscribes first, because the handler captures this and must not run after the fixture is
    // gone; then clears the shared state for the next test.
    ~WindowsSpeech() override {
        Speech::ScreenReaderSwitched.Unsubscribe(subscription);
        Speech::ResetForTests();
        ResetStandIns();
    }

    // The switches since the last take.
    std::vector<ScreenReaderSwitchedEventArgs> TakeSwitches() { return std::exchange(switches, {}); }

    // Filled by the event handler and emptied by TakeSwitches.
    std::vector<ScreenReaderSwitchedEventArgs> switches;
    // 0 until the constructor subscribes.
    Event<ScreenReaderSwitchedEventArgs>::Token subscription = 0;
};

// One row of the choice table: which library copies exist, which processes run, and the states two
// of the libraries report.
struct ChoiceCase {
    const char* Name;
    std::vector<std::string> Libraries;
    std::vector<std::string> Processes;
    // Returned by GetSpeakState of zdsrapi.dll; in the table 3 counts as running, while 2 and -5
    // do not.
    int ZdsrSpeakState;
    // Returned by SA_IsRunning of saapi.dll; the nonzero values 1 and 7 both count as running.
    int SystemAccessRunning;
    Type Chosen;  // Non: no back end is available
};

// A failing case is named by its name.
void PrintTo(const ChoiceCase& value, std::ostream* out) { *out << value.Name; }

class Choice : public WindowsSpeech, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, TakesTheFirstAvailableBackEndInPriorityOrder) {
    const auto& param = GetParam();
    // Lives for the whole test, so LibraryDirectory points at the chosen copies while Speak tests
    // availability.
    LibraryFolder folder(param.Libraries);
    std::vector<std::unique_ptr<ReaderProcess>> processes;
    // Held by unique_ptr because ReaderProcess cannot be copied or moved; each process ends when
    // the test returns.
    for (const auto& name : param.Processes) processes.push_back(std::make_unique<ReaderProcess>(name));
    // The states are set before the first Speak, because that is when availability is tested.
    SetReportedState("ZDSR.SpeakState", param.ZdsrSpeakState);
    SetReportedState("SystemAccess.Running", param.SystemAccessRunning);

    // With nothing available, Speak throws, no type is chosen and no switch is raised.
    if (param.Chosen == Type::Non) {
        EXPECT_THROW(Speech::Speak("hello"), orvatel::NoScreenReadersAvailableException);
        EXPECT_EQ(Speech::Output().CurrentType(), Type::Non);
        EXPECT_TRUE(TakeSwitches().empty());
        return;
    }
    Speech::Speak("hello");
    EXPECT_EQ(Speech::Output().CurrentType(), param.Chosen);
    // Exactly one switch is raised, from Type::Non to the chosen type.
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::Non, param.Chosen}}));
}

// Each row becomes a test named by its Name. For example, in "NvdaRunsWithoutItsLibrary" the nvda
// process lacks its library and jfwapi.dll lacks its process, so only msSapiSpeech.dll remains and
// Type::SAPI is chosen.
INSTANTIATE_TEST_SUITE_P(
    Windows, Choice,
    ::testing::Values(
        ChoiceCase{"NothingAtAll", {}, {}, 0, 0, Type::Non},
        ChoiceCase{"EveryReaderButNoneRunsAndNoSystemVoice", {Nvda, Jaws, Zdsr, SystemAccess}, {}, 0, 0, Type::Non},
        ChoiceCase{"SystemVoiceAlone", {Sapi}, {}, 0, 0, Type::SAPI},
        ChoiceCase{"EveryLibraryNothingRunning", {Nvda, Jaws, Zdsr, SystemAccess, Sapi}, {}, 0, 0, Type::SAPI},
        ChoiceCase{"NvdaRunsWithoutItsLibrary", {Jaws, Sapi}, {"nvda"}, 0, 0, Type::SAPI},
        ChoiceCase{"NvdaLibraryWithoutItsProcess", {Nvda, Sapi}, {"jfw"}, 0, 0, Type::SAPI},
        ChoiceCase{"Nvda", {Nvda, Sapi}, {"nvda"}, 0, 0, Type::NVDA},
        ChoiceCase{"NvdaBeforeJaws", {Nvda, Jaws, Sapi}, {"nvda", "jfw"}, 0, 0, Type::NVDA},
        ChoiceCase{"NvdaBeforeZdsrAtEqualPriority", {Nvda, Zdsr, Sapi}, {"nvda"}, 3, 0, Type::NVDA},
        ChoiceCase{"ZdsrBeforeJaws", {Jaws, Zdsr, Sapi}, {"jfw"}, 3, 0, Type::ZDSR},
        ChoiceCase{"ZdsrSpeakStateTwoIsNotRunning", {Jaws, Zdsr, Sapi}, {"jfw"}, 2, 0, Type::Jaws},
        ChoiceCase{"ZdsrNegativeSpeakStateIsNotRunning", {Zdsr, Sapi}, {}, -5, 0, Type::SAPI},
        ChoiceCase{"JawsRunsWithoutItsLibrary", {Nvda, SystemAccess, Sapi}, {"jfw"}, 0, 1, Type::SystemAccess},
        ChoiceCase{"JawsBeforeSystemAccess", {Jaws, SystemAccess, Sapi}, {"jfw"}, 0, 1, Type::Jaws},
        ChoiceCase{"SystemAccessBeforeSystemVoice", {SystemAccess, Sapi}, {}, 0, 7, Type::SystemAccess},
        ChoiceCase{"SystemAccessNotRunning", {SystemAccess, Sapi}, {}, 0, 0, Type::SAPI},
        ChoiceCase{"ReaderWithoutSystemVoice", {Jaws}, {"jfw"}, 0, 0, Type::Jaws}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WindowsSpeech, TheVoiceFollowsReadersThatStartAndEnd) {
    // No reader process runs, so the first text picks Type::SAPI.
    LibraryFolder folder({Nvda, Sapi});
    Speech::Speak("one");
    // The second text keeps the same type, so it raises no new switch.
    Speech::Speak("two");
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::Non, Type::SAPI}}));
    {
        ReaderProcess nvda("nvda");
        // Starting the process alone raises nothing; the record is cleared so that only the calls
        // of the next text count.
        TakeCalls();
        // Availability is tested again before this text, so the new process is seen.
        Speech::Speak("three");
        EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::SAPI, Type::NVDA}}));
        // The system voice is released without being stopped, then NVDA speaks.
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                                   "msSapiSpeech.dll Terminate()",
                                   "nvdaControllerClient.dll nvdaController_cancelSpeech()",
                                   "nvdaControllerClient.dll nvdaController_speakText(" + Utf16Argument(u"three") + ")",
                               }));
    }
    // The nvda process ended when the block closed; false shows up in the recorded Speak as the
    // final 0.
    Speech::Speak("four", false);
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::NVDA, Type::SAPI}}));
    // Initialize runs again because the system voice was terminated when Type::NVDA took over.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "msSapiSpeech.dll Initialize()",
                               "msSapiSpeech.dll Speak(" + Utf16Argument(u"four") + ", 1, 0)",
                           }));
}

TEST_F(WindowsSpeech, AvailabilityIsAskedAgainBeforeEveryText) {
    // zdsrapi.dll is present but reports state 0, so Type::SystemAccess is chosen.
    LibraryFolder folder({Zdsr, SystemAccess, Sapi});
    SetReportedState("SystemAccess.Running", 1);
    for (const char* text : {"one", "two"}) {
        Speech::Speak(text);
        // Each text asks the higher-priority library first, then SA_IsRunning, then stops audio
        // and speaks; msSapiSpeech.dll is never called.
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                                   "zdsrapi.dll GetSpeakState()",
                                   "saapi.dll SA_IsRunning()",
                                   "saapi.dll SA_StopAudio()",
                                   "saapi.dll SA_SayW(" + AnsiArgument(text) + ")",
                               }));
    }
    // Two texts raise only one switch, because the second keeps the same type.
    EXPECT_EQ(TakeSwitches().size(), 1u);
    // State 3 makes zdsrapi.dll available, so the next text switches upward.
    SetReportedState("ZDSR.SpeakState", 3);
    Speech::Speak("three");
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::SystemAccess, Type::ZDSR}}));
}

TEST_F(WindowsSpeech, PreferringTheSystemVoiceHoldsItUntilThePreferenceEnds) {
    LibraryFolder folder({Nvda, Jaws, Sapi});
    // jfwapi.dll has its process and nvdaControllerClient.dll has none, so Type::Jaws is chosen.
    ReaderProcess jaws("jfw");
    Speech::Speak("one");
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::Non, Type::Jaws}}));

    TakeCalls();
    // The preference switches at once and initializes the system voice without waiting for a text.
    Speech::Output().SetPreferSapi(true);
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::Jaws, Type::SAPI}}));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"msSapiSpeech.dll Initialize()"});
    Speech::Output().SetPreferSapi(true);
    EXPECT_TRUE(TakeSwitches().empty()) << "the system voice is already current";

    // A reader of higher priority now runs, but the preference must keep the system voice.
    ReaderProcess nvda("nvda");
    Speech::Speak("two");
    EXPECT_EQ(Speech::Output().CurrentType(), Type::SAPI);
    // The single recorded call shows no availability library was asked; the final 1 is the default
    // interrupt.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"msSapiSpeech.dll Speak(" + Utf16Argument(u"two") + ", 1, 1)"})
        << "no availability test runs while the system voice is preferred";

    // Clearing the preference keeps the current type until the next text.
    Speech::Output().SetPreferSapi(false);
    EXPECT_TRUE(TakeSwitches().empty()) << "clearing the preference changes nothing at once";
    // The next text runs the availability tests and finds the nvda process with its library.
    Speech::Speak("three");
    EXPECT_EQ(TakeSwitches(), (std::vector<ScreenReaderSwitchedEventArgs>{{Type::SAPI, Type::NVDA}}));
}

TEST_F(WindowsSpeech, PreferringAnAbsentSystemVoiceKeepsTheReader) {
    // Only jfwapi.dll is present, so the preference for msSapiSpeech.dll cannot be met.
    LibraryFolder folder({Jaws});
    ReaderProcess jaws("jfw");
    Speech::Speak("one");
    // Discards the first switch, from Type::Non to Type::Jaws.
    TakeSwitches();
    Speech::Output().SetPreferSapi(true);
    EXPECT_TRUE(TakeSwitches().empty());
    EXPECT_EQ(Speech::Output().CurrentType(), Type::Jaws);
    TakeCalls();
    // With interrupt false, only JFWSayString is recorded and no JFWStopSpeech.
    Speech::Speak("two", false);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"jfwapi.dll JFWSayString(" + AnsiArgument("two") + ")"});
}

}  // namespace
}  // namespace wembric::windowstests
