// The session screen from its countdown to its finish: the music fade and the world's ramp, the
// pause by key and by focus loss, the end of a session that ran out of time (coins, saving, the
// count, the result menu and the reward notice), the end of a lost one, and the character view
// kept between sessions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SessionTestSupport.h"
#include "entities/dialogs/PopupDialog.h"
#include "framework/keys/KeyBlock.h"
#include "framework/sound/SoundManagerSlot.h"

namespace vantorel::testing {
namespace {

class SessionScreenTest : public SessionTest {
protected:
    // Runs the session to its end by time with these points and no ball in hand.
    void RunOutOfTime(int32_t points) {
        // Each call starts a fresh running session and leaves it at the Ending phase, so callers
        // drive the rest of the ending themselves through RunUntil.
        BeginRunning();
        Process().BallsInHand = 0;
        Points().Points = points;
        // With one unit of time left, the session runs out on its next count instead of waiting
        // out the whole duration.
        Process().TimeLeft = 1;
        RunUntil([this] { return Screen->Phase == GameScreenClass::Ending; });
    }

    // Both parts are needed: the screen returns to Idle, and no menu or dialog is left on the
    // game's screen stack.
    bool SessionFinished() const { return Screen->Phase == GameScreenClass::Idle && TheGame->Screens.Empty(); }

    // What a finished session leaves behind, in every ending.
    void ExpectFinishedCleanly() {
        EXPECT_TRUE(SessionFinished());
        // The mode is cleared and the point counter is zeroed, so the next session starts from
        // nothing.
        EXPECT_EQ(GameMode::Current, nullptr);
        EXPECT_EQ(Points().Points, 0) << "the counter is reset";
        // The music is back at the options volume and playing, which undoes the fade and pause
        // from the countdown.
        EXPECT_EQ(Globals::Music()->Volume, Options().MusicVolume);
        EXPECT_FALSE(Globals::Music()->Paused);
        // Every slot of the interface, world and object managers must be empty; ASSERT stops at
        // the first sound left playing.
        for (const auto* manager : {Globals::InterfaceSounds().get(), Globals::WorldSounds().get(), Globals::ObjectSounds().get()}) {
            for (int32_t place = 0; place < manager->Capacity(); ++place) {
                ASSERT_EQ(manager->SlotAt(place), nullptr) << "every session sound stopped";
            }
        }
        // Both key blocks are checked, so no press or release queued during the session carries
        // into the next one.
        for (const char* name : {DataStorage::SessionKeysBlock, DataStorage::PracticeKeysBlock}) {
            for (const auto& [action, keyAction] : DataStorage::KeyMaps->GetBlock(name).KeyActions()) {
                EXPECT_EQ(keyAction->Pressed.Count() + keyAction->Released.Count(), 0u) << action;
            }
        }
    }
};

TEST_F(SessionScreenTest, TheCountdownCountsThreeSecondsWhileTheMusicFadesThenTheWorldRampsUp) {
    // A non-zero volume gives the countdown something to fade down to 0.
    Globals::Music()->SetVolume(20);
    Begin(GameMode::Normal);
    // Begin has already started the countdown, so this call must not push a second state.
    Screen->startGame();
    EXPECT_EQ(Screen->States.States.size(), 1u) << "a second start does nothing";
    RunUntil([this] { return Screen->Phase == GameScreenClass::Playing; });
    // The prefix matches both the count and the teleport sounds. That gives four entries: three
    // counts and then the teleport.
    auto counts = TakePlayed("Game/StartGame");
    ASSERT_EQ(counts.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(counts[i].File, "Game/StartGameCount.ogg");
        EXPECT_EQ(counts[i].Manager, "interface");
        // Count i plays at the start of second i+1, within three frames. For example, i=1 must
        // land at or after 2000 ms and before 2000 + 3 frames.
        EXPECT_GE(counts[i].At, 1000.0 * (i + 1));
        EXPECT_LT(counts[i].At, 1000.0 * (i + 1) + 3 * FrameMs);
    }
    EXPECT_EQ(counts[3].File, "Game/StartGameTeleport.ogg");
    EXPECT_GE(counts[3].At, 4000);
    // Once play begins, the music is silent and paused, the world sounds start at 0, and the
    // Process state is on top.
    EXPECT_EQ(Globals::Music()->Volume, 0);
    EXPECT_TRUE(Globals::Music()->Paused);
    EXPECT_EQ(Globals::WorldSounds()->Volume(), 0);
    EXPECT_EQ(Screen->States.Peek(), Screen->Process);

    // The world and object volumes rise 0.65 per frame. Ten frames give 6.5, and 76 frames give
    // 49.4.
    Frames(10);
    EXPECT_FLOAT_EQ(Globals::WorldSounds()->Volume(), 6.5f);
    EXPECT_FLOAT_EQ(Globals::ObjectSounds()->Volume(), 6.5f);
    Frames(66);
    EXPECT_FLOAT_EQ(Globals::WorldSounds()->Volume(), 49.4f);
    // One more frame reaches the game volume, and the ramp stops there.
    Frame();
    EXPECT_EQ(Globals::WorldSounds()->Volume(), Options().GameVolume) << "capped at the game volume";
}

TEST_F(SessionScreenTest, RunningOutOfTimeRewardsTheCoinsSavesCountsThemAndShowsTheResultMenu) {
    // 1000 points become 11 coins in the checks below.
    RunOutOfTime(1000);
    EXPECT_EQ(Files(TakePlayed("Game/GameEnded")), std::vector<std::string>{"Game/GameEnded.ogg"});
    // The GameEnded sound marks the time the session ended. The reward stage must begin more than
    // 1.5 s after it.
    double endedAt = Now;
    RunUntil([this] { return Screen->End->Phase == GameEndClass::WaitingForReward; });
    EXPECT_GT(Now - endedAt, 1500);
    EXPECT_EQ(Globals::WorldSounds()->Volume(), 0);
    EXPECT_EQ(Globals::ObjectSounds()->Volume(), 0);
    EXPECT_EQ(Files(TakePlayed("Game/Reward")), std::vector<std::string>{"Game/Reward.ogg"});
    // Nothing is on disk while waiting for the reward. The data file appears only once the count
    // starts, so the coins are saved before they are counted.
    EXPECT_FALSE(std::filesystem::exists(DataStorage::GameDataPath));
    RunUntil([this] { return Screen->End->Phase == GameEndClass::CountingCoins; });
    // The coins are already added to the data when the count begins, and the points also raise the
    // maximum-points statistic.
    EXPECT_EQ(Data().Coins, 11);
    EXPECT_EQ(Points().RewardCoins, 11);
    EXPECT_EQ(Data().Stats.MaximumPoints.Value, 1000);
    EXPECT_TRUE(std::filesystem::exists(DataStorage::GameDataPath)) << "saved before the count";
    RunUntil([this] { return Screen->Phase == GameScreenClass::ResultMenuShown; });
    auto ticks = TakePlayed("Game/RewardCoin");
    ASSERT_EQ(ticks.size(), 11u);
    // Eleven ticks, one per coin, each about 60 ms after the last, within a frame either way.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i].At - ticks[i - 1].At, 60, FrameMs);
    ASSERT_EQ(ResultMenus.size(), 1u);
    EXPECT_EQ(TheGame->Screens.Top(), ResultMenus[0]);
    // The screen stays in ResultMenuShown for as long as the menu is open.
    RunFor(500);
    EXPECT_EQ(Screen->Phase, GameScreenClass::ResultMenuShown) << "the screen waits under the menu";

    ResultMenus[0]->Close();
    EXPECT_EQ(Files(TakePlayed("Game/RewardFinish")), std::vector<std::string>{"Game/RewardFinish.ogg"})
        << "no reward can be claimed: the session finishes";
    ExpectFinishedCleanly();
    // Reloading from disk proves the saved data holds the 11 coins.
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 11);
}

TEST_F(SessionScreenTest, TheCoinCountSpeedsUpEvery20TicksAndReturnCutsItShort) {
    // 100000 points give 5060 coins, enough to see the step grow.
    RunOutOfTime(100000);
    RunUntil([this] { return Screen->End->Phase == GameEndClass::CountingCoins; });
    EXPECT_EQ(Points().RewardCoins, 5060);
    TakePlayed();
    // A slide plays after every 20 ticks. Its pitch rises by 15 from 55, and the step per tick
    // grows by one each time.
    RunUntil([this] { return Screen->End->CoinSlides == 3; });
    auto slides = TakePlayed("Game/RewardSlide");
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0].Pitch, 55);
    EXPECT_EQ(slides[1].Pitch, 70);
    EXPECT_EQ(slides[2].Pitch, 85);
    EXPECT_EQ(Screen->End->CoinStep, 4);
    // After three groups of 20 ticks at steps 1, 2 and 3, 120 coins are counted and 4940 are left.
    EXPECT_EQ(Screen->End->CoinsLeft, 5060 - 20 * (1 + 2 + 3));
    // Return skips the rest: one more tick plays, the count ends, and CountSkipped is set.
    Tap(WbKeys::RETURN);
    RunUntil([this] { return Screen->Phase != GameScreenClass::Ending; });
    EXPECT_EQ(TakePlayed("Game/RewardCoin").size(), 1u) << "the count ends after one more tick";
    EXPECT_TRUE(Screen->End->CountSkipped);
    // The coins were credited before the count, so skipping only shortens the display.
    EXPECT_EQ(Data().Coins, 5060) << "skipping the count keeps every coin";
}

TEST_F(SessionScreenTest, ALargeRewardIsCountedToItsEndTickByTick) {
    RunOutOfTime(100000);
    RunUntil([this] { return Screen->End->Phase == GameEndClass::CountingCoins; });
    TakePlayed();
    // The full count takes far longer than the default run limit, hence the 60 s bound.
    RunUntil([this] { return Screen->Phase != GameScreenClass::Ending; }, 60000);
    // 20 ticks at each step from 1 to 10, then at 13, 16, 19, 25, 35 and 45, and 17 at 55.
    std::size_t ticks = 0;
    std::vector<float> pitches;
    for (const auto& sound : TakePlayed()) {
        if (sound.File == "Game/RewardCoin.ogg") ++ticks;
        if (sound.File == "Game/RewardSlide.ogg") pitches.push_back(sound.Pitch);
    }
    // 20 × 55 + 20 × 153 = 4160 coins over 320 ticks leaves 900. Seventeen ticks at 55 then make
    // 337 ticks in all, with one slide after each of the 16 full groups.
    EXPECT_EQ(ticks, 337u);
    EXPECT_EQ(pitches, (std::vector<float>{55, 70, 85, 100, 115, 130, 145, 160, 175, 190, 205, 220, 235, 250, 265, 280}));
    EXPECT_EQ(Screen->End->CoinStep, 55);
    // The sixteenth tick at 55 leaves 20, and the seventeenth takes that to -35. The count ends
    // there, so the remainder can fall below zero.
    EXPECT_EQ(Screen->End->CoinsLeft, -35);
    EXPECT_EQ(Data().Coins, 5060);
}

TEST_F(SessionScreenTest, ALostSessionEndsWithoutCoinsSaveOrMenus) {
    // There are two ways to lose: abandoning through the pause menu, or falling to -1000 points.
    // High points in the first case show that a loss still gives no coins.
    for (bool abandoned : {false, true}) {
        SCOPED_TRACE(abandoned ? "abandoned" : "points below -999");
        BeginRunning();
        Process().BallsInHand = 0;
        Points().Points = 5000;
        if (abandoned) {
            // Escape opens a pause menu. Popping it and marking the process Lost stands for
            // leaving the session from that menu.
            Tap(WbKeys::ESCAPE);
            ASSERT_EQ(TheGame->Screens.Top(), PauseMenus.back());
            TheGame->Screens.Pop();
            Screen->Process->Ended = GameProcessClass::Lost;
        } else {
            Points().Points = -1000;
        }
        TakePlayed();
        Frame();
        EXPECT_EQ(Screen->Phase, GameScreenClass::Ending);
        // Of the sounds under "Game/Game", only GameOver plays, not GameEnded.
        EXPECT_EQ(Files(TakePlayed("Game/Game")), std::vector<std::string>{"Game/GameOver.ogg"});
        double endedAt = Now;
        RunUntil([this] { return Screen->Phase == GameScreenClass::Idle; });
        // A lost session returns to Idle more than 2.85 s after it ends, with no reward stage, no
        // coins and no save.
        EXPECT_GT(Now - endedAt, 2850);
        EXPECT_TRUE(TakePlayed("Game/Reward.ogg").empty());
        EXPECT_EQ(Data().Coins, 0);
        EXPECT_EQ(Points().RewardCoins, 0);
        EXPECT_FALSE(std::filesystem::exists(DataStorage::GameDataPath));
        // The result menu is never activated.
        EXPECT_EQ(ResultMenus.back()->Activations, 0) << "no result menu";
        ExpectFinishedCleanly();
    }
}

TEST_F(SessionScreenTest, TheRewardNoticeFollowsTheOptionsAndTheStatistics) {
    struct Case {
        bool ShowResultMenu;
        bool ShowRewardDialog;
        bool RewardAvailable;
        bool Notice;
    };
    // The notice appears only when its option is on and a reward is available. The result menu,
    // when shown, comes first and does not change this.
    const Case cases[] = {
        {false, true, true, true},
        {false, true, false, false},
        {false, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ShowResultMenu) + std::to_string(c.ShowRewardDialog) + std::to_string(c.RewardAvailable));
        Options().ShowResultMenu = c.ShowResultMenu;
        Options().ShowRewardAvailableDialog = c.ShowRewardDialog;
        // Five ceiling hits make a reward available in these cases; zero hits make none.
        Data().Stats.BallCeilHits.Value = c.RewardAvailable ? 5 : 0;
        RunOutOfTime(0);
        RunUntil([this] { return Screen->Phase != GameScreenClass::Ending; });
        if (c.ShowResultMenu) {
            ASSERT_EQ(Screen->Phase, GameScreenClass::ResultMenuShown);
            // Closing the result menu is what moves the ending on to the notice.
            ResultMenus.back()->Close();
        }
        if (!c.Notice) {
            EXPECT_TRUE(TakePlayed("Menu/RewardAvailable").empty());
            ExpectFinishedCleanly();
            continue;
        }
        ASSERT_EQ(Screen->Phase, GameScreenClass::RewardDialogShown);
        EXPECT_EQ(TakePlayed("Menu/RewardAvailable").size(), 1u);
        auto dialog = std::dynamic_pointer_cast<wembric::PopupDialog>(TheGame->Screens.Top());
        ASSERT_NE(dialog, nullptr);
        // Earlier texts are cleared, so only the dialog's own message is checked after 300 ms.
        TakeTexts();
        RunFor(300);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"a reward can be claimed"});
        EXPECT_EQ(Screen->Phase, GameScreenClass::RewardDialogShown);
        // Escape closes the notice, and the session finishes as in every other ending.
        Tap(WbKeys::ESCAPE);
        ExpectFinishedCleanly();
    }
}

TEST_F(SessionScreenTest, TheEscapeKeyPausesEverythingAndContinueResumesIt) {
    BeginRunning();
    Process().BallsInHand = 0;
    // Space builds force, so the force loop sound and the Force value are live when the pause
    // comes.
    Tap(WbKeys::SPACE);
    RunFor(200);
    TakePlayed();
    Tap(WbKeys::ESCAPE);
    ASSERT_EQ(PauseMenus.size(), 1u);
    EXPECT_EQ(TheGame->Screens.Top(), PauseMenus[0]);
    // The pause menu shows the seconds left in the session.
    EXPECT_EQ(PauseMenus[0]->SecondsLeft, Process().TimeLeft);
    EXPECT_EQ(Files(TakePlayed("Menu/")), std::vector<std::string>{"Menu/Pause.ogg"});
    EXPECT_TRUE(Points().Paused);
    EXPECT_TRUE(Process().ActionTimer.Paused);
    EXPECT_TRUE(Process().TickTimer.Paused);
    EXPECT_TRUE(Process().JumpTimer.Paused);
    ASSERT_NE(Process().ForceLoopSlot, nullptr);
    EXPECT_TRUE(Process().ForceLoopSlot->Paused());
    float force = Process().Force;
    int32_t timeLeft = Process().TimeLeft;
    // Three seconds under the menu change neither the time left nor the force.
    RunFor(3000);
    EXPECT_EQ(Process().TimeLeft, timeLeft);
    EXPECT_EQ(Process().Force, force) << "nothing of the session runs";

    // Popping the menu alone does not resume anything. continueGame restarts the timers, the
    // points and the loop sound, and plays Unpause.
    TheGame->Screens.Pop();
    Process().continueGame();
    EXPECT_EQ(Files(TakePlayed("Menu/")), std::vector<std::string>{"Menu/Unpause.ogg"});
    EXPECT_FALSE(Points().Paused);
    EXPECT_FALSE(Process().TickTimer.Paused);
    EXPECT_FALSE(Process().ForceLoopSlot->Paused());
    Frame();
    // A frame after resuming, the force grows again.
    EXPECT_GT(Process().Force, force);
}

TEST_F(SessionScreenTest, LosingTheWindowFocusPausesOnlyARunningSessionWhenTheOptionsAsk) {
    struct Case {
        const char* When;
        bool Option;
        int PauseMenus;
    };
    // Only a running session pauses on focus loss, and only with the option on. The countdown and
    // the ending ignore it, and a paused session gets no second menu.
    const Case cases[] = {
        {"countdown", true, 0},
        {"running", true, 1},
        {"running", false, 0},
        {"paused", true, 1},
        {"ending", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.When) + (c.Option ? " with the option" : " without the option"));
        PauseMenus.clear();
        Options().PauseWhenWindowLostFocus = c.Option;
        std::string when = c.When;
        if (when == "countdown") {
            Begin(GameMode::Normal);
            Frames(10);
        } else {
            BeginRunning();
            Process().BallsInHand = 0;
        }
        // When paused, the Escape menu opens before the count is taken. It is added back in the
        // check, so a focus loss while paused must add no second menu.
        if (when == "paused") Tap(WbKeys::ESCAPE);
        if (when == "ending") {
            // Points at -1000 put the session into its ending on the next frame.
            Points().Points = -1000;
            Frame();
        }
        std::size_t before = PauseMenus.size();
        Windows->PushFocusLost();
        Frame();
        EXPECT_EQ(PauseMenus.size() - before + (when == "paused" ? 1 : 0), static_cast<std::size_t>(c.PauseMenus));
        // The points are paused exactly when a pause menu was opened.
        EXPECT_EQ(Points().Paused, c.PauseMenus > 0);
        while (!TheGame->Screens.Empty()) TheGame->Screens.Pop();
        Screen->finish();
    }
}

TEST_F(SessionScreenTest, TheCharacterViewIsKeptBetweenSessionsOnlyWhenTheOptionsAsk) {
    Options().SaveCharacterView = true;
    BeginRunning();
    Process().BallsInHand = 0;
    // V turns on the character view during the session.
    Tap(WbKeys::V);
    Process().TimeLeft = 1;
    RunUntil([this] { return Screen->Phase == GameScreenClass::Ending; });
    // At the end the view is stored in the options, which are written to disk.
    EXPECT_TRUE(Options().CharacterViewEnabled);
    EXPECT_TRUE(std::filesystem::exists(DataStorage::OptionsPath));
    RunUntil([this] { return Screen->Phase == GameScreenClass::ResultMenuShown; });
    ResultMenus.back()->Close();

    TakePlayed();
    BeginRunning();
    // The next session starts with the stored view, and without the CharacterView sound.
    EXPECT_TRUE(Process().CharacterView) << "the kept view comes back";
    EXPECT_TRUE(TakePlayed("Game/CharacterView").empty()) << "silently";
    Screen->finish();

    // With the option off and the options removed from disk, a session starts without the view.
    Options().SaveCharacterView = false;
    std::filesystem::remove(DataStorage::OptionsPath);
    BeginRunning();
    EXPECT_FALSE(Process().CharacterView);
    Process().BallsInHand = 0;
    Process().TimeLeft = 1;
    RunUntil([this] { return Screen->Phase == GameScreenClass::Ending; });
    // Its end clears the stored view and writes the options again.
    EXPECT_FALSE(Options().CharacterViewEnabled) << "the stored view is cleared";
    EXPECT_TRUE(std::filesystem::exists(DataStorage::OptionsPath));
}

TEST_F(SessionScreenTest, ARecordableSessionIsRecordedPausedWithItAndClosedOrDroppedAtItsEnd) {
    namespace fs = std::filesystem;
    struct Case {
        const GameMode* Mode;
        bool Lost;
        bool Cancellation;
        bool File;
    };
    // A recording exists only in Normal mode. A time-out keeps its file. A loss keeps it only when
    // RecordingCancellation is off.
    const Case cases[] = {
        {&GameMode::Normal, false, true, true},
        {&GameMode::Practice, true, false, false},
        {&GameMode::Normal, true, true, false},
        {&GameMode::Normal, true, false, true},
    };
    Options().RecordGame = true;
    // Counts the .wrc files in the recordings folder, treating a missing folder as zero.
    auto recordings = [] {
        std::size_t count = 0;
        if (fs::exists(DataStorage::RecordingsFolder)) {
            for (const auto& entry : fs::directory_iterator(DataStorage::RecordingsFolder)) count += entry.path().extension() == ".wrc";
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Mode == &GameMode::Practice ? "practice" : "normal") + (c.Lost ? " lost" : " time out") +
                     (c.Cancellation ? " cancelling" : ""));
        // The folder is removed for each case, so the count shows only this case's recording.
        fs::remove_all(DataStorage::RecordingsFolder);
        Options().RecordingCancellation = c.Cancellation;
        BeginRunning(*c.Mode);
        Process().BallsInHand = 0;
        const auto& recorder = wembric::SoundManagerRecorderRegistry::CurrentRecorder();
        // Practice sessions get no recorder at all.
        ASSERT_EQ(recorder != nullptr, c.Mode == &GameMode::Normal);
        if (recorder) {
            // The recorder takes the interface, world and object managers, in that order.
            EXPECT_EQ(recorder->Managers(), (std::vector<std::shared_ptr<wembric::SoundManager>>{
                                                Globals::InterfaceSounds(), Globals::WorldSounds(), Globals::ObjectSounds()}));
            // Pausing pauses the recording, and continueGame resumes it.
            Tap(WbKeys::ESCAPE);
            EXPECT_TRUE(recorder->IsPaused());
            TheGame->Screens.Pop();
            Process().continueGame();
            EXPECT_FALSE(recorder->IsPaused());
        }
        if (c.Lost) {
            Process().Ended = GameProcessClass::Lost;
        } else {
            Process().TimeLeft = 1;
        }
        // The run stops at the first phase after Ending: Idle when lost, or the result menu after
        // a time-out.
        RunUntil([this] { return Screen->Phase != GameScreenClass::Ending && Screen->Phase != GameScreenClass::Playing; });
        if (Screen->Phase == GameScreenClass::ResultMenuShown) ResultMenus.back()->Close();
        EXPECT_TRUE(SessionFinished());
        // The save compresses on a worker thread: wait for it in real time.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Frames keep the game running while waiting, until every recorder has left the registry.
        while (!wembric::SoundManagerRecorderRegistry::Recorders().empty()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the recording was not saved";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        }
        EXPECT_EQ(recordings(), c.File ? 1u : 0u);
    }
}

}  // namespace
}  // namespace vantorel::testing
