// The recording player: replay onto its own managers on a playback thread, pause and resume, seeks
// by marks, volume, the fade-out after the end, stop, damaged lines, and a main thread that only
// places requests. The playback thread runs on the test's clock; the test pauses playback before
// it reads the player's managers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "RecordingTestSupport.h"
#include "entities/recording/RecordingPlayer.h"
#include "entities/recording/SoundManagerRecorder.h"
#include "framework/core/Timers.h"
#include "framework/platform/Process.h"
#include "framework/sound/SoundManagerSlot.h"

namespace wembric::testing {
namespace {

const std::string DefaultInfo = "Info:0|100:50:3:0:5:0:3:100:0:0";

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string Mark(int64_t time, const std::vector<std::string>& infos = {DefaultInfo},
                 const std::vector<std::string>& slots = {}) {
    return "Mark:" + std::to_string(time) + "\r\n" + Join(infos) + Join(slots) + "EndMark\r\n";
}

// A recording of these event lines and marks, over Loop.wav (0), Hit.wav (1) and Broken.wav (2).
std::string Recording(const std::vector<std::string>& events, const std::string& marks = Mark(0)) {
    return Join(events) + marks + "Dict\r\n0:Loop.wav\r\n1:Hit.wav\r\n2:Broken.wav\r\nEndDict";
}

class RecordingPlayerTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        std::ofstream(PathOf("Broken.wav"), std::ios::binary) << "not a sound at all";
        Player = std::make_unique<RecordingPlayer>(PlayerTiming());
    }

    void TearDown() override {
        if (Player->IsPlaying()) StopAndWait(*Player);
        Player.reset();
        RecordingTest::TearDown();
    }

    // Writes and loads the recording, then starts it.
    void StartWith(const std::string& text) {
        WriteRecording(PathOf("play.wrc"), text);
        ASSERT_TRUE(Player->Load(PathOf("play.wrc")));
        Player->Start();
        ASSERT_TRUE(Player->IsPlaying());
    }

    SoundManager& Manager(std::size_t number) const { return *Player->Managers().at(number); }

    std::unique_ptr<RecordingPlayer> Player;
};

// The replayed manager holds the same settings and slots, found by their recorded Ids.
void ExpectSameState(const SoundManager& original, const SoundManager& replayed) {
    EXPECT_EQ(replayed.MaxDistance(), original.MaxDistance());
    EXPECT_EQ(replayed.PanStep(), original.PanStep());
    EXPECT_EQ(replayed.SoundPanMode(), original.SoundPanMode());
    EXPECT_EQ(replayed.VolumeStep(), original.VolumeStep());
    EXPECT_EQ(replayed.BehindPitchDecrease(), original.BehindPitchDecrease());
    EXPECT_EQ(replayed.SlotCleanFreaquency(), original.SlotCleanFreaquency());
    EXPECT_EQ(replayed.Volume(), original.Volume());
    EXPECT_EQ(replayed.ListenerX(), original.ListenerX());
    EXPECT_EQ(replayed.ListenerY(), original.ListenerY());
    int originalSlots = 0;
    int replayedSlots = 0;
    for (int32_t place = 0; place < replayed.Capacity(); ++place) replayedSlots += replayed.SlotAt(place) != nullptr;
    for (int32_t place = 0; place < original.Capacity(); ++place) {
        auto slot = original.SlotAt(place);
        if (!slot) continue;
        ++originalSlots;
        auto copy = replayed.FindSlot(slot->Id());
        ASSERT_NE(copy, nullptr) << slot->File();
        EXPECT_EQ(copy->File(), slot->File());
        EXPECT_EQ(copy->IsNonPositional(), slot->IsNonPositional());
        EXPECT_EQ(copy->IgnoreBehindPitchDecrease(), slot->IgnoreBehindPitchDecrease());
        EXPECT_EQ(copy->Sound().IsLooping(), slot->Sound().IsLooping());
        EXPECT_EQ(copy->X(), slot->X());
        EXPECT_EQ(copy->Y(), slot->Y());
        EXPECT_EQ(copy->LeftRange(), slot->LeftRange());
        EXPECT_EQ(copy->RightRange(), slot->RightRange());
        EXPECT_EQ(copy->BackwardRange(), slot->BackwardRange());
        EXPECT_EQ(copy->ForwardRange(), slot->ForwardRange());
        EXPECT_EQ(copy->Pan(), slot->Pan());
        EXPECT_EQ(copy->Pitch(), slot->Pitch());
        EXPECT_EQ(copy->Volume(), slot->Volume());
        // What the listener hears: the positional values the sound was given.
        EXPECT_EQ(copy->Sound().Pan, slot->Sound().Pan);
        EXPECT_EQ(copy->Sound().Volume, slot->Sound().Volume);
        EXPECT_EQ(copy->Sound().Pitch, slot->Sound().Pitch);
    }
    EXPECT_EQ(replayedSlots, originalSlots);
}

bool HasSlots(const SoundManager& manager) {
    for (int32_t place = 0; place < manager.Capacity(); ++place) {
        if (manager.SlotAt(place)) return true;
    }
    return false;
}

// [SECTION] Replay

// The process ends only after every playback thread has stopped, so that none runs while statics
// are destroyed. The player here is never dropped and its recording never ends on its own.
RecordingPlayer* PlayerAtExit = nullptr;

struct PlaybackCheckAtExit {
    ~PlaybackCheckAtExit() { std::_Exit(PlayerAtExit && PlayerAtExit->IsPlaying() ? 3 : 0); }
};

TEST_F(RecordingPlayerTest, TheProcessExitStopsEveryPlaybackFirst) {
    EXPECT_EXIT(
        {
            platform::SetExitFunction(nullptr);
            StartWith(Recording({"0:10|c:0|d:1|e:0|f", "0:600000|A"}));
            PlayerAtExit = Player.release();
            static PlaybackCheckAtExit check;
            platform::ExitProcess(0);
        },
        ::testing::ExitedWithCode(0), "");
}


TEST_F(RecordingPlayerTest, ReplaysWhatTheRecorderHeardOnItsOwnManagers) {
    auto a = std::make_shared<SoundManager>(10, Sound::PanMode::Normal);
    auto b = std::make_shared<SoundManager>(5, Sound::PanMode::Normal);
    SoundManagerRecorder recorder(false, Clock.Source());
    recorder.AddSoundManager(a);
    recorder.AddSoundManager(b);
    Clock.SetMilliseconds(0);
    recorder.Start(PathOf("heard.wrc"), false);
    auto at = [&](int64_t ms) { Clock.SetMilliseconds(ms); };
    at(1), a->SetMaxDistance(12.5f);
    at(2), a->SetPanStep(0.5f);
    at(3), a->SetSoundPanMode(Sound::PanMode::CustomFormula);
    at(4), a->SetVolumeStep(2.25f);
    at(5), a->SetBehindPitchDecrease(20);
    at(6), a->SetSlotCleanFreaquency(2);
    at(7), b->SetVolume(80);
    at(8), a->UpdateListenerPosition(1.5f, -2, false);
    at(10);
    auto loop = a->Play("Loop.wav", true, 10, 90, 80, 0);
    at(11);
    auto hit = a->Play2D("Hit.wav", 3, -2, false, 0, 100, 100, 0, true);
    at(12);
    auto other = b->Play("Hit.wav", false, 0, 100, 100, 250);
    at(13), hit->UpdateCoordinates(4, -1, false);
    at(14), hit->SetLeftRange(0.5f);
    at(15), hit->SetRightRange(1);
    at(16), hit->SetBackwardRange(2);
    at(17), hit->SetForwardRange(3);
    at(18), loop->SetPan(-20);
    at(19), loop->SetPitch(110);
    at(20), loop->SetVolume(70);
    at(21), loop->SetPaused(true);
    at(22), loop->SetPaused(false);
    at(23), a->PauseAllSlots();
    at(24), a->ResumeAllSlots();
    at(25), other->Destroy(true);
    auto kept = b->Play("Loop.wav", true, 5, 100, 100, 0);
    at(27), recorder.Stop(500);
    ASSERT_TRUE(WaitFor([&] { return !recorder.IsSaving(); }));
    recorder.Update();
    ASSERT_EQ(recorder.State(), SoundManagerRecorderState::Idle);

    ASSERT_TRUE(Player->Load(PathOf("heard.wrc")));
    EXPECT_EQ(Player->EndTime(), 527);
    Player->Start();
    PlayTo(*Player, 26);
    PauseAndWait(*Player);
    ASSERT_EQ(Player->Managers().size(), 2u);
    ExpectSameState(*a, Manager(0));
    ExpectSameState(*b, Manager(1));
    EXPECT_EQ(Manager(0).Capacity(), 10);
    EXPECT_EQ(Manager(1).Capacity(), 5);
    EXPECT_EQ(Player->BaseVolumes(), (std::vector<float>{100, 80}));
    // Paused playback holds its sounds paused.
    EXPECT_TRUE(Manager(0).FindSlot(loop->Id())->Paused());

    ResumeAndWait(*Player);
    EXPECT_FALSE(Manager(1).FindSlot(kept->Id())->Paused());
    PlayTo(*Player, 527);
    ASSERT_TRUE(WaitFor([&] { return !Player->IsPlaying(); }));
    // Faded out, finished and back at the start.
    EXPECT_EQ(Player->Position(), 0);
    EXPECT_FALSE(Player->IsEnded());
    EXPECT_LE(Manager(0).Volume(), 0.0f);
    EXPECT_LE(Manager(1).Volume(), 0.0f);
    EXPECT_FALSE(HasSlots(Manager(0)));
    EXPECT_FALSE(HasSlots(Manager(1)));
}

TEST_F(RecordingPlayerTest, EventsOfTheFirstMillisecondBelongToTheFirstMark) {
    StartWith(Recording({"0:0|c:0|d:1|e:0|f", "0:5|c:0|d:2|e:0|f", "0:9|k:0|d:3|e:1|a:12.7|b:-3.9", "0:50|A"}));
    PlayTo(*Player, 9);
    PauseAndWait(*Player);
    EXPECT_EQ(Manager(0).FindSlot(1), nullptr);
    EXPECT_NE(Manager(0).FindSlot(2), nullptr);
    auto positional = Manager(0).FindSlot(3);
    ASSERT_NE(positional, nullptr);
    EXPECT_EQ(positional->X(), 12.0f);
    EXPECT_EQ(positional->Y(), -3.0f);
}

TEST_F(RecordingPlayerTest, PausedTimeDoesNotMoveThePlayback) {
    StartWith(Recording({"0:300|c:0|d:1|e:0|f", "0:1000|c:0|d:2|e:1|f", "0:2000|A"}));
    PlayTo(*Player, 500);
    PauseAndWait(*Player);
    EXPECT_TRUE(Player->IsPaused());
    Clock.AdvanceMilliseconds(3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Player->Position() / 10000, 500);
    EXPECT_TRUE(Manager(0).FindSlot(1)->Paused());
    ResumeAndWait(*Player);
    // Resumed sounds play again; no event is due, so the playback thread leaves them alone.
    EXPECT_FALSE(Manager(0).FindSlot(1)->Paused());
    PlayTo(*Player, 700);
    PauseAndWait(*Player);
    EXPECT_EQ(Manager(0).FindSlot(2), nullptr);
    ResumeAndWait(*Player);
    PlayTo(*Player, 1000);
    PauseAndWait(*Player);
    EXPECT_NE(Manager(0).FindSlot(2), nullptr);
}

// [SECTION] Seeks

class RecordingSeekTest : public RecordingPlayerTest {
protected:
    void SetUp() override {
        RecordingPlayerTest::SetUp();
        StartWith(Recording({"0:1000|c:0|d:100|e:0|f", "0:6000|u:0|d:101|2:-50", "0:11000|z:0|d:102",
                             "0:16000|m:0", "0:20000|A"},
                            Mark(0) + Mark(5000, {DefaultInfo}, {"c:0|d:101|e:0|f|j:100"}) +
                                Mark(10000, {DefaultInfo}, {"c:0|d:102|e:1|j:200"}) +
                                Mark(15000, {DefaultInfo}, {"k:0|d:103|e:0|f|a:3|b:4"})));
    }

    void SeekAndWait(bool forward, int32_t marks, int32_t expectedMark) {
        forward ? Player->SeekForward(marks) : Player->SeekBackward(marks);
        ASSERT_TRUE(WaitFor([&] { return Player->MarkIndex() == expectedMark; }));
        ASSERT_TRUE(WaitFor([&] { return Player->Position() == Player->Marks()[expectedMark].Time * 10000; }));
    }
};

TEST_F(RecordingSeekTest, SeeksApplyWholeMarks) {
    SeekAndWait(true, 2, 2);
    PauseAndWait(*Player);
    EXPECT_NE(Manager(0).FindSlot(102), nullptr);
    EXPECT_EQ(Manager(0).FindSlot(100), nullptr);
    ResumeAndWait(*Player);

    SeekAndWait(false, 1, 1);
    PauseAndWait(*Player);
    auto resumed = Manager(0).FindSlot(101);
    ASSERT_NE(resumed, nullptr);
    // The sound resumes where it was when the mark was taken.
    EXPECT_EQ(resumed->PlaybackPosition(), 100);
    EXPECT_EQ(Manager(0).FindSlot(102), nullptr);
    ResumeAndWait(*Player);
    // Replay goes on from the mark's first later event.
    PlayTo(*Player, 6000);
    PauseAndWait(*Player);
    EXPECT_EQ(Manager(0).FindSlot(101)->Pan(), -50.0f);
    ResumeAndWait(*Player);

    SeekAndWait(false, 5, 0);
    PauseAndWait(*Player);
    EXPECT_FALSE(HasSlots(Manager(0)));
    ResumeAndWait(*Player);
}

TEST_F(RecordingSeekTest, PlayingPastAMarkMakesItCurrent) {
    PlayTo(*Player, 5000);
    ASSERT_TRUE(WaitFor([&] { return Player->MarkIndex() == 1; }));
    // Seeking back by one from mark 1 applies mark 0; by one from mark 0 applies mark 0 again.
    SeekAndWait(false, 1, 0);
    SeekAndWait(false, 1, 0);
}

TEST_F(RecordingSeekTest, SeekingPastTheLastMarkStopsAtOnce) {
    SeekAndWait(true, 3, 3);
    Player->SeekForward(1);
    ASSERT_TRUE(WaitFor([&] { return !Player->IsPlaying(); }));
    EXPECT_EQ(Player->Position(), 0);
    EXPECT_EQ(Player->MarkIndex(), 0);
    EXPECT_FALSE(HasSlots(Manager(0)));
    // No fade-out ran.
    EXPECT_EQ(Manager(0).Volume(), 100.0f);
    // A stopped player starts again from the first mark.
    Player->Start();
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_EQ(Player->Position(), 0);
    PlayTo(*Player, 1000);
    PauseAndWait(*Player);
    EXPECT_NE(Manager(0).FindSlot(100), nullptr);
}

TEST_F(RecordingSeekTest, SeeksWhilePausedOrOfNoMarksAreNotServed) {
    PauseAndWait(*Player);
    Player->SeekForward(1);
    ResumeAndWait(*Player);
    Player->SeekForward(0);
    Player->SeekBackward(-3);
    PlayTo(*Player, 1);
    PlayTo(*Player, 2);
    EXPECT_EQ(Player->MarkIndex(), 0);
    EXPECT_EQ(Player->Position() / 10000, 2);
}

// [SECTION] Volume, end and stop

TEST_F(RecordingPlayerTest, VolumeScalesEveryManagerFromZeroToTwo) {
    RecordingPlayer unloaded(PlayerTiming());
    unloaded.SetVolume(0.5f);
    EXPECT_EQ(unloaded.Volume(), 1.0f);

    WriteRecording(PathOf("volume.wrc"),
                   Recording({"0:100|8:0|2:40", "0:5000|A"},
                             Mark(0, {DefaultInfo, "Info:1|100:50:3:0:5:0:3:80:0:0"})));
    ASSERT_TRUE(Player->Load(PathOf("volume.wrc")));
    for (float ignored : {2.5f, -0.1f, NAN}) Player->SetVolume(ignored);
    EXPECT_EQ(Player->Volume(), 1.0f);
    Player->SetVolume(0.5f);
    EXPECT_EQ(Player->Volume(), 0.5f);
    Player->Start();
    EXPECT_EQ(Manager(1).Volume(), 40.0f);

    Player->SetVolume(2.0f);
    ASSERT_TRUE(WaitFor([&] { return Player->Volume() == 2.0f; }));
    PlayTo(*Player, 100);
    PauseAndWait(*Player);
    EXPECT_EQ(Manager(0).Volume(), 80.0f);
    EXPECT_EQ(Manager(1).Volume(), 160.0f);
    EXPECT_EQ(Player->BaseVolumes(), (std::vector<float>{40, 80}));

    // A change while paused takes effect at once, and playback stays paused.
    Player->SetVolume(0.0f);
    ASSERT_TRUE(WaitFor([&] { return Player->Volume() == 0.0f; }));
    EXPECT_EQ(Manager(0).Volume(), 0.0f);
    EXPECT_EQ(Manager(1).Volume(), 0.0f);
    EXPECT_TRUE(Player->IsPaused());
}

TEST_F(RecordingPlayerTest, TheFadeOutLowersOneManagerAfterAnother) {
    StartWith(Recording({"0:10|c:0|d:1|e:0|f", "0:10|c:1|d:2|e:0|f", "0:100|A"},
                        Mark(0, {DefaultInfo, "Info:1|100:50:3:0:5:0:3:50:0:0"})));
    PlayTo(*Player, 100);
    ASSERT_TRUE(WaitFor([&] { return Player->IsEnded() || !Player->IsPlaying(); }));
    int pauses = 0;
    while (Player->IsPlaying()) {
        // Pause is still served during the fade-out; seeks are not asked for.
        Player->Pause();
        ASSERT_TRUE(WaitFor([&] { return Player->IsPaused() || !Player->IsPlaying(); }));
        if (!Player->IsPlaying()) break;
        ++pauses;
        EXPECT_TRUE(Player->IsEnded());
        if (Manager(0).Volume() > 0) {
            EXPECT_EQ(Manager(1).Volume(), 50.0f);
        }
        Player->SeekForward(99);
        Player->Resume();
        ASSERT_TRUE(WaitFor([&] { return !Player->IsPaused() || !Player->IsPlaying(); }));
    }
    EXPECT_GT(pauses, 0);
    EXPECT_LE(Manager(0).Volume(), 0.0f);
    EXPECT_LE(Manager(1).Volume(), 0.0f);
    EXPECT_FALSE(HasSlots(Manager(0)));
}

TEST_F(RecordingPlayerTest, StopFinishesWithinACycle) {
    StartWith(Recording({"0:10|c:0|d:1|e:0|f", "0:900|A"}));
    PlayTo(*Player, 20);
    StopAndWait(*Player);
    EXPECT_EQ(Player->Position(), 0);
    EXPECT_FALSE(Player->IsPaused());
    EXPECT_FALSE(HasSlots(Manager(0)));
    // Requests to a stopped player do nothing.
    Player->Pause();
    Player->SeekForward(1);
    EXPECT_FALSE(Player->IsPaused());
    Player->Start();
    PauseAndWait(*Player);
    StopAndWait(*Player);
    EXPECT_FALSE(Player->IsPaused());
}

// [SECTION] Damaged content and failures

TEST_F(RecordingPlayerTest, BadLinesAndRefusedSoundsAreSkipped) {
    StartWith(Recording(
        {
            "0:100|c:0|d:1|e:5",                // a file the dictionary does not hold
            "0:100|c:0|d:2|e:0|d:3",            // an argument twice
            "0:100|k:0|d:4|e:0|a:1000|b:0",     // beyond the maximum distance
            "0:110|u:0|d:4|2:5",                // so no slot 4 to change
            "0:120|c:0|d:5|e:2",                // a sound that does not load
            "0:130|c:0|d:6|e:0|f",              // place 1
            "0:140|c:0|d:7|e:0|f",              // no free place
            "0:150|w:0|d:6|2:33",               // playback went on
            "0:150|9:5|a:1|b:1",                // a manager beyond the list: the next one
            "0:150|9:-1|a:2|b:2",               // no manager -1
            "0:150|Q:0|d:6",                    // an unknown event
            "garbage",                          // not an event line
            "0:1000|A",
        },
        Mark(0, {"Info:0|2:50:3:0:5:0:100:100:0:0"})));
    PlayTo(*Player, 150);
    PauseAndWait(*Player);
    for (int32_t id : {1, 2, 3, 4, 7}) EXPECT_EQ(Manager(0).FindSlot(id), nullptr) << id;
    ASSERT_NE(Manager(0).FindSlot(6), nullptr);
    EXPECT_EQ(Manager(0).FindSlot(6)->Volume(), 33.0f);
    ASSERT_EQ(Player->Managers().size(), 2u);
    EXPECT_EQ(Manager(1).Capacity(), 100);
    EXPECT_EQ(Manager(1).ListenerX(), 1.0f);
    EXPECT_TRUE(Player->IsPlaying());
}

// The game itself plays pitches far below normal (the bat's force loop starts near 0.39): the
// bound against a pitch of 0 leaves them as they were recorded.
TEST_F(RecordingPlayerTest, TheLowPitchesTheGamePlaysAreReplayedAsRecorded) {
    StartWith(Recording({"0:10|c:0|d:1|e:0|f|h:0.39", "0:10|c:0|d:2|e:0|f|h:0.01", "0:30|A"}));
    PlayTo(*Player, 10);
    PauseAndWait(*Player);
    ASSERT_NE(Manager(0).FindSlot(1), nullptr);
    ASSERT_NE(Manager(0).FindSlot(2), nullptr);
    EXPECT_FLOAT_EQ(Manager(0).FindSlot(1)->Pitch(), 0.39f);
    EXPECT_FLOAT_EQ(Manager(0).FindSlot(2)->Pitch(), 0.01f);
}

// Volumes beyond what the engine can turn into a gain never fade out (subtracting 1.5 leaves
// 3e38 as it is), and a pitch of 0 holds its channel forever: the player bounds both.
TEST_F(RecordingPlayerTest, RecordedVolumesAndPitchesAreBoundedToWhatTheEnginePlays) {
    StartWith(Recording({"0:10|c:0|d:1|e:0|f|h:0|i:3e38",
                         "0:10|k:0|d:2|e:1|a:1|b:1|h:1e9|i:-4",
                         "0:10|c:1|d:3|e:0|f",
                         "0:20|v:0|d:1|2:-5",
                         "0:20|w:0|d:1|2:1e30",
                         "0:20|v:0|d:2|2:64000",
                         "0:20|8:1|2:-9",
                         "0:30|A"},
                        Mark(0, {"Info:0|100:50:3:0:5:0:3:3e38:0:0"})));
    const float most = RecordingPlayer::MaxVolume;
    EXPECT_EQ(Manager(0).Volume(), most);
    PlayTo(*Player, 10);
    PauseAndWait(*Player);
    ASSERT_NE(Manager(0).FindSlot(1), nullptr);
    ASSERT_NE(Manager(0).FindSlot(2), nullptr);
    EXPECT_EQ(Manager(0).FindSlot(1)->Pitch(), RecordingPlayer::MinPitch);
    EXPECT_EQ(Manager(0).FindSlot(1)->Volume(), most);
    EXPECT_EQ(Manager(0).FindSlot(2)->Pitch(), RecordingPlayer::MaxPitch);
    EXPECT_EQ(Manager(0).FindSlot(2)->Volume(), 0.0f);
    ResumeAndWait(*Player);
    PlayTo(*Player, 20);
    PauseAndWait(*Player);
    EXPECT_EQ(Manager(0).FindSlot(1)->Pitch(), RecordingPlayer::MinPitch);
    EXPECT_EQ(Manager(0).FindSlot(1)->Volume(), most);
    EXPECT_EQ(Manager(0).FindSlot(2)->Pitch(), RecordingPlayer::MaxPitch);
    EXPECT_EQ(Manager(1).Volume(), 0.0f);
    EXPECT_EQ(Player->BaseVolumes(), (std::vector<float>{most, 0.0f}));

    // Twice the player volume stays within the bound too, and the fade-out makes headway.
    Player->SetVolume(2.0f);
    ASSERT_TRUE(WaitFor([&] { return Player->Volume() == 2.0f; }));
    EXPECT_EQ(Manager(0).Volume(), most);
    ResumeAndWait(*Player);
    PlayTo(*Player, 30);
    ASSERT_TRUE(WaitFor([&] { return Player->IsEnded(); }));
    PauseAndWait(*Player);
    EXPECT_LT(Manager(0).Volume(), most);
}

TEST_F(RecordingPlayerTest, EventLinesThatRunOutEndThePlayback) {
    // The line ending in "|A" is the end for Load, but replay reads it as a play with a flag.
    StartWith(Recording({"0:100|c:0|d:9|e:0|A"}));
    EXPECT_EQ(Player->EndTime(), 100);
    PlayTo(*Player, 100);
    ASSERT_TRUE(WaitFor([&] { return !Player->IsPlaying(); }));
    EXPECT_LE(Manager(0).Volume(), 0.0f);
}

TEST_F(RecordingPlayerTest, AnAutosavedRecordingPlaysToItsProvisionalEnd) {
    auto manager = std::make_shared<SoundManager>(10, Sound::PanMode::Normal);
    SoundManagerRecorder recorder(true, Clock.Source());
    recorder.AddSoundManager(manager);
    Clock.SetMilliseconds(0);
    recorder.Start(PathOf("autosaved.wrc"), false);
    Clock.SetMilliseconds(100);
    manager->Play("Loop.wav", true, 0, 100, 100, 0);
    // Frames of 1.1 s: marks every fifth frame, the autosave in the 28th.
    for (int frame = 1; frame <= 28; ++frame) {
        if (frame == 28) Clock.SetMilliseconds(1000);
        DeltaBasedTimerContract::UpdateAll(1100);
        recorder.Update();
    }
    ASSERT_TRUE(WaitFor([&] { return !recorder.IsSaving(); }));

    ASSERT_TRUE(Player->Load(PathOf("autosaved.wrc")));
    EXPECT_EQ(Player->EndTime(), 1000);
    EXPECT_EQ(Player->Marks().size(), 6u);
    Player->Start();
    PlayTo(*Player, 1000);
    ASSERT_TRUE(WaitFor([&] { return !Player->IsPlaying(); }));
    EXPECT_EQ(recorder.State(), SoundManagerRecorderState::Recording);
}

// [SECTION] Threads

// A request the playback never served, because the recording ended first (Space pressed as the
// fade-out finished), is not left for the next start.
TEST_F(RecordingPlayerTest, StartForgetsPauseAndResumeRequestsOfTheLastPlayback) {
    // Each sleep of a playback cycle waits until the test lets that cycle go on.
    auto entered = std::make_shared<std::atomic<int>>(0);
    auto allowed = std::make_shared<std::atomic<int>>(0);
    RecordingPlayer::Timing timing = PlayerTiming();
    timing.Sleep = [entered, allowed](int32_t) {
        int turn = ++*entered;
        while (allowed->load() < turn) std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    auto step = [&] {
        int turn = ++*allowed;
        return WaitFor([&] { return entered->load() > turn; });
    };
    Player = std::make_unique<RecordingPlayer>(timing);
    WriteRecording(PathOf("ends.wrc"), Recording({"0:10|c:0|d:1|e:0|f", "0:10|A"}, Mark(0, {"Info:0|100:50:3:0:5:0:3:1:0:0"})));
    ASSERT_TRUE(Player->Load(PathOf("ends.wrc")));

    Player->Start();
    ASSERT_TRUE(WaitFor([&] { return entered->load() == 1; }));
    Clock.AdvanceMilliseconds(10);
    ASSERT_TRUE(step());  // the end line
    ASSERT_TRUE(Player->IsEnded());
    ASSERT_TRUE(step());  // the one fade-out step: the volume of 1 goes below 0
    Player->Pause();
    ++*allowed;           // all managers are silent: the playback finishes with the pause unserved
    ASSERT_TRUE(WaitFor([&] { return !Player->IsPlaying(); }));

    Player->Start();
    ASSERT_TRUE(Player->IsPlaying());
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    EXPECT_FALSE(Player->IsPaused());
    allowed->store(std::numeric_limits<int>::max());
}

TEST_F(RecordingPlayerTest, TheMainThreadNeverWaitsForPlayback) {
    // A playback thread held inside its sleep until the test lets it go.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto asleep = std::make_shared<std::atomic<bool>>(false);
    RecordingPlayer::Timing timing = PlayerTiming();
    timing.Sleep = [gate, asleep](int32_t) {
        asleep->store(true);
        while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto held = std::make_unique<RecordingPlayer>(timing);
    WriteRecording(PathOf("held.wrc"), Recording({"0:10|c:0|d:1|e:0|f", "0:900|A"}));
    ASSERT_TRUE(held->Load(PathOf("held.wrc")));
    held->Start();
    // Requests must not wait on the thread, which is now inside its sleep and stays there.
    ASSERT_TRUE(WaitFor([&] { return asleep->load(); }));
    std::weak_ptr<SoundManager> manager = held->Managers().at(0);
    for (int call = 0; call < 100; ++call) {
        held->Pause();
        held->Resume();
        held->SeekForward(1);
        held->SeekBackward(1);
        held->SetVolume(0.25f);
        EXPECT_TRUE(held->IsPlaying());
        EXPECT_EQ(held->Position(), 0);
    }
    held->Stop();
    EXPECT_TRUE(held->IsPlaying());
    // Dropped while its thread is held: the thread finishes on its own and lets go of the managers.
    held.reset();
    EXPECT_FALSE(manager.expired());
    gate->store(true);
    EXPECT_TRUE(WaitFor([&] { return manager.expired(); }));
}

TEST_F(RecordingPlayerTest, ALoadWhilePlayingLeavesTheOldPlaybackToFinish) {
    StartWith(Recording({"0:10|c:0|d:1|e:0|f", "0:900|A"}));
    std::weak_ptr<SoundManager> old = Player->Managers().at(0);
    WriteRecording(PathOf("next.wrc"), Recording({"0:10|c:0|d:1|e:0|f", "0:700|A"}));
    ASSERT_TRUE(Player->Load(PathOf("next.wrc")));
    EXPECT_FALSE(Player->IsPlaying());
    EXPECT_EQ(Player->EndTime(), 700);
    EXPECT_TRUE(WaitFor([&] { return old.expired(); }));
}

}  // namespace
}  // namespace wembric::testing
