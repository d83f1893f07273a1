// Channel life: pitch, looping, positions, pause, stop, replay, stale handles and the channel limit.
#include "EngineFixtures.h"

namespace wembric::engine::testing {
namespace {

using ChannelTest = OfflineEngine;

// One second of a constant at 24 kHz, so every play is also a resampling to 48 kHz.
Bytes OneSecond() { return MakeWav(Constant(24000, {0.5f}), 1, 24000); }

// Each case renders one output frame short of the expected end, then that last frame, so the end
// is pinned to a single frame. At pitch 2 the one-second source lasts Ms(500) = 24000 output
// frames: after 23999 it still plays, and after one more it has ended.
TEST_F(ChannelTest, PitchChangesTheRateAndSoTheLength) {
    struct Case {
        float Pitch;
        uint32_t EndMs;
    };
    for (Case c : {Case{1.0f, 1000}, Case{2.0f, 500}, Case{0.5f, 2000}}) {
        SCOPED_TRACE(c.Pitch);
        // Each case opens a fresh stream. The previous case's channel has already ended, so it
        // adds no voice here.
        Channel channel = Play(Open(OneSecond()));
        ASSERT_EQ(system->SetPitch(channel, c.Pitch), EngineResult::Ok);
        Render(Ms(c.EndMs) - 1);
        EXPECT_TRUE(Playing(channel));
        Render(1);
        EXPECT_FALSE(Playing(channel));
    }
}

// Every case starts at pitch 2 so that a refused call which quietly changed the rate would show in
// the position and in the end time.
TEST_F(ChannelTest, APitchOfZeroOrBelowIsRefusedAndTheChannelKeepsItsRate) {
    // A channel held still would never end; a negative rate has no meaning.
    for (float pitch : {0.0f, -0.0f, -1.0f, -1.0e-30f}) {
        SCOPED_TRACE(pitch);
        Channel channel = Play(Open(OneSecond()));
        ASSERT_EQ(system->SetPitch(channel, 2.0f), EngineResult::Ok);
        Render(Ms(100));
        EXPECT_EQ(system->SetPitch(channel, pitch), EngineResult::InvalidParam);
        Render(Ms(100));
        // 400 ms into the source: 100 ms of output before the refused call and 100 ms after it,
        // each moving 200 ms through the source at pitch 2.
        EXPECT_EQ(Position(channel), 400u);
        // The 600 ms of source left take 300 ms at pitch 2, so the channel ends exactly here.
        Render(Ms(300));
        EXPECT_FALSE(Playing(channel));
    }
}

TEST_F(ChannelTest, LoopingKeepsThePositionInsideTheLength) {
    // 4800 frames at 48 kHz need no resampling, so the loop length is exactly 100 ms of output.
    Channel channel = Play(Open(MakeWav(Constant(4800, {0.5f}), 1, 48000)));  // 100 ms
    ASSERT_EQ(system->SetMode(channel, LoopMode::Normal), EngineResult::Ok);
    LoopMode mode = LoopMode::Off;
    ASSERT_EQ(system->GetMode(channel, mode), EngineResult::Ok);
    EXPECT_EQ(mode, LoopMode::Normal);
    // The 30 ms step lands exactly on the loop end (70 + 30 = 100). The position must wrap to 0
    // there rather than end the channel or report 100.
    for (uint32_t step : {70u, 30u, 250u}) {
        std::vector<float> out = Render(Ms(step));
        EXPECT_TRUE(Playing(channel));
        EXPECT_LT(Position(channel), 100u);
        // A mono constant of 0.5 at the default centre pan gives about 0.354 on the left. Silent
        // frames at the seam would pull the block's RMS down.
        EXPECT_GT(Rms(out, 0, 0, Ms(step)), 0.3);  // no gap at the seam
    }
    EXPECT_EQ(Position(channel), 50u);  // 350 ms into a 100 ms loop

    // Turning the loop off at position 50 leaves 50 ms, so the next render plays the channel out.
    ASSERT_EQ(system->SetMode(channel, LoopMode::Off), EngineResult::Ok);
    Render(Ms(50));
    EXPECT_FALSE(Playing(channel));
    // The failed call also overwrites `mode`. It held Normal from the earlier GetMode, and the
    // refused call resets it to Off.
    EXPECT_EQ(system->GetMode(channel, mode), EngineResult::InvalidHandle);
    EXPECT_EQ(mode, LoopMode::Off);
}

TEST_F(ChannelTest, PositionMovesWithPlaybackAndSeeksInsideTheStream) {
    Stream stream = Open(OneSecond());
    uint32_t length = 0;
    ASSERT_EQ(system->GetLength(stream, length), EngineResult::Ok);
    // The length is in milliseconds of the source: 24000 frames at 24 kHz make 1000.
    EXPECT_EQ(length, 1000u);
    Channel channel = Play(stream);
    Render(Ms(250));
    EXPECT_EQ(Position(channel), 250u);

    ASSERT_EQ(system->SetPosition(channel, 600), EngineResult::Ok);
    EXPECT_EQ(Position(channel), 600u);
    Render(Ms(100));
    EXPECT_EQ(Position(channel), 700u);

    // Valid positions run from 0 to 999, one below the length. A refused seek leaves the position
    // where it was.
    EXPECT_EQ(system->SetPosition(channel, 1000), EngineResult::InvalidPosition);
    EXPECT_EQ(system->SetPosition(channel, 5000), EngineResult::InvalidPosition);
    EXPECT_EQ(Position(channel), 700u);
    // 999 leaves 1 ms of source, which is 48 output frames, so Ms(2) = 96 frames is enough to end
    // the channel.
    ASSERT_EQ(system->SetPosition(channel, 999), EngineResult::Ok);
    Render(Ms(2));
    EXPECT_FALSE(Playing(channel));
}

TEST_F(ChannelTest, PausedChannelsKeepTheirPlaceSilently) {
    Channel channel;
    // The `true` argument starts the channel paused, so no frame of it is mixed before SetPaused.
    ASSERT_EQ(system->PlaySound(Open(OneSecond()), {}, true, channel), EngineResult::Ok);
    bool paused = false;
    ASSERT_EQ(system->GetPaused(channel, paused), EngineResult::Ok);
    EXPECT_TRUE(paused);
    std::vector<float> out = Render(Ms(300));
    // Exactly zero, not just quiet: a paused channel contributes nothing to the mix.
    EXPECT_EQ(Rms(out, 0, 0, Ms(300)), 0.0);
    EXPECT_EQ(Position(channel), 0u);
    EXPECT_TRUE(Playing(channel));  // a paused channel counts as playing

    ASSERT_EQ(system->SetPaused(channel, false), EngineResult::Ok);
    out = Render(Ms(300));
    EXPECT_GT(Rms(out, 0, 0, Ms(300)), 0.3);
    EXPECT_EQ(Position(channel), 300u);
    // Pausing mid-stream must hold the position at 300 ms through the next render.
    system->SetPaused(channel, true);
    Render(Ms(100));
    EXPECT_EQ(Position(channel), 300u);
}

TEST_F(ChannelTest, CallsOnAnEndedChannelFailHarmlessly) {
    Stream stream = Open(OneSecond());
    Channel stopped = Play(stream);
    // Stopping the first channel first lets the next play reuse its place. `next` plays its own
    // stream, so this is not the restart case.
    ASSERT_EQ(system->Stop(stopped), EngineResult::Ok);
    // The next channel may take the same place; the old handle must not reach it.
    Channel next = Play(Open(OneSecond()));
    ASSERT_FALSE(stopped == next);

    // The outputs hold non-default values before the calls. The asserts below show that each
    // failing getter still writes false or 0.
    bool flag = true;
    uint32_t ms = 7;
    LoopMode mode = LoopMode::Normal;
    EXPECT_EQ(system->IsPlaying(stopped, flag), EngineResult::InvalidHandle);
    EXPECT_FALSE(flag);
    EXPECT_EQ(system->GetPosition(stopped, ms), EngineResult::InvalidHandle);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(system->GetMode(stopped, mode), EngineResult::InvalidHandle);
    EXPECT_EQ(system->Stop(stopped), EngineResult::InvalidHandle);
    EXPECT_EQ(system->SetVolume(stopped, 0.0f), EngineResult::InvalidHandle);
    EXPECT_EQ(system->SetPaused(stopped, true), EngineResult::InvalidHandle);
    EXPECT_EQ(system->SetPosition(stopped, 10), EngineResult::InvalidHandle);
    // A default handle and one built from arbitrary values are refused just like a stale one.
    EXPECT_EQ(system->SetPan(Channel{}, 0.0f), EngineResult::InvalidHandle);
    EXPECT_EQ(system->SetPitch(Channel{99, 1}, 1.0f), EngineResult::InvalidHandle);

    EXPECT_TRUE(Playing(next));
    system->SetMixLevelsOutput(next, 1.0f, 1.0f);
    // SetVolume(stopped, 0) above must not have reached `next`. With mix levels of 1 it still
    // outputs the stream's 0.5.
    EXPECT_NEAR(Render(Ms(10)).back(), 0.5f, 1e-4f);

    // A channel that ran to its end is as stale as a stopped one.
    Render(Ms(1000));
    EXPECT_EQ(system->SetVolume(next, 1.0f), EngineResult::InvalidHandle);
    EXPECT_EQ(system->GetChannelsPlaying(), 0);
}

TEST_F(ChannelTest, AReleasedStreamEndsItsChannelAndRefusesUse) {
    Stream stream = Open(OneSecond());
    Channel channel = Play(stream);
    ASSERT_EQ(system->ReleaseStream(stream), EngineResult::Ok);
    // Releasing the stream ends its channel at once, without any render.
    EXPECT_FALSE(Playing(channel));
    uint32_t length = 5;
    EXPECT_EQ(system->GetLength(stream, length), EngineResult::InvalidHandle);
    // The refused call writes 0 over the 5 set before it.
    EXPECT_EQ(length, 0u);
    Channel again;
    EXPECT_EQ(system->PlaySound(stream, {}, false, again), EngineResult::InvalidHandle);
    EXPECT_TRUE(again.IsNull());
    EXPECT_EQ(system->ReleaseStream(stream), EngineResult::InvalidHandle);
    EXPECT_EQ(Rms(Render(Ms(10)), 0, 0, Ms(10)), 0.0);
}

TEST_F(ChannelTest, PlayingAStreamAgainRestartsIt) {
    Stream stream = Open(OneSecond());
    Channel first = Play(stream);
    Render(Ms(400));
    // The same stream played again moves to a new channel and starts over. It does not add a
    // second voice.
    Channel second = Play(stream);
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(Position(second), 0u);
    EXPECT_EQ(system->GetChannelsPlaying(), 1);
    // Had it continued from 400 ms, the stream would have ended after 600 ms. 999 ms shows it
    // restarted from 0.
    Render(Ms(999));
    EXPECT_TRUE(Playing(second));
}

TEST_F(ChannelTest, ChannelsMoveBetweenGroups) {
    ChannelGroup quiet;
    system->CreateChannelGroup("quiet", quiet);
    system->SetVolume(quiet, 0.0f);
    Channel channel = Play(Open(OneSecond()));
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    ASSERT_EQ(system->SetChannelGroup(channel, quiet), EngineResult::Ok);
    // Exactly 0 at the last sample: within 10 ms the group's volume of 0 has fully applied.
    EXPECT_EQ(Render(Ms(10)).back(), 0.0f);
    // A default group handle takes the channel out of the silent group, and it is heard at the
    // stream's 0.5 again.
    ASSERT_EQ(system->SetChannelGroup(channel, {}), EngineResult::Ok);
    EXPECT_NEAR(Render(Ms(10)).back(), 0.5f, 1e-4f);
}

TEST(ChannelLimit, PlayingBeyondTheLimitIsRefused) {
    SystemSettings settings;
    settings.Output = OutputKind::Offline;
    // No sample rate is set here, so the engine's default rate is used.
    settings.MaxChannels = 2;
    auto system = System::Create(settings);
    ASSERT_EQ(system->Init(), EngineResult::Ok);
    Channel channel;
    // Each play gets its own stream: playing one stream twice would restart it on one channel
    // instead of taking a second.
    for (int i = 0; i < 2; ++i) {
        Stream stream;
        system->CreateStream(OneSecond(), stream);
        ASSERT_EQ(system->PlaySound(stream, {}, false, channel), EngineResult::Ok);
    }
    Stream third;
    system->CreateStream(OneSecond(), third);
    EXPECT_EQ(system->PlaySound(third, {}, false, channel), EngineResult::NoFreeChannels);
    // The refused play resets `channel` to null even though it held the second play's handle.
    EXPECT_TRUE(channel.IsNull());
}

}  // namespace
}  // namespace wembric::engine::testing
