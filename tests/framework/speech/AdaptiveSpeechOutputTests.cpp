// The choice of speech back end with fake back ends: priorities, ties, switch events, the system
// voice preference, and Speech::Speak on top of it.
#include <gtest/gtest.h>

#include <thread>

#include "FakeScreenReaders.h"
#include "framework/speech/AdaptiveSpeechOutput.h"
#include "framework/speech/RecordingScreenReader.h"
#include "framework/speech/Speech.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

using testing::FakeScreenReaderFactory;
using Type = ScreenReaderType;
using Switches = std::vector<ScreenReaderSwitchedEventArgs>;

struct OutputFixture : ::testing::Test {
    // Defaults to the Windows table, so the choice tests behave the same on any host.
    explicit OutputFixture(std::vector<AdaptiveSpeechOutput::Priority> priorities = AdaptiveSpeechOutput::WindowsPriorities())
        : factory(std::make_shared<FakeScreenReaderFactory>()), output(factory, std::move(priorities)) {
        // Subscribed in the constructor so every switch raised during a test is recorded, and each
        // event is checked to come from this output.
        output.ScreenReaderSwitched.Subscribe([this](AdaptiveSpeechOutput* sender, ScreenReaderSwitchedEventArgs args) {
            EXPECT_EQ(sender, &output);
            switches.push_back(args);
        });
    }

    std::shared_ptr<FakeScreenReaderFactory> factory;
    // Declared after factory, so by member initialization order factory already exists when output
    // is constructed with it.
    AdaptiveSpeechOutput output;
    Switches switches;
};

struct ChoiceCase {
    const char* Name;
    std::set<Type> Available;
    Type Chosen;
};

class WindowsChoice : public OutputFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(WindowsChoice, TakesTheHighestPriorityThenTheEarliestInserted) {
    // Availability is set before Checkup, which is where the choice is made.
    factory->Available = GetParam().Available;
    output.Checkup();
    EXPECT_EQ(output.CurrentType(), GetParam().Chosen);
}

// NVDA and ZDSR tie at 100 and Jaws and SystemAccess tie at 90; each tie goes to the type earlier
// in WindowsPriorities. SpeechDispatcher is absent from the table and is never chosen.
INSTANTIATE_TEST_SUITE_P(
    AdaptiveSpeechOutput, WindowsChoice,
    ::testing::Values(ChoiceCase{"NvdaOverJaws", {Type::NVDA, Type::Jaws}, Type::NVDA},
                      ChoiceCase{"ZdsrOverJaws", {Type::ZDSR, Type::Jaws}, Type::ZDSR},
                      ChoiceCase{"NvdaOverZdsrByInsertion", {Type::ZDSR, Type::NVDA}, Type::NVDA},
                      ChoiceCase{"JawsOverSystemAccessByInsertion", {Type::SystemAccess, Type::Jaws}, Type::Jaws},
                      ChoiceCase{"SystemAccessOverSystemVoice", {Type::SAPI, Type::SystemAccess}, Type::SystemAccess},
                      ChoiceCase{"SystemVoiceLast", {Type::SAPI}, Type::SAPI},
                      ChoiceCase{"UnlistedTypeIgnored", {Type::SpeechDispatcher, Type::SAPI}, Type::SAPI}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AdaptiveSpeechOutputPriorities, PlatformTables) {
    using P = AdaptiveSpeechOutput::Priority;
    EXPECT_EQ(AdaptiveSpeechOutput::WindowsPriorities(),
              (std::vector<P>{{Type::NVDA, 100}, {Type::Jaws, 90}, {Type::ZDSR, 100}, {Type::SystemAccess, 90}, {Type::SAPI, 80}}));
    EXPECT_EQ(AdaptiveSpeechOutput::OtherPriorities(), (std::vector<P>{{Type::SpeechDispatcher, 100}}));
    // The test expects a default-constructed output to take OtherPriorities.
    EXPECT_EQ(AdaptiveSpeechOutput().Priorities(), AdaptiveSpeechOutput::OtherPriorities());
}

TEST_F(OutputFixture, ChangedPriorityKeepsItsPlaceInTheOrder) {
    output.SetPriority(Type::SAPI, 100);  // ties with NVDA and ZDSR, but was inserted last
    factory->Available = {Type::SAPI, Type::ZDSR};
    output.Checkup();
    // SAPI ties with ZDSR at 100 but keeps its place last in the order, so ZDSR wins until SAPI's
    // priority rises to 101.
    EXPECT_EQ(output.CurrentType(), Type::ZDSR);
    output.SetPriority(Type::SAPI, 101);
    output.Checkup();
    EXPECT_EQ(output.CurrentType(), Type::SAPI);
}

TEST_F(OutputFixture, FirstChoiceComesFromNonAndARepeatedChoiceRaisesNothing) {
    factory->Available = {Type::SAPI};
    EXPECT_EQ(output.CurrentType(), Type::Non);
    EXPECT_EQ(output.CurrentScreenReader(), nullptr);
    output.Checkup();
    output.Checkup();
    // The second Checkup finds the same choice, so it raises no event and creates no second back
    // end.
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::SAPI}}));
    EXPECT_EQ(factory->Lines(), (std::vector<std::string>{"create SAPI"}));
}

TEST_F(OutputFixture, ReaderStartedLaterTakesOverWithoutCuttingTheOldVoiceOff) {
    factory->Available = {Type::SAPI};
    output.Checkup();
    factory->Available = {Type::SAPI, Type::NVDA};
    output.Checkup();
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::SAPI}, {Type::SAPI, Type::NVDA}}));
    // The new back end is created before the old one is released, so speech is never left without
    // a voice in between.
    EXPECT_EQ(factory->Lines(), (std::vector<std::string>{"create SAPI", "create NVDA", "release SAPI"}));
}

TEST_F(OutputFixture, NothingAvailableFailsAndKeepsTheCurrentBackEnd) {
    EXPECT_THROW(output.Checkup(), NoScreenReadersAvailableException);
    factory->Available = {Type::Jaws};
    output.Checkup();
    factory->Available.clear();
    EXPECT_THROW(output.Checkup(), NoScreenReadersAvailableException);
    // A failed Checkup throws without dropping the back end already in use.
    EXPECT_EQ(output.CurrentType(), Type::Jaws);
}

TEST_F(OutputFixture, NonAndUnknownTypesAreNeverAvailableNorMade) {
    // A cast to 42 stands for a type outside the enumeration; neither it nor Non counts as
    // available, even with the highest priority.
    factory->Available = {Type::Non, static_cast<Type>(42)};
    EXPECT_FALSE(output.IsAvailable(Type::Non));
    EXPECT_EQ(output.CreateScreenReader(Type::Non), nullptr);
    output.SetPriority(static_cast<Type>(42), 200);
    output.SetPriority(Type::Non, 150);
    EXPECT_THROW(output.Checkup(), NoScreenReadersAvailableException);
}

TEST_F(OutputFixture, PreferSapiTakesTheSystemVoiceAndHoldsIt) {
    factory->Available = {Type::Jaws, Type::SAPI};
    output.Checkup();
    // Turning the preference on switches at once, without waiting for Checkup.
    output.SetPreferSapi(true);
    EXPECT_EQ(output.CurrentType(), Type::SAPI);
    output.SetPreferSapi(true);  // already the system voice: nothing more
    factory->Available = {Type::Jaws, Type::SAPI, Type::NVDA};
    output.Checkup();  // no automatic choice while preferred
    EXPECT_EQ(output.CurrentType(), Type::SAPI);
    // Turning it off does not switch back by itself; the next Checkup picks NVDA.
    output.SetPreferSapi(false);
    EXPECT_EQ(output.CurrentType(), Type::SAPI);
    output.Checkup();
    EXPECT_EQ(output.CurrentType(), Type::NVDA);
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::Jaws}, {Type::Jaws, Type::SAPI}, {Type::SAPI, Type::NVDA}}));
}

TEST_F(OutputFixture, PreferSapiWithoutTheSystemVoiceKeepsTheCurrentBackEnd) {
    factory->Available = {Type::Jaws};
    output.Checkup();
    // The preference stays set although the system voice is missing, and it stops Checkup from
    // moving to NVDA.
    output.SetPreferSapi(true);
    EXPECT_TRUE(output.PreferSapi());
    factory->Available = {Type::NVDA};
    output.Checkup();
    EXPECT_EQ(output.CurrentType(), Type::Jaws);
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::Jaws}}));
}

// [SPEECH]

struct SpeechFixture : ::testing::Test {
    SpeechFixture() {
        // Speech is global, so the destructor unsubscribes and resets it; that keeps this factory
        // and handler away from later tests.
        Speech::SetScreenReaderFactoryForTests(factory, AdaptiveSpeechOutput::WindowsPriorities());
        token = Speech::ScreenReaderSwitched.Subscribe([this](ScreenReaderSwitchedEventArgs args) { switches.push_back(args); });
    }
    ~SpeechFixture() override {
        Speech::ScreenReaderSwitched.Unsubscribe(token);
        Speech::ResetForTests();
    }

    std::shared_ptr<FakeScreenReaderFactory> factory = std::make_shared<FakeScreenReaderFactory>();
    Switches switches;
    Event<ScreenReaderSwitchedEventArgs>::Token token;
};

TEST_F(SpeechFixture, SpeakChoosesThenSpeaksWithTheInterruptFlag) {
    factory->Available = {Type::NVDA};
    // Without a flag Speak interrupts, as the lines for "one" and "three" show.
    Speech::Speak("one");
    Speech::Speak("two", false);
    Speech::Speak("three", true);
    EXPECT_EQ(factory->Lines(),
              (std::vector<std::string>{"create NVDA", "NVDA speak one interrupt", "NVDA speak two", "NVDA speak three interrupt"}));
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::NVDA}}));
}

TEST_F(SpeechFixture, SpeakFollowsTheReaderOfTheMoment) {
    factory->Available = {Type::SAPI};
    Speech::Speak("system voice");
    factory->Available = {Type::SAPI, Type::ZDSR};
    // Each Speak runs the choice again, so ZDSR takes over before "reader" is spoken.
    Speech::Speak("reader");
    EXPECT_EQ(factory->Lines(), (std::vector<std::string>{"create SAPI", "SAPI speak system voice interrupt", "create ZDSR",
                                                          "release SAPI", "ZDSR speak reader interrupt"}));
    EXPECT_EQ(switches, (Switches{{Type::Non, Type::SAPI}, {Type::SAPI, Type::ZDSR}}));
}

TEST_F(SpeechFixture, SpeakWithoutAnyBackEndFails) {
    EXPECT_THROW(Speech::Speak("lost"), NoScreenReadersAvailableException);
}

TEST_F(SpeechFixture, PreferredSystemVoiceMissingLeavesTheGameSilent) {
    Speech::Output().SetPreferSapi(true);
    factory->Available = {Type::NVDA};
    // With the system voice preferred but missing, Speak neither throws nor creates any back end.
    EXPECT_NO_THROW(Speech::Speak("unheard"));
    EXPECT_TRUE(factory->Lines().empty());
}

TEST_F(SpeechFixture, ThreadsTakeTurns) {
    factory->Available = {Type::NVDA};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([] {
            for (int index = 0; index < 200; ++index) Speech::Speak("progress", false);
        });
    }
    for (auto& thread : threads) thread.join();
    // One create line plus 4 × 200 speak lines, with the fake never seeing two calls overlap and
    // only one switch raised.
    EXPECT_EQ(factory->Lines().size(), 1u + 800u);
    EXPECT_FALSE(factory->Events->Overlapped);
    EXPECT_EQ(switches.size(), 1u);
}

TEST(RecordingSpeech, ScopeRecordsWhatWasSpokenAndRestoresTheRealOutput) {
    {
        // For its lifetime the scope puts a recording back end in place and reports it as
        // SpeechDispatcher; on leaving, Speech returns to Non with the platform priorities.
        RecordingSpeechScope speech;
        Speech::Speak("Start game");
        Speech::Speak("Options", false);
        EXPECT_EQ(speech.Spoken(), (std::vector<SpokenText>{{"Start game", true}, {"Options", false}}));
        EXPECT_EQ(speech.LastText(), "Options");
        Speech::Output().CurrentScreenReader()->Stop();
        EXPECT_EQ(speech.Recording().Stops(), 1);
        EXPECT_EQ(Speech::Output().CurrentType(), Type::SpeechDispatcher);
    }
    EXPECT_EQ(Speech::Output().CurrentType(), Type::Non);
    EXPECT_EQ(Speech::Output().Priorities(), AdaptiveSpeechOutput::PlatformPriorities());
}

}  // namespace
}  // namespace wembric::orvatel
