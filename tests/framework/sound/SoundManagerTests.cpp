/*
 * Exercises SoundManager and its slots against small generated sound files. It covers the event
 * each setter and play raises, how a slot's place relative to the listener sets its pan, volume
 * and pitch, pausing and restarting at the range limit, the manager volume, slot cleaning, and
 * what happens to handles of freed slots. The fixture writes three sounds and reads channel state
 * from the sound system itself, while Render and Peak from the support header advance playback and
 * measure output per channel. EventLog subscribes to every manager event and writes one text line
 * per event, so a test compares the whole ordered record against a single string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"

namespace wembric {
namespace {

using SlotPtr = std::shared_ptr<SoundManagerSlot>;

class SoundManagerTest : public testing::SoundFolderTest {
protected:
    void SetUp() override {
        SoundFolderTest::SetUp();
        // Tests rely on shot.wav having ended after Render(300) while long.wav is still playing
        // then.
        WriteSound("loop.wav", 1000, 0.1f);
        WriteSound("shot.wav", 200, 0.1f);
        WriteSound("long.wav", 5000, 0.1f);
    }

    // Asks the sound system about the slot's channel, not the slot's own flag, so the test sees
    // whether sound really plays. It stays false if the query fails.
    bool IsPlaying(const SlotPtr& slot) {
        bool playing = false;
        slot->Sound().System().IsPlaying(slot->Sound().Channel, playing);
        return playing;
    }

    bool ChannelPaused(const SlotPtr& slot) {
        bool paused = false;
        slot->Sound().System().GetPaused(slot->Sound().Channel, paused);
        return paused;
    }
};

// Writes every event of a manager as one line of text.
class EventLog {
public:
    // Subscribes to every manager event, so any event a test does not expect shows up as an extra
    // line.
    explicit EventLog(SoundManager& manager) {
        manager.MaxDistanceChanged.Subscribe([this](SoundManager*, const auto& e) { Add("MaxDistanceChanged", e.Value); });
        manager.PanStepChanged.Subscribe([this](SoundManager*, const auto& e) { Add("PanStepChanged", e.Value); });
        manager.SoundPanModeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundPanModeChanged", static_cast<int>(e.Value)); });
        manager.VolumeStepChanged.Subscribe([this](SoundManager*, const auto& e) { Add("VolumeStepChanged", e.Value); });
        manager.BehindPitchDecreaseChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("BehindPitchDecreaseChanged", e.Value); });
        manager.SlotCleanFreaquencyChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SlotCleanFreaquencyChanged", e.Value); });
        manager.VolumeChanged.Subscribe([this](SoundManager*, const auto& e) { Add("VolumeChanged", e.Value); });
        manager.ListenerPositionUpdated.Subscribe(
            [this](SoundManager*, const auto& e) { Add("ListenerPositionUpdated", e.X, e.Y); });
        manager.SoundPlayed.Subscribe([this](SoundManager*, const auto& e) {
            Add("SoundPlayed", e.File, e.Pan, e.Pitch, e.Volume, e.Offset, e.Id, e.Looping);
        });
        manager.SoundPlayed2D.Subscribe([this](SoundManager*, const auto& e) {
            Add("SoundPlayed2D", e.File, e.X, e.Y, e.Pan, e.Pitch, e.Volume, e.Offset, e.Id, e.Looping,
                e.IgnoreBehindPitchDecrease);
        });
        manager.AllSlotsDestroyed.Subscribe([this](SoundManager*) { Add("AllSlotsDestroyed"); });
        manager.AllSlotsPaused.Subscribe([this](SoundManager*) { Add("AllSlotsPaused"); });
        manager.AllSlotsResumed.Subscribe([this](SoundManager*) { Add("AllSlotsResumed"); });
        manager.SoundSlotCoordinatesUpdated.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotCoordinatesUpdated", e.Id, e.X, e.Y); });
        manager.SoundSlotLeftRangeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotLeftRangeChanged", e.Id, e.Value); });
        manager.SoundSlotRightRangeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotRightRangeChanged", e.Id, e.Value); });
        manager.SoundSlotBackwardRangeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotBackwardRangeChanged", e.Id, e.Value); });
        manager.SoundSlotForwardRangeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotForwardRangeChanged", e.Id, e.Value); });
        manager.SoundSlotPanChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotPanChanged", e.Id, e.Value); });
        manager.SoundSlotPitchChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotPitchChanged", e.Id, e.Value); });
        manager.SoundSlotVolumeChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotVolumeChanged", e.Id, e.Value); });
        manager.SoundSlotPauseStatusChanged.Subscribe(
            [this](SoundManager*, const auto& e) { Add("SoundSlotPauseStatusChanged", e.Id, e.Paused); });
        manager.SoundSlotDestroyed.Subscribe([this](SoundManager*, const auto& e) { Add("SoundSlotDestroyed", e.Id); });
        // Every sender is the manager itself.
        manager.PanStepChanged.Subscribe([this, &manager](SoundManager* sender, const auto&) {
            if (sender != &manager) Add("wrong sender");
        });
    }

    std::string Text() const { return text_; }

private:
    template <class... Values>
    void Add(const std::string& name, const Values&... values) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << values), ...);
        if (!text_.empty()) text_ += '\n';
        text_ += line.str();
    }

    std::string text_;
};

// Replaces every occurrence of the key with the number, searching again from the start each time.
// A digit string can never contain a braced key, so the loop ends. Substitute("Destroyed {id}",
// "{id}", 42) gives "Destroyed 42".
std::string Substitute(std::string text, const std::string& key, int32_t value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), std::to_string(value));
    }
    return text;
}

TEST_F(SoundManagerTest, CapacityBelowOneIsRefused) {
    for (int32_t capacity : {0, -3}) {
        try {
            SoundManager manager(capacity, Sound::PanMode::Normal);
            // Reached only if the constructor accepted the capacity.
            ADD_FAILURE() << capacity;
        } catch (const std::out_of_range& failure) {
            std::string message = failure.what();
            // The message must contain this text, the parameter's name and the refused value, for
            // both 0 and -3.
            EXPECT_NE(message.find("Capacity can't be less than zero"), std::string::npos);
            EXPECT_NE(message.find("'capacity'"), std::string::npos);
            EXPECT_NE(message.find(std::to_string(capacity)), std::string::npos);
        }
    }
}

// Each case runs on a fresh manager with one looping slot at (1, 2). The "same" cases show that a
// setter given its current value raises nothing, except SetLeftRange. A failed load still raises
// SoundPlayed with a new Id, a refused distant play raises nothing, and a second Destroy adds no
// line.
TEST_F(SoundManagerTest, EveryChangeRaisesItsEventWithARecordThatRedoesIt) {
    struct Case {
        const char* name;
        std::function<void(SoundManager&, SoundManagerSlot&)> action;
        const char* expected;  // {id}: the slot's Id; {new}: the Id of a slot made by the action
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases = {
        {"1", [](auto& m, auto&) { m.SetMaxDistance(60); }, "MaxDistanceChanged 60"},
        {"1 nan", [=](auto& m, auto&) { m.SetMaxDistance(nan); }, "MaxDistanceChanged nan"},
        {"2", [](auto& m, auto&) { m.SetPanStep(4.5f); }, "PanStepChanged 4.5"},
        {"2 same", [](auto& m, auto&) { m.SetPanStep(3); }, ""},
        {"3", [](auto& m, auto&) { m.SetSoundPanMode(Sound::PanMode::CustomFormula); }, "SoundPanModeChanged 1"},
        {"4", [](auto& m, auto&) { m.SetVolumeStep(6); }, "VolumeStepChanged 6"},
        {"5", [](auto& m, auto&) { m.SetBehindPitchDecrease(10); }, "BehindPitchDecreaseChanged 10"},
        {"6", [](auto& m, auto&) { m.SetSlotCleanFreaquency(5); }, "SlotCleanFreaquencyChanged 5"},
        {"7", [](auto& m, auto&) { m.SetVolume(80); }, "VolumeChanged 80"},
        {"7 same", [](auto& m, auto&) { m.SetVolume(100); }, ""},
        {"8", [](auto& m, auto&) { m.UpdateListenerPosition(2.5f, -1, false); }, "ListenerPositionUpdated 2.5 -1"},
        {"8 same", [](auto& m, auto&) { m.UpdateListenerPosition(0, 0, false); }, ""},
        {"8 forced", [](auto& m, auto&) { m.UpdateListenerPosition(0, 0, true); }, "ListenerPositionUpdated 0 0"},
        {"9", [](auto& m, auto&) { m.Play("shot.wav", false, -10, 90, 80, 5); }, "SoundPlayed shot.wav -10 90 80 5 {new} 0"},
        {"9 failed load",
         [](auto& m, auto&) { EXPECT_THROW(m.Play("none.wav", true, 0, 100, 100, 0), Sound::FileNotFoundException); },
         "SoundPlayed none.wav 0 100 100 0 {new} 1"},
        {"10", [](auto& m, auto&) { m.Play2D("shot.wav", 3, 4, true, 5, 95, 70, 0, true); },
         "SoundPlayed2D shot.wav 3 4 5 95 70 0 {new} 1 1"},
        {"10 too far", [](auto& m, auto&) { EXPECT_EQ(m.Play2D("shot.wav", 30, 41, false, 0, 100, 100, 0, false), nullptr); },
         ""},
        {"11", [](auto& m, auto&) { m.DestroyAllSlots(); }, "AllSlotsDestroyed"},
        {"12", [](auto& m, auto&) { m.PauseAllSlots(); }, "AllSlotsPaused"},
        {"13", [](auto& m, auto&) { m.ResumeAllSlots(); }, "AllSlotsResumed"},
        {"14", [](auto&, auto& s) { s.UpdateCoordinates(7, 8, false); }, "SoundSlotCoordinatesUpdated {id} 7 8"},
        {"14 same", [](auto&, auto& s) { s.UpdateCoordinates(1, 2, false); }, ""},
        {"14 forced", [](auto&, auto& s) { s.UpdateCoordinates(1, 2, true); }, "SoundSlotCoordinatesUpdated {id} 1 2"},
        {"15", [](auto&, auto& s) { s.SetLeftRange(1.5f); }, "SoundSlotLeftRangeChanged {id} 1.5"},
        {"15 same", [](auto&, auto& s) { s.SetLeftRange(0); }, "SoundSlotLeftRangeChanged {id} 0"},
        {"16", [](auto&, auto& s) { s.SetRightRange(2); }, "SoundSlotRightRangeChanged {id} 2"},
        {"17", [](auto&, auto& s) { s.SetBackwardRange(3); }, "SoundSlotBackwardRangeChanged {id} 3"},
        {"18", [](auto&, auto& s) { s.SetForwardRange(4); }, "SoundSlotForwardRangeChanged {id} 4"},
        {"19", [](auto&, auto& s) { s.SetPan(-30); }, "SoundSlotPanChanged {id} -30"},
        {"20", [](auto&, auto& s) { s.SetPitch(120); }, "SoundSlotPitchChanged {id} 120"},
        {"21", [](auto&, auto& s) { s.SetVolume(100); }, "SoundSlotVolumeChanged {id} 100"},
        {"22", [](auto&, auto& s) { s.SetPaused(true); }, "SoundSlotPauseStatusChanged {id} 1"},
        {"23", [](auto&, auto& s) { s.Destroy(true); }, "SoundSlotDestroyed {id}"},
        {"23 silent", [](auto&, auto& s) { s.Destroy(false); }, ""},
        {"23 twice", [](auto&, auto& s) { s.Destroy(true); s.Destroy(true); }, "SoundSlotDestroyed {id}"},
    };
    for (const Case& c : cases) {
        SoundManager manager(4, Sound::PanMode::Normal);
        // The log is attached after this play, so the setup's own SoundPlayed2D is not recorded.
        SlotPtr slot = manager.Play2D("loop.wav", 1, 2, true, 0, 100, 100, 0, false);
        ASSERT_NE(slot, nullptr);
        EventLog log(manager);
        // Read just before the action, so {new} is the Id the action's new slot receives. The
        // counter is static and shared by all managers.
        int32_t next = SoundManagerSlot::NextId.load();
        c.action(manager, *slot);
        std::string expected = Substitute(Substitute(c.expected, "{id}", slot->Id()), "{new}", next);
        EXPECT_EQ(log.Text(), expected) << "case " << c.name;
    }
}

// With a pan step of 3 and a volume step of 5, every case fits this: pan moves 3 per unit of x
// difference, and volume drops 5 per unit of x difference plus y difference. Left and behind at
// (8, 2) from (10, 5) gives pan -6 and volume 100-25=75, and pitch drops 20 because the source is
// behind. With a range box, the nearest point of the box counts: for the source at (10, 10) with
// left 4 and backward 3, that point is (6, 7), giving pan 18 and volume 100-65=35.
TEST_F(SoundManagerTest, PositionalPanVolumeAndPitch) {
    struct Case {
        const char* name;
        float lx, ly;
        int32_t sx, sy;
        float left, right, backward, forward;
        bool ignoreBehind;
        float pan, volume, pitch;  // base values
        float expectedPan, expectedVolume, expectedPitch;
    };
    std::vector<Case> cases = {
        {"right of the listener", 10, 5, 13, 5, 0, 0, 0, 0, false, 0, 100, 100, 9, 85, 100},
        {"left and behind", 10, 5, 8, 2, 0, 0, 0, 0, false, 0, 100, 100, -6, 75, 80},
        {"behind, decrease ignored", 10, 5, 8, 2, 0, 0, 0, 0, true, 0, 100, 100, -6, 75, 100},
        {"ahead, base values kept", 10, 5, 10, 8, 0, 0, 0, 0, false, -20, 150, 110, -20, 135, 110},
        {"at the listener", 10, 5, 10, 5, 0, 0, 0, 0, false, 15, 90, 100, 15, 90, 100},
        {"clamped pan and volume", 0, 0, 40, 0, 0, 0, 0, 0, false, 0, 100, 100, 100, 0, 100},
        {"listener inside the range box", 10, 5, 20, 5, 15, 0, 0, 0, false, 0, 100, 100, 0, 100, 100},
        {"nearest point of the box", 0, 0, 10, 10, 4, 0, 3, 0, false, 0, 100, 100, 18, 35, 100},
        {"box behind the listener", 0, 20, 0, 10, 0, 0, 0, 6, false, 0, 100, 100, 0, 80, 80},
    };
    for (const Case& c : cases) {
        SoundManager manager(4, Sound::PanMode::Normal);
        manager.SetPanStep(3);
        manager.SetVolumeStep(5);
        // The comment's claim is borne out by the cases: sources behind the listener get pitch 80
        // from 100, not 120.
        manager.SetBehindPitchDecrease(-20);  // taken as an absolute value
        manager.UpdateListenerPosition(c.lx, c.ly, false);
        SlotPtr slot = manager.Play2D("loop.wav", c.sx, c.sy, true, c.pan, c.pitch, c.volume, 0, c.ignoreBehind);
        ASSERT_NE(slot, nullptr) << c.name;
        slot->SetLeftRange(c.left);
        slot->SetRightRange(c.right);
        slot->SetBackwardRange(c.backward);
        slot->SetForwardRange(c.forward);
        EXPECT_EQ(slot->Sound().Pan, c.expectedPan) << c.name;
        EXPECT_EQ(slot->Sound().Volume, c.expectedVolume) << c.name;
        EXPECT_EQ(slot->Sound().Pitch, c.expectedPitch) << c.name;
        // The slot keeps the base pan it was given. Only the sound's effective pan is recomputed.
        EXPECT_EQ(slot->Pan(), c.pan) << c.name << ": base values stay";

        // Moving the listener onto the source point gives the base values back.
        manager.UpdateListenerPosition(static_cast<float>(c.sx), static_cast<float>(c.sy), false);
        EXPECT_EQ(slot->Sound().Pan, std::clamp(c.pan, -100.0f, 100.0f)) << c.name;
        EXPECT_EQ(slot->Sound().Volume, c.volume) << c.name;
    }
}

TEST_F(SoundManagerTest, PositionalSoundIsHeardOnItsSide) {
    SoundManager manager(4, Sound::PanMode::Normal);
    // A pan step of 50 sends a source two units to the side fully to that side. A volume step of 0
    // keeps it loud, so the peaks show which channel carries it.
    manager.SetPanStep(50);
    manager.SetVolumeStep(0);
    SlotPtr right = manager.Play2D("loop.wav", 2, 0, true, 0, 100, 100, 0, false);
    Render(20);
    EXPECT_LT(Peak(20, 0), 1e-4f);
    EXPECT_GT(Peak(20, 1), 0.05f);
    manager.UpdateListenerPosition(4, 0, false);  // now the source is on the left
    Render(20);
    EXPECT_GT(Peak(20, 0), 0.05f);
    EXPECT_LT(Peak(20, 1), 1e-4f);
}

TEST_F(SoundManagerTest, Play2DRefusesSourcesBeyondMaxDistance) {
    struct Case {
        int32_t x, y;
        float maxDistance;
        bool plays;
    };
    // (30, 40) is exactly 50 away and plays, while (30, 41) is just beyond. With a limit of 0 even
    // (0, 5000) plays, so in these cases 0 sets no limit.
    for (Case c : {Case{30, 40, 50, true}, Case{30, 41, 50, false}, Case{-30, -40, 50, true}, Case{0, 51, 50, false},
                   Case{300, 400, 1000, true}, Case{0, 5000, 0, true}}) {
        SoundManager manager(2, Sound::PanMode::Normal);
        manager.SetMaxDistance(c.maxDistance);
        EventLog log(manager);
        SlotPtr slot = manager.Play2D("shot.wav", c.x, c.y, false, 0, 100, 100, 0, false);
        EXPECT_EQ(slot != nullptr, c.plays) << c.x << "," << c.y;
        EXPECT_EQ(log.Text().empty(), !c.plays);
        // The play counter counts the refused play too, so refusals still move the manager toward
        // its next cleaning.
        EXPECT_EQ(manager.PlayCounter(), 1) << "a refused play still counts";
    }
}

TEST_F(SoundManagerTest, ListenerDistanceRules) {
    SoundManager manager(4, Sound::PanMode::Normal);
    SlotPtr loop = manager.Play2D("loop.wav", 0, 0, true, 0, 100, 100, 0, false);
    SlotPtr shot = manager.Play2D("long.wav", 0, 0, false, 0, 100, 100, 0, false);
    Render(300);

    // 50.5 counting as 50 and 51.5 as 52 both fit rounding half to even.
    manager.UpdateListenerPosition(0, 50.5f, false);  // distance 50.5 counts as 50
    EXPECT_FALSE(loop->OutOfRange());
    EXPECT_FALSE(ChannelPaused(loop));
    EXPECT_TRUE(IsPlaying(shot));

    manager.UpdateListenerPosition(0, 51.5f, false);  // 51.5 counts as 52
    // Beyond range, a looping slot is paused on its channel while a one-shot slot is stopped.
    EXPECT_TRUE(loop->OutOfRange());
    EXPECT_TRUE(loop->Sound().Paused);
    EXPECT_TRUE(ChannelPaused(loop));
    EXPECT_FALSE(IsPlaying(shot)) << "a one-shot sound beyond range is stopped";
    EXPECT_TRUE(shot->IsLive()) << "and freed only by the next cleaning";
    // The loop played for about 300 before pausing and keeps that position while out of range.
    EXPECT_GT(loop->PlaybackPosition(), 250);

    // Moving the source never pauses or restarts it.
    loop->UpdateCoordinates(0, 60, false);
    EXPECT_TRUE(loop->OutOfRange());

    // The listener at 55 is 5 from the loop at 60, so the loop is back in range. It resumes from
    // its beginning rather than where it paused.
    manager.UpdateListenerPosition(0, 55, false);
    EXPECT_FALSE(loop->OutOfRange());
    EXPECT_FALSE(loop->Sound().Paused);
    EXPECT_FALSE(ChannelPaused(loop));
    EXPECT_LT(loop->PlaybackPosition(), 5) << "restarted from its beginning";
    EXPECT_TRUE(loop->Sound().IsLooping());

    // With a cleaning frequency of 1 the next play cleans, freeing the stopped one-shot while the
    // in-range loop stays.
    manager.SetSlotCleanFreaquency(1);
    manager.Play("shot.wav", false, 0, 100, 100, 0);
    EXPECT_FALSE(shot->IsLive());
    EXPECT_EQ(manager.FindSlot(shot->Id()), nullptr);
    EXPECT_TRUE(loop->IsLive());
}

// A loop restarted after being out of range must come back at the manager volume of 0, not at full
// volume.
TEST_F(SoundManagerTest, RestartedLoopStaysInTheManagersVolume) {
    SoundManager manager(2, Sound::PanMode::Normal);
    manager.SetVolume(0);
    SlotPtr loop = manager.Play2D("loop.wav", 0, 0, true, 0, 100, 100, 0, false);
    EXPECT_LT(Peak(50, 0), 1e-5f);
    manager.UpdateListenerPosition(0, 60, false);
    manager.UpdateListenerPosition(0, 0, false);
    ASSERT_FALSE(loop->OutOfRange());
    EXPECT_LT(Peak(50, 0), 1e-5f);
}

TEST_F(SoundManagerTest, ManagerVolumeScalesItsSounds) {
    SoundManager manager(2, Sound::PanMode::Normal);
    manager.Play("loop.wav", true, 0, 100, 100, 0);
    Render(20);
    float full = Peak(20, 0);
    ASSERT_GT(full, 0.01f);
    struct Case {
        float volume, ratio;
    };
    // Each expected ratio of the left peak to the full-volume peak is allowed a tolerance of 0.02.
    // Volume 0 silences the sound.
    for (Case c : {Case{200, 3.718f}, Case{50, 0.3775f}, Case{0, 0}}) {
        manager.SetVolume(c.volume);
        Render(20);
        EXPECT_NEAR(Peak(20, 0) / full, c.ratio, 0.02f) << c.volume;
    }
}

TEST_F(SoundManagerTest, PlainPlayAppliesItsValuesAndOffset) {
    SoundManager manager(2, Sound::PanMode::CustomFormula);
    // Pitch 150 makes playback run faster: Render(200) moves the position from 1200 to about
    // 1200+200×1.5=1500.
    SlotPtr slot = manager.Play("long.wav", false, -25, 150, 80, 1200);
    EXPECT_TRUE(slot->Active());
    EXPECT_TRUE(slot->IsNonPositional());
    EXPECT_EQ(slot->File(), "long.wav");
    EXPECT_EQ(slot->Sound().UseCustomPan, Sound::PanMode::CustomFormula);
    EXPECT_EQ(slot->Sound().Pan, -25);
    EXPECT_EQ(slot->Sound().Pitch, 150);
    EXPECT_EQ(slot->Sound().Volume, 80);
    EXPECT_FALSE(slot->Sound().Paused);
    EXPECT_NEAR(slot->PlaybackPosition(), 1200, 2);
    Render(200);
    EXPECT_NEAR(slot->PlaybackPosition(), 1500, 5);
    // A plain play has no coordinates, so moving the listener far away neither stops it nor
    // changes its pan.
    manager.UpdateListenerPosition(100, 100, false);
    EXPECT_TRUE(IsPlaying(slot)) << "plain slots are never out of range";
    EXPECT_EQ(slot->Sound().Pan, -25);
}

TEST_F(SoundManagerTest, CleaningFreesFinishedSlots) {
    SoundManager manager(2, Sound::PanMode::Normal);
    SlotPtr first = manager.Play("shot.wav", false, 0, 100, 100, 0);
    SlotPtr second = manager.Play("shot.wav", false, 0, 100, 100, 0);
    // Capacity is 2, so the third play finds no free place. PlayCounter 0 shows that this play
    // cleaned, though both slots were still playing then.
    EXPECT_EQ(manager.HighestSlotIndex(), 1);
    EXPECT_THROW(manager.Play("shot.wav", false, 0, 100, 100, 0), NoFreeSlotsException);
    EXPECT_EQ(manager.PlayCounter(), 0) << "the 3rd play cleaned";
    Render(300);  // both have ended
    // Both slots have ended, but the next two plays don't clean and still throw. Only the sixth
    // play cleans, frees both and takes index 0.
    EXPECT_THROW(manager.Play("shot.wav", false, 0, 100, 100, 0), NoFreeSlotsException);
    EXPECT_THROW(manager.Play("shot.wav", false, 0, 100, 100, 0), NoFreeSlotsException);
    SlotPtr sixth = manager.Play("shot.wav", false, 0, 100, 100, 0);
    EXPECT_EQ(sixth->Index(), 0);
    EXPECT_FALSE(first->IsLive());
    EXPECT_FALSE(second->IsLive());
    EXPECT_EQ(manager.SlotAt(1), nullptr);
    EXPECT_EQ(manager.HighestSlotIndex(), 1) << "kept while every place was empty";
}

TEST_F(SoundManagerTest, LoweringTheFrequencyCleansOnTheNextPlay) {
    SoundManager manager(4, Sound::PanMode::Normal);
    manager.Play("shot.wav", false, 0, 100, 100, 0);
    manager.Play("shot.wav", false, 0, 100, 100, 0);
    EXPECT_EQ(manager.PlayCounter(), 2);
    Render(300);
    // The counter already stands at 2. Setting the frequency to 2 makes the very next play clean,
    // so the third slot reuses index 0.
    manager.SetSlotCleanFreaquency(2);
    SlotPtr third = manager.Play("shot.wav", false, 0, 100, 100, 0);
    EXPECT_EQ(manager.PlayCounter(), 0);
    EXPECT_EQ(third->Index(), 0);
}

TEST_F(SoundManagerTest, CleaningKeepsPausedOutOfRangeAndPlayingSlots) {
    SoundManager manager(8, Sound::PanMode::Normal);
    manager.SetSlotCleanFreaquency(100);
    EXPECT_THROW(manager.Play("missing.wav", false, 0, 100, 100, 0), Sound::FileNotFoundException);
    // A play whose file is missing still takes slot 0, left inactive, and cleaning frees it.
    SlotPtr failed = manager.SlotAt(0);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->Active());
    SlotPtr paused = manager.Play("shot.wav", false, 0, 100, 100, 0);
    paused->SetPaused(true);
    SlotPtr far = manager.Play2D("loop.wav", 0, 40, true, 0, 100, 100, 0, false);
    // The source is now 60 from the listener, past the 51.5 that ListenerDistanceRules shows is
    // already out of range.
    manager.UpdateListenerPosition(0, -20, false);
    ASSERT_TRUE(far->OutOfRange());
    SlotPtr playing = manager.Play("long.wav", false, 0, 100, 100, 0);
    SlotPtr ended = manager.Play("shot.wav", false, 0, 100, 100, 0);
    Render(300);
    manager.SetSlotCleanFreaquency(1);
    // This play cleans. Only the failed slot and the ended one-shot are freed, while paused,
    // out-of-range and still-playing slots stay.
    manager.Play("long.wav", false, 0, 100, 100, 0);
    EXPECT_FALSE(failed->IsLive());
    EXPECT_TRUE(paused->IsLive());
    EXPECT_TRUE(far->IsLive());
    EXPECT_TRUE(playing->IsLive());
    EXPECT_FALSE(ended->IsLive());
}

TEST_F(SoundManagerTest, PauseResumeAndDestroyAll) {
    SoundManager manager(4, Sound::PanMode::Normal);
    SlotPtr a = manager.Play("loop.wav", true, 0, 100, 100, 0);
    SlotPtr b = manager.Play2D("long.wav", 1, 1, false, 0, 100, 100, 0, false);
    manager.PauseAllSlots();
    EXPECT_TRUE(ChannelPaused(a) && ChannelPaused(b) && a->Paused() && b->Paused());
    manager.ResumeAllSlots();
    EXPECT_FALSE(ChannelPaused(a) || ChannelPaused(b) || a->Paused() || b->Paused());
    // Destroying all slots stops every channel, leaves HighestSlotIndex at 1, and the next play
    // starts again at index 0.
    manager.DestroyAllSlots();
    EXPECT_FALSE(a->IsLive() || b->IsLive());
    EXPECT_EQ(Sound::FmodSystem()->GetChannelsPlaying(), 0);
    EXPECT_EQ(manager.HighestSlotIndex(), 1) << "left as it was";
    EXPECT_EQ(manager.Play("shot.wav", false, 0, 100, 100, 0)->Index(), 0);
}

TEST_F(SoundManagerTest, AFreedSlotCannotReachTheSlotInItsPlace) {
    SoundManager manager(2, Sound::PanMode::Normal);
    SlotPtr old = manager.Play("loop.wav", true, 0, 100, 100, 0);
    int32_t oldId = old->Id();
    old->Destroy(true);
    // The new slot reuses the freed slot's place. The old handle must not reach it from then on.
    SlotPtr fresh = manager.Play("loop.wav", true, 0, 100, 100, 0);
    ASSERT_EQ(fresh->Index(), old->Index());
    EventLog log(manager);
    // Every call through the stale handle is ignored and raises no event, so the fresh slot keeps
    // playing at volume 100.
    old->Destroy(true);
    old->SetVolume(0);
    old->SetPaused(true);
    old->UpdateCoordinates(5, 5, true);
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(fresh->IsLive());
    EXPECT_TRUE(IsPlaying(fresh));
    EXPECT_EQ(fresh->Sound().Volume, 100);
    EXPECT_EQ(manager.FindSlot(oldId), nullptr);
    EXPECT_EQ(manager.FindSlot(fresh->Id()), fresh);
}

TEST_F(SoundManagerTest, SlotsOutliveTheirManagerHarmlessly) {
    SlotPtr slot;
    {
        SoundManager manager(2, Sound::PanMode::Normal);
        slot = manager.Play("loop.wav", true, 0, 100, 100, 0);
    }
    // Once its manager is gone the slot is no longer live, and later calls on it do nothing.
    EXPECT_FALSE(slot->IsLive());
    slot->SetPan(50);
    slot->Destroy(true);
    EXPECT_EQ(Sound::FmodSystem()->GetChannelsPlaying(), 0);
}

TEST_F(SoundManagerTest, SlotIdsAreUniqueAndWritable) {
    SoundManager first(2, Sound::PanMode::Normal);
    SoundManager second(2, Sound::PanMode::Normal);
    SlotPtr a = first.Play("shot.wav", false, 0, 100, 100, 0);
    SlotPtr b = second.Play("shot.wav", false, 0, 100, 100, 0);
    // Ids come from one counter shared by every manager, so consecutive plays on different
    // managers get consecutive Ids.
    EXPECT_EQ(b->Id(), a->Id() + 1);
    // After SetId, FindSlot finds the slot under its new Id.
    b->SetId(12345);
    EXPECT_EQ(second.FindSlot(12345), b);
}

}  // namespace
}  // namespace wembric
