// The recorder: every manager event becomes its line, marks every 5 s of frame time, saves on a
// worker thread (autosave every 30 s, the final save, one at a time), pause, cancel and the registry.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "RecordingTestSupport.h"
#include "entities/recording/RecordingFormat.h"
#include "entities/recording/SoundManagerRecorder.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "framework/core/Timers.h"
#include "framework/sound/SoundManagerSlot.h"

namespace wembric::testing {
namespace {

using State = SoundManagerRecorderState;

// A file writer a test can hold closed, counting its calls and how many ran at once.
class GatedWriter {
public:
    // Each call of the returned writer counts itself, then waits at the gate while it is closed.
    // Only a successful write records the path and the decompressed text. The lambda holds `this`,
    // so the GatedWriter has to outlive every recorder given this writer.
    SoundManagerRecorder::FileWriter Writer() {
        return [this](const std::string& path, std::span<const uint8_t> bytes) {
            std::unique_lock lock(mutex_);
            ++calls_;
            // running_ rises before the wait, so writes held at the gate count as running. A
            // mostAtOnce_ above 1 would show two saves in the writer together.
            ++running_;
            mostAtOnce_ = std::max(mostAtOnce_, running_);
            // The predicate also lets a set failNext_ release a waiting write, so FailNext can
            // fail a write already held by Close.
            opened_.wait(lock, [&] { return open_ || failNext_; });
            --running_;
            // exchange clears the flag, so only one write fails per FailNext. The throw comes
            // before lastPath_ and lastText_ change, so LastText keeps the previous successful
            // save.
            if (std::exchange(failNext_, false)) throw std::filesystem::filesystem_error("refused", path, {});
            lastPath_ = path;
            // Decompress is applied here, so the text read by LastText is the readable form of the
            // bytes the recorder hands over.
            lastText_ = RecordingFormat::Decompress(bytes);
        };
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        // Every write waiting at the gate wakes and rechecks the predicate under the lock.
        opened_.notify_all();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        // No notification is needed, since waiters only wait for the gate to open; writes already
        // past the wait are not stopped.
        open_ = false;
    }
    // The next write fails at once.
    void FailNext() {
        std::lock_guard lock(mutex_);
        failNext_ = true;
        opened_.notify_all();
    }
    int Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int MostAtOnce() {
        std::lock_guard lock(mutex_);
        return mostAtOnce_;
    }
    std::string LastText() {
        std::lock_guard lock(mutex_);
        return lastText_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    // The gate starts open, so tests that never call Close see writes finish at once.
    bool open_ = true;
    bool failNext_ = false;
    int calls_ = 0;
    int running_ = 0;
    int mostAtOnce_ = 0;
    std::string lastPath_;
    std::string lastText_;
};

class SoundManagerRecorderTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The arguments 10 and 5 reappear at the head of FirstMark's two Info lines.
        ManagerA = std::make_shared<SoundManager>(10, Sound::PanMode::Normal);
        ManagerB = std::make_shared<SoundManager>(5, Sound::PanMode::Normal);
    }

    // Adds A before B, which puts A in Info:0 and B in Info:1.
    std::unique_ptr<SoundManagerRecorder> NewRecorder(bool autosave) {
        auto recorder = std::make_unique<SoundManagerRecorder>(autosave, Clock.Source(), Writes.Writer());
        recorder->AddSoundManager(ManagerA);
        recorder->AddSoundManager(ManagerB);
        return recorder;
    }

    // One frame of `ms` for the timers, then the recorder's update.
    void Step(SoundManagerRecorder& recorder, float ms) {
        // Timers advance before the update, so a recorder timer that crosses its period in this
        // frame acts within the same Update call.
        DeltaBasedTimerContract::UpdateAll(ms);
        recorder.Update();
    }

    // Waits for the running save, then gives the recorder the update that follows it.
    void FinishSave(SoundManagerRecorder& recorder) {
        // ASSERT_TRUE in a void helper returns only from the helper, and the calling test goes on.
        // The following Update is what lets the recorder see the finished save and change state,
        // for example from Stopped to Idle.
        ASSERT_TRUE(WaitFor([&] { return !recorder.IsSaving(); }));
        recorder.Update();
    }

    // Sets the fake clock the recorder reads through Clock.Source(). Event times in the text are
    // this value less the start time and the paused spans.
    void At(int64_t ms) { Clock.SetMilliseconds(ms); }

    static std::string Id(const std::shared_ptr<SoundManagerSlot>& slot) { return std::to_string(slot->Id()); }

    static int CountOf(const std::string& text, const std::string& what) {
        int count = 0;
        // Searching again from at + 1 also counts overlapping matches.
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }

    void TearDown() override {
        // The managers are released before the base TearDown runs.
        ManagerA.reset();
        ManagerB.reset();
        RecordingTest::TearDown();
    }

    std::shared_ptr<SoundManager> ManagerA;
    std::shared_ptr<SoundManager> ManagerB;
    GatedWriter Writes;
};

// The mark taken at Start when slots are not asked for: time 0, one Info line per manager and no
// slot lines.
const std::string FirstMark =
    "Mark:0\r\n"
    "Info:0|10:50:3:0:5:0:3:100:0:0\r\n"
    "Info:1|5:50:3:0:5:0:3:100:0:0\r\n"
    "EndMark\r\n";

// [SECTION] Lines

TEST_F(SoundManagerRecorderTest, EveryEventIsWrittenAsItsLine) {
    auto recorder = NewRecorder(false);
    At(0);
    recorder->Start(PathOf("all.wrc"), false);
    SoundManager& a = *ManagerA;
    SoundManager& b = *ManagerB;
    // Each comma expression sets the clock, then makes the call, so each line's time is the number
    // given to At.
    At(1), a.SetMaxDistance(12.5f);
    At(2), a.SetPanStep(0.5f);
    At(3), a.SetSoundPanMode(Sound::PanMode::CustomFormula);
    At(4), a.SetVolumeStep(2.25f);
    At(5), a.SetBehindPitchDecrease(20);
    At(6), a.SetSlotCleanFreaquency(2);
    At(7), b.SetVolume(80);
    At(8), a.UpdateListenerPosition(1.5f, -2, false);
    At(10);
    auto loop = a.Play("Loop.wav", true, 10, 90, 80, 0);
    At(11);
    auto hit = a.Play2D("Hit.wav", 3, -2, false, 0, 100, 100, 0, true);
    At(12);
    auto other = b.Play("Hit.wav", false, 0, 100, 100, 250);
    At(13), hit->UpdateCoordinates(4, -1, false);
    At(14), hit->SetLeftRange(0.5f);
    At(15), hit->SetRightRange(1);
    At(16), hit->SetBackwardRange(2);
    At(17), hit->SetForwardRange(3);
    At(18), loop->SetPan(-20);
    At(19), loop->SetPitch(110);
    At(20), loop->SetVolume(70);
    At(21), loop->SetPaused(true);
    At(22), loop->SetPaused(false);
    At(23), a.PauseAllSlots();
    At(24), a.ResumeAllSlots();
    At(25), other->Destroy(true);
    At(26), b.DestroyAllSlots();
    At(27), recorder->Stop(500);
    // The state stays Stopped, not Idle, until an Update sees the save finish.
    EXPECT_EQ(recorder->State(), State::Stopped);
    // Without autosave the save started with Stop.
    FinishSave(*recorder);
    EXPECT_EQ(recorder->State(), State::Idle);

    std::string expected = "0:1|1:0|2:12.5\r\n"
                           "0:2|3:0|2:0.5\r\n"
                           "0:3|4:0|2:1\r\n"
                           "0:4|5:0|2:2.25\r\n"
                           "0 :5|6:0|2:20\r\n"
                           "0 :6|7:0|2:2\r\n"
                           "0:7|8:1|2:80\r\n"
                           "0:8|9:0|a:1.5|b:-2\r\n"
                           "0:10|c:0|d:" + Id(loop) + "|e:0|f|g:10|h:90|i:80\r\n"
                           "0:11|k:0|d:" + Id(hit) + "|e:1|a:3|b:-2|l\r\n"
                           "0:12|c:1|d:" + Id(other) + "|e:1|j:250\r\n"
                           "0:13|p:0|d:" + Id(hit) + "|a:4|b:-1\r\n"
                           "0:14|q:0|d:" + Id(hit) + "|2:0.5\r\n"
                           "0:15|r:0|d:" + Id(hit) + "|2:1\r\n"
                           "0:16|s:0|d:" + Id(hit) + "|2:2\r\n"
                           "0:17|t:0|d:" + Id(hit) + "|2:3\r\n"
                           "0:18|u:0|d:" + Id(loop) + "|2:-20\r\n"
                           "0:19|v:0|d:" + Id(loop) + "|2:110\r\n"
                           "0:20|w:0|d:" + Id(loop) + "|2:70\r\n"
                           "0:21|x:0|d:" + Id(loop) + "|y:1\r\n"
                           "0:22|x:0|d:" + Id(loop) + "|y:0\r\n"
                           "0:23|n:0\r\n"
                           "0 :24|o:0\r\n"
                           "0:25|z:1|d:" + Id(other) + "\r\n"
                           "0:26|m:1\r\n"
                           "0:527|A\r\n" +
                           FirstMark +
                           "Dict\r\n"
                           "0:Loop.wav\r\n"
                           "1:Hit.wav\r\n"
                           "EndDict";
    // The Dict numbers each file name once, in order of first use, so Hit.wav, played twice, keeps
    // index 1.
    EXPECT_EQ(Writes.LastText(), expected);
    EXPECT_EQ(Writes.Calls(), 1);
}

TEST_F(SoundManagerRecorderTest, TheRealWriterLeavesOneBrotliFileBehind) {
    // No writer is given, so the recorder writes to disk itself, and ReadRecording reads the file
    // back.
    SoundManagerRecorder recorder(false, Clock.Source());
    recorder.AddSoundManager(ManagerA);
    At(0);
    recorder.Start(PathOf("real.wrc"), false);
    At(15);
    ManagerA->Play("Loop.wav", true, 0, 100, 100, 0);
    At(900), recorder.Stop(0);
    FinishSave(recorder);
    EXPECT_EQ(recorder.State(), State::Idle);
    std::string text = ReadRecording(PathOf("real.wrc"));
    EXPECT_TRUE(text.starts_with("0:15|c:0|d:"));
    EXPECT_TRUE(text.ends_with("0:900|A\r\nMark:0\r\nInfo:0|10:50:3:0:5:0:3:100:0:0\r\nEndMark\r\nDict\r\n"
                               "0:Loop.wav\r\nEndDict"));
    // Nothing but the recording: no temporary file stays in the folder.
    int files = 0;
    // Every entry other than a .wav file counts, so exactly one means the recording alone with no
    // leftover file.
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) files += entry.path().extension() != ".wav";
    EXPECT_EQ(files, 1);
}

TEST_F(SoundManagerRecorderTest, StartNeedsAManagerAndIdle) {
    SoundManagerRecorder empty(false, Clock.Source(), Writes.Writer());
    // A null manager is not kept, so Start finds no manager and the recorder stays Idle; Pause and
    // Stop then change nothing.
    empty.AddSoundManager(nullptr);
    empty.Start(PathOf("none.wrc"), false);
    EXPECT_EQ(empty.State(), State::Idle);
    empty.Pause();
    empty.Stop(0);
    EXPECT_FALSE(empty.IsPaused());
    EXPECT_EQ(empty.State(), State::Idle);

    auto recorder = NewRecorder(false);
    recorder->Start(PathOf("one.wrc"), false);
    // A second Start while recording is ignored, so the path stays the first one.
    recorder->Start(PathOf("two.wrc"), false);
    EXPECT_EQ(recorder->Path(), PathOf("one.wrc"));
}

TEST_F(SoundManagerRecorderTest, WhilePausedOnlySettingsAreWrittenAtThePausedTime) {
    auto recorder = NewRecorder(false);
    At(0);
    recorder->Start(PathOf("paused.wrc"), false);
    At(100), ManagerA->Play("Loop.wav", true, 0, 100, 100, 0);
    At(200), recorder->Pause();
    At(5000);
    ManagerA->SetVolume(50);
    ManagerA->UpdateListenerPosition(3, 3, false);
    // Not written, but its file takes the next index.
    auto whilePaused = ManagerB->Play("Hit.wav", false, 0, 100, 100, 0);
    ManagerB->SetSlotCleanFreaquency(9);
    // The listener move was dropped; settings changes are not.
    At(6000), recorder->Resume();
    At(6300), ManagerA->Play("Hit.wav", false, 0, 100, 100, 0);
    At(6400), recorder->Pause();
    // Worked end time: 200 ms pass before the first pause and 6000 to 6400 adds 400, so recording
    // time stands at 600 while paused. Stop(250) then writes 0:850.
    At(9999), recorder->Stop(250);
    FinishSave(*recorder);
    std::string text = Writes.LastText();
    auto lines = RecordingFormat::SplitLines(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_TRUE(lines[0].starts_with("0:100|c:0|")) << lines[0];
    // A settings change made while paused is written at the frozen recording time of 200.
    EXPECT_EQ(lines[1], "0:200|8:0|2:50");
    EXPECT_EQ(lines[2], "0 :200|7:1|2:9");
    // Resumed at 6000 with 200 ms counted: 6300 is 500 ms into the recording.
    EXPECT_TRUE(lines[3].starts_with("0:500|c:0|")) << lines[3];
    EXPECT_TRUE(lines[3].ends_with("|e:1")) << lines[3];
    EXPECT_EQ(lines[4], "0:850|A");
    // The slot played while paused appears in no line.
    EXPECT_EQ(text.find("d:" + Id(whilePaused) + "|"), std::string::npos);
    // Hit.wav holds index 1 because the play made while paused took it first.
    EXPECT_TRUE(text.ends_with("Dict\r\n0:Loop.wav\r\n1:Hit.wav\r\nEndDict"));
}

// [SECTION] Marks

TEST_F(SoundManagerRecorderTest, AMarkEveryFiveSecondsOfFrameTimeHoldsThePlayingSlots) {
    auto recorder = NewRecorder(false);
    At(0);
    recorder->Start(PathOf("marks.wrc"), false);
    ManagerA->SetMaxDistance(12.5f);
    auto loop = ManagerA->Play("Loop.wav", true, -30, 100, 60, 0);
    auto hit = ManagerB->Play2D("Hit.wav", 3, 4, false, 0, 100, 100, 0, true);
    hit->UpdateCoordinates(2.5f, 4, false);
    auto ended = ManagerB->Play("Hit.wav", false, 0, 100, 100, 0);
    ManagerB->SetVolume(80);
    // The stopped slot is left out of the mark, while loop and hit, still playing, are in it.
    ended->Sound().System().Stop(ended->Sound().Channel);
    // Half a second of sound: the positions of the playing slots move on.
    std::vector<float> mixed;
    Sound::FmodSystem()->RenderOffline(24000, mixed);

    At(5000);
    // Frame time counts in whole milliseconds.
    Step(*recorder, 4999.5f);
    // The 4999.5 ms frame counts as 4999, one short of the 5000 ms period, so only the Start mark
    // exists.
    EXPECT_EQ(CountOf(recorder->BuildText(), "Mark:"), 1);
    Step(*recorder, 0.5f);
    std::string text = recorder->BuildText();
    EXPECT_EQ(CountOf(text, "Mark:"), 2);
    std::string expected = "Mark:5000\r\n"
                           "Info:0|10:12.5:3:0:5:0:3:100:0:0\r\n"
                           "Info:1|5:50:3:0:5:0:3:80:0:0\r\n"
                           "c:0|d:" + Id(loop) + "|e:0|f|g:-30|i:60|j:500\r\n"
                           "k:1|d:" + Id(hit) + "|e:1|j:500|a:2.5|b:4|l\r\n"
                           "EndMark\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The first mark was taken without slots.
    EXPECT_NE(text.find(FirstMark + "Mark:5000"), std::string::npos) << text;
    recorder->Stop(0);
    FinishSave(*recorder);

    // A first mark asked with slots holds them, at time 0; while recording, the text a save
    // writes has the provisional end line right after the events.
    auto second = NewRecorder(false);
    // Passing true asks the first mark to hold the playing slots. The managers still hold the
    // settings and slots of the first recording.
    second->Start(PathOf("marks2.wrc"), true);
    At(5007);
    std::string started = second->BuildText();
    EXPECT_TRUE(started.starts_with("0:7|A\r\nMark:0\r\nInfo:0|10:12.5:3:0:5:0:3:100:0:0\r\n"
                                    "Info:1|5:50:3:0:5:0:3:80:0:0\r\nc:0|d:" + Id(loop) + "|"))
        << started;
}

TEST_F(SoundManagerRecorderTest, PausedTimeDoesNotCountForMarks) {
    auto recorder = NewRecorder(false);
    At(0);
    recorder->Start(PathOf("pausedmarks.wrc"), false);
    Step(*recorder, 3000);
    recorder->Pause();
    Step(*recorder, 60000);
    recorder->Resume();
    Step(*recorder, 1999);
    // 3000 + 1999 = 4999 counted ms, since the paused 60000 is skipped, one short of 5000; the
    // next 1 ms makes the second mark.
    EXPECT_EQ(CountOf(recorder->BuildText(), "Mark:"), 1);
    Step(*recorder, 1);
    EXPECT_EQ(CountOf(recorder->BuildText(), "Mark:"), 2);
}

// [SECTION] Saves

TEST_F(SoundManagerRecorderTest, AutosaveEveryThirtySecondsWritesAProvisionalEnd) {
    auto recorder = NewRecorder(true);
    At(0);
    recorder->Start(PathOf("auto.wrc"), false);
    At(100), ManagerA->Play("Loop.wav", true, 0, 100, 100, 0);
    // Frames of 1.1 s: marks fire every fifth frame, never in the frame of the autosave.
    for (int frame = 0; frame < 20; ++frame) Step(*recorder, 1100);
    At(20000), recorder->Pause();
    // Paused time counts for neither the clock nor the timer.
    Step(*recorder, 45000);
    At(31000), recorder->Resume();
    // Frame time is now 20 × 1100 + 7 × 1100 = 29700 ms, under the 30000 ms period, so no save has
    // started yet.
    for (int frame = 0; frame < 7; ++frame) Step(*recorder, 1100);
    At(32000);
    EXPECT_EQ(Writes.Calls(), 0);
    // This frame brings the total to 30800 ms, crossing the period, so the autosave starts now.
    Step(*recorder, 1100);
    FinishSave(*recorder);
    ASSERT_EQ(Writes.Calls(), 1);
    std::string autosaved = Writes.LastText();
    // Clock 32000 less the 11000 ms paused between 20000 and 31000 gives the provisional end
    // 0:21000.
    EXPECT_NE(autosaved.find("|e:0|f\r\n0:21000|A\r\nMark:0\r\n"), std::string::npos) << autosaved;
    EXPECT_EQ(recorder->State(), State::Recording);

    // The period restarts at the firing frame without carrying the 800 ms past 30000: 29999 more
    // is one short, and 1 more starts the second autosave.
    Step(*recorder, 29999);
    EXPECT_EQ(Writes.Calls(), 1);
    Step(*recorder, 1);
    FinishSave(*recorder);
    EXPECT_EQ(Writes.Calls(), 2);

    At(40000), recorder->Stop(0);
    // With autosave the final save starts at the next update, and holds only the real end line.
    EXPECT_EQ(Writes.Calls(), 2);
    recorder->Update();
    FinishSave(*recorder);
    EXPECT_EQ(Writes.Calls(), 3);
    EXPECT_EQ(recorder->State(), State::Idle);
    std::string final = Writes.LastText();
    // 40000 − 11000 paused = 29000.
    EXPECT_NE(final.find("|e:0|f\r\n0:29000|A\r\nMark:0\r\n"), std::string::npos) << final;
    // The final text holds one end line only.
    EXPECT_EQ(final.find("|A", final.find("|A") + 1), std::string::npos);
}

TEST_F(SoundManagerRecorderTest, AnEndLineAlwaysLiesAfterTheLastMark) {
    auto recorder = NewRecorder(true);
    At(0);
    recorder->Start(PathOf("late.wrc"), false);
    ManagerA->Play("Loop.wav", true, 0, 100, 100, 0);
    // Autosave and mark in one frame, in one millisecond.
    At(500);
    // The closed gate holds the autosave's write, so the recorder stays mid-save while the test
    // reads the text.
    Writes.Close();
    Step(*recorder, 30000);
    std::string text = recorder->BuildText();
    // The clock reads 500, so the mark of this frame lies at 500. The end line is written at 501,
    // one ms later, so it still follows the mark and Parse accepts the text.
    EXPECT_NE(text.find("\r\n0:501|A\r\nMark:0\r\n"), std::string::npos) << text;
    auto always = [](const std::string&) { return true; };
    EXPECT_NE(RecordingFile::Parse(text, always), nullptr);
    // The same for the final end line of a stop in the mark's millisecond.
    recorder->Stop(0);
    text = recorder->BuildText();
    EXPECT_NE(text.find("\r\n0:501|A\r\nMark:0\r\n"), std::string::npos) << text;
    EXPECT_NE(RecordingFile::Parse(text, always), nullptr);
    // Opening the gate lets the held write finish before the recorder is destroyed.
    Writes.Open();
}

TEST_F(SoundManagerRecorderTest, OneSaveAtATime) {
    auto recorder = NewRecorder(true);
    recorder->Start(PathOf("one.wrc"), false);
    Writes.Close();
    Step(*recorder, 30000);
    // Waiting for the first call means the worker has entered the writer and is held at the gate.
    ASSERT_TRUE(WaitFor([&] { return Writes.Calls() == 1; }));
    EXPECT_TRUE(recorder->IsSaving());
    // The timer fires again while the first save still runs: no second save starts.
    for (int frame = 0; frame < 5; ++frame) Step(*recorder, 30000);
    recorder->Stop(0);
    for (int frame = 0; frame < 5; ++frame) recorder->Update();
    EXPECT_EQ(Writes.Calls(), 1);
    EXPECT_EQ(recorder->State(), State::Stopped);
    Writes.Open();
    ASSERT_TRUE(WaitFor([&] { return !recorder->IsSaving(); }));
    // That save began while recording: the final one follows it.
    recorder->Update();
    FinishSave(*recorder);
    EXPECT_EQ(Writes.Calls(), 2);
    // A peak of 1 shows the two writes never ran together.
    EXPECT_EQ(Writes.MostAtOnce(), 1);
    EXPECT_EQ(recorder->State(), State::Idle);
}

TEST_F(SoundManagerRecorderTest, AFailedFinalSaveIsRetriedOnlyWithAutosave) {
    auto autosaving = NewRecorder(true);
    autosaving->Start(PathOf("retry.wrc"), false);
    autosaving->Stop(0);
    // Set before the Update, so the final save's first write throws.
    Writes.FailNext();
    autosaving->Update();
    FinishSave(*autosaving);
    // With autosave, a failed final save leaves the recorder Stopped, and a later update writes
    // again.
    EXPECT_EQ(autosaving->State(), State::Stopped);
    FinishSave(*autosaving);
    EXPECT_EQ(Writes.Calls(), 2);
    autosaving->Update();
    EXPECT_EQ(autosaving->State(), State::Idle);

    auto once = NewRecorder(false);
    once->Start(PathOf("once.wrc"), false);
    Writes.FailNext();
    once->Stop(0);
    for (int frame = 0; frame < 3; ++frame) FinishSave(*once);
    // Writes is shared by both recorders: the autosaving one made 2 calls and this one 1, despite
    // three FinishSave calls, which gives 3.
    EXPECT_EQ(Writes.Calls(), 3);
    EXPECT_EQ(once->State(), State::Stopped);
}

TEST_F(SoundManagerRecorderTest, ASaveIntoAMissingFolderFailsQuietly) {
    SoundManagerRecorder recorder(false, Clock.Source());
    recorder.AddSoundManager(ManagerA);
    recorder.Start(PathOf("missing/folder.wrc"), false);
    // The write into a folder that does not exist fails; the recorder stays Stopped and no folder
    // is created.
    recorder.Stop(0);
    FinishSave(recorder);
    EXPECT_EQ(recorder.State(), State::Stopped);
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
}

TEST_F(SoundManagerRecorderTest, ACancelledRecordingLeavesNoFile) {
    SoundManagerRecorder recorder(true, Clock.Source());
    recorder.AddSoundManager(ManagerA);
    recorder.Start(PathOf("cancelled.wrc"), false);
    ManagerA->Play("Loop.wav", true, 0, 100, 100, 0);
    // The 30000 ms step starts an autosave, which puts the file on disk.
    Step(recorder, 30000);
    FinishSave(recorder);
    ASSERT_TRUE(std::filesystem::exists(PathOf("cancelled.wrc")));
    recorder.Cancel();
    EXPECT_EQ(recorder.State(), State::Cancelled);
    // The Update after Cancel removes the file and leaves the recorder Idle.
    recorder.Update();
    EXPECT_EQ(recorder.State(), State::Idle);
    EXPECT_FALSE(std::filesystem::exists(PathOf("cancelled.wrc")));
    // Only a recording recorder can be cancelled.
    recorder.Cancel();
    EXPECT_EQ(recorder.State(), State::Idle);
}

TEST_F(SoundManagerRecorderTest, AnIdleRecorderNoLongerListens) {
    std::size_t before = ManagerA->VolumeChanged.Count();
    auto recorder = NewRecorder(false);
    // AddSoundManager adds one subscriber to VolumeChanged.
    EXPECT_EQ(ManagerA->VolumeChanged.Count(), before + 1);
    recorder->Start(PathOf("listen.wrc"), false);
    recorder->Stop(0);
    FinishSave(*recorder);
    ASSERT_EQ(recorder->State(), State::Idle);
    // Once Idle, the recorder has unsubscribed and dropped its managers.
    EXPECT_EQ(ManagerA->VolumeChanged.Count(), before);
    EXPECT_EQ(ManagerA->SoundSlotDestroyed.Count(), 0u);
    EXPECT_TRUE(recorder->Managers().empty());
}

// [SECTION] Registry

TEST_F(SoundManagerRecorderTest, TheRegistryKeepsEveryRecorderUntilItIsIdle) {
    using Registry = SoundManagerRecorderRegistry;
    // Each call makes and starts a recorder and makes it current, while earlier recorders stay in
    // the registry.
    auto first = Registry::StartRecording(PathOf("first.wrc"), false, false, {ManagerA});
    auto second = Registry::StartRecording(PathOf("second.wrc"), false, false, {ManagerA, ManagerB});
    EXPECT_EQ(Registry::CurrentRecorder(), second);
    ASSERT_EQ(Registry::Recorders().size(), 2u);
    EXPECT_EQ(second->Managers().size(), 2u);
    EXPECT_EQ(first->State(), State::Recording);

    // Only the current recorder is stopped, and the current role is cleared.
    Registry::StopRecording(0);
    EXPECT_EQ(Registry::CurrentRecorder(), nullptr);
    EXPECT_EQ(first->State(), State::Recording);
    ASSERT_TRUE(WaitFor([&] { return !second->IsSaving(); }));
    // After this update the second recorder, stopped and saved, is no longer listed.
    Registry::Update();
    ASSERT_EQ(Registry::Recorders().size(), 1u);
    EXPECT_EQ(Registry::Recorders()[0], first);
    EXPECT_TRUE(std::filesystem::exists(PathOf("second.wrc")));
    // The first goes on recording on its own and has no current role any more.
    Registry::StopRecording(0);
    EXPECT_EQ(first->State(), State::Recording);

    // With no managers the recorder never starts and stays Idle, and the next Update leaves only
    // the first.
    auto noManagers = Registry::StartRecording(PathOf("none.wrc"), false, false, {});
    EXPECT_EQ(noManagers->State(), State::Idle);
    Registry::Update();
    EXPECT_EQ(Registry::Recorders().size(), 1u);
}

}  // namespace
}  // namespace wembric::testing
