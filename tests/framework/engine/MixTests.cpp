// Levels of the mix: pan and mix levels for mono and stereo streams, volume, groups, clamping and
// the refusal of values that must never reach the mix.
#include <cmath>
#include <limits>

#include "EngineFixtures.h"

namespace wembric::engine::testing {
namespace {

using MixTest = OfflineEngine;

constexpr float Tolerance = 1e-4f;
// About 0.3536: at pan 0 both sides get a gain of cos(π/4) = sin(π/4) = √0.5.
const float CentreMono = 0.5f * std::sqrt(0.5f);  // constant power at the centre

// Plays a constant stream, applies the change and reads the steady output frame (after the ramp).
std::pair<float, float> SteadyFrame(const std::vector<float>& out) { return {out[out.size() - 2], out.back()}; }

// Name feeds SCOPED_TRACE. Left and Right are the expected steady output of a constant source.
struct PanCase {
    const char* Name;
    int Channels;
    float Pan;
    float Left;
    float Right;
};

// Mono follows left = 0.5·cos θ and right = 0.5·sin θ with θ = (pan + 1)·π/4, so pan −0.5 gives θ
// = π/8. Stereo scales only the far side by 1 − |pan|: at pan 0.5 the left falls from 0.5 to 0.25.
TEST_F(MixTest, PanIsConstantPowerForMonoAndBalanceForStereo) {
    const PanCase cases[] = {
        {"mono left", 1, -1.0f, 0.5f, 0.0f},
        {"mono centre", 1, 0.0f, CentreMono, CentreMono},
        {"mono right", 1, 1.0f, 0.0f, 0.5f},
        {"mono beyond right is clamped", 1, 7.0f, 0.0f, 0.5f},
        {"mono half left", 1, -0.5f, 0.5f * std::cos(0.125f * std::numbers::pi_v<float>),
         0.5f * std::sin(0.125f * std::numbers::pi_v<float>)},
        {"stereo left", 2, -1.0f, 0.5f, 0.0f},
        {"stereo centre", 2, 0.0f, 0.5f, 0.25f},
        {"stereo half right", 2, 0.5f, 0.25f, 0.25f},
        {"stereo right", 2, 1.0f, 0.0f, 0.25f},
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stereo sides differ (0.5 and 0.25), so a swap or a mix-down of the two would show.
        std::vector<float> frame = c.Channels == 1 ? std::vector<float>{0.5f} : std::vector<float>{0.5f, 0.25f};
        Channel channel = Play(Open(MakeWav(Constant(OutputRate, frame), c.Channels, OutputRate)));
        ASSERT_EQ(system->SetPan(channel, c.Pan), EngineResult::Ok);
        // The gain ramps after SetPan. The last frame of 20 ms is read once the ramp has settled.
        auto [left, right] = SteadyFrame(Render(Ms(20)));
        EXPECT_NEAR(left, c.Left, Tolerance);
        EXPECT_NEAR(right, c.Right, Tolerance);
        // Stopping the channel keeps the next case's output free of this voice.
        system->Stop(channel);
    }
}

TEST_F(MixTest, TheLastOfMixLevelsAndPanWins) {
    Channel channel = Play(Open(MakeWav(Constant(OutputRate, {0.5f}), 1, OutputRate)));
    // Levels of 1 on both sides bypass the constant-power centre, so each side carries the full
    // 0.5.
    ASSERT_EQ(system->SetMixLevelsOutput(channel, 1.0f, 1.0f), EngineResult::Ok);
    auto [left, right] = SteadyFrame(Render(Ms(10)));
    EXPECT_NEAR(left, 0.5f, Tolerance);
    EXPECT_NEAR(right, 0.5f, Tolerance);

    ASSERT_EQ(system->SetPan(channel, 1.0f), EngineResult::Ok);
    std::tie(left, right) = SteadyFrame(Render(Ms(10)));
    EXPECT_NEAR(left, 0.0f, Tolerance);
    EXPECT_NEAR(right, 0.5f, Tolerance);

    // Mix levels given after the pan replace it: 0.5 × 0.5 = 0.25 on the left.
    ASSERT_EQ(system->SetMixLevelsOutput(channel, 0.5f, 0.0f), EngineResult::Ok);
    std::tie(left, right) = SteadyFrame(Render(Ms(10)));
    EXPECT_NEAR(left, 0.25f, Tolerance);
    EXPECT_NEAR(right, 0.0f, Tolerance);
}

TEST_F(MixTest, VolumeScalesWithoutUpperLimitAndTheMixIsClamped) {
    // A stereo source at default pan passes unchanged, so the output is the sample times the gain.
    Channel channel = Play(Open(MakeWav(Constant(OutputRate, {0.25f, -0.25f}), 2, OutputRate)));
    // The gain has no upper bound, but the output is clamped: a gain of 10 gives 2.5, which is
    // held at 1, and the right side at −1.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.125f}, {1.0f, 0.25f}, {3.0f, 0.75f},
                                             {10.0f, 1.0f}, {1.0e30f, 1.0f}};
    for (auto [gain, level] : cases) {
        SCOPED_TRACE(gain);
        ASSERT_EQ(system->SetVolume(channel, gain), EngineResult::Ok);
        auto [left, right] = SteadyFrame(Render(Ms(10)));
        EXPECT_NEAR(left, level, Tolerance);
        EXPECT_NEAR(right, -level, Tolerance);
    }
}

TEST_F(MixTest, VoicesAddUpAndGainChangesRampWithoutJumps) {
    Stream a = Open(MakeWav(Constant(OutputRate, {0.25f}), 1, OutputRate));
    Stream b = Open(MakeWav(Constant(OutputRate, {0.25f}), 1, OutputRate));
    Channel first = Play(a);
    Play(b);
    system->SetMixLevelsOutput(first, 1.0f, 0.0f);
    auto [left, right] = SteadyFrame(Render(Ms(10)));
    // `first` sends 0.25 to the left only. The second, at centre pan, adds 0.25·√0.5 ≈ 0.177 to
    // each side, so the left reads about 0.427.
    EXPECT_NEAR(left, 0.25f + 0.25f * std::sqrt(0.5f), Tolerance);
    EXPECT_NEAR(right, 0.25f * std::sqrt(0.5f), Tolerance);

    system->SetVolume(first, 0.0f);
    std::vector<float> out = Render(Ms(10));
    // Consecutive left samples may differ by at most 0.01, so the 0.25 drop must spread over at
    // least 25 frames.
    for (size_t i = 1; i < out.size() / 2; ++i) {
        ASSERT_LE(std::abs(out[2 * i] - out[2 * (i - 1)]), 0.01f) << "frame " << i;
    }
    EXPECT_NEAR(out[out.size() - 2], 0.25f * std::sqrt(0.5f), Tolerance);
}

TEST_F(MixTest, GroupVolumeScalesItsChannelsAndTheMasterScalesAll) {
    ChannelGroup group;
    ASSERT_EQ(system->CreateChannelGroup("SM-test", group), EngineResult::Ok);
    Channel grouped = Play(Open(MakeWav(Constant(OutputRate, {0.5f}), 1, OutputRate)), group);
    Channel plain = Play(Open(MakeWav(Constant(OutputRate, {0.25f}), 1, OutputRate)));
    system->SetMixLevelsOutput(grouped, 1.0f, 0.0f);
    system->SetMixLevelsOutput(plain, 0.0f, 1.0f);

    ASSERT_EQ(system->SetVolume(group, 0.0f), EngineResult::Ok);
    auto [left, right] = SteadyFrame(Render(Ms(10)));
    // Exactly 0: the group's volume scales only its own channel, and `plain` feeds only the right.
    EXPECT_EQ(left, 0.0f);
    EXPECT_NEAR(right, 0.25f, Tolerance);

    ASSERT_EQ(system->SetVolume(group, 1.5f), EngineResult::Ok);
    ASSERT_EQ(system->SetVolume(system->GetMasterChannelGroup(), 0.5f), EngineResult::Ok);
    std::tie(left, right) = SteadyFrame(Render(Ms(10)));
    // 0.5 × 1.5 (group) × 0.5 (master) = 0.375. The right side is 0.25 × 0.5 from the master
    // alone.
    EXPECT_NEAR(left, 0.375f, Tolerance);
    EXPECT_NEAR(right, 0.125f, Tolerance);
}

TEST_F(MixTest, ReleasingAGroupMovesItsChannelsToTheMaster) {
    ChannelGroup group;
    ASSERT_EQ(system->CreateChannelGroup("SM-gone", group), EngineResult::Ok);
    Channel channel = Play(Open(MakeWav(Constant(OutputRate, {0.5f}), 1, OutputRate)), group);
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    system->SetVolume(group, 0.0f);
    Render(Ms(10));

    ASSERT_EQ(system->ReleaseChannelGroup(group), EngineResult::Ok);
    auto [left, right] = SteadyFrame(Render(Ms(10)));
    // With the group released, its volume of 0 no longer applies and the channel is heard at its
    // 0.5.
    EXPECT_NEAR(left, 0.5f, Tolerance);
    EXPECT_TRUE(Playing(channel));
    EXPECT_EQ(system->SetVolume(group, 1.0f), EngineResult::InvalidHandle);
    EXPECT_EQ(system->ReleaseChannelGroup(group), EngineResult::InvalidHandle);
    EXPECT_EQ(system->SetChannelGroup(channel, group), EngineResult::InvalidHandle);
    // The master is refused with InvalidParam, not InvalidHandle: its handle is valid but cannot
    // be released.
    EXPECT_EQ(system->ReleaseChannelGroup(system->GetMasterChannelGroup()), EngineResult::InvalidParam);
}

TEST_F(MixTest, ValuesThatAreNotFiniteOrNegativeNeverReachTheMix) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ChannelGroup group;
    system->CreateChannelGroup("SM-bad", group);
    // 500 Hz at 48 kHz fits exactly five periods in 10 ms, so the RMS of any 10 ms window is the
    // same whatever the phase.
    Channel channel = Play(Open(MakeWav(Sine(1.0, OutputRate, 1, 500.0, 0.5f), 1, OutputRate)), group);
    std::vector<float> before = Render(Ms(10));

    for (float bad : {nan, inf, -inf, -0.5f}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(system->SetVolume(channel, bad), EngineResult::InvalidParam);
        EXPECT_EQ(system->SetVolume(group, bad), EngineResult::InvalidParam);
        EXPECT_EQ(system->SetPitch(channel, bad), EngineResult::InvalidParam);
        EXPECT_EQ(system->SetMixLevelsOutput(channel, bad, 1.0f), EngineResult::InvalidParam);
        EXPECT_EQ(system->SetMixLevelsOutput(channel, 1.0f, bad), EngineResult::InvalidParam);
    }
    // Pan is refused only when not finite. A finite value out of range is clamped, as the 7.0 case
    // in the pan test shows.
    EXPECT_EQ(system->SetPan(channel, nan), EngineResult::InvalidParam);
    EXPECT_EQ(system->SetPan(channel, inf), EngineResult::InvalidParam);

    // The refused calls changed nothing: the next 10 ms are the same tone at the same levels.
    std::vector<float> after = Render(Ms(10));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(Rms(after, 0, 0, Ms(10)), Rms(before, 0, 0, Ms(10)), 1e-3);
    EXPECT_NEAR(Rms(after, 1, 0, Ms(10)), Rms(before, 1, 0, Ms(10)), 1e-3);
    // A 0.5 sine has an RMS of about 0.354, and the centre gain of √0.5 brings it to about 0.25.
    EXPECT_GT(Rms(after, 0, 0, Ms(10)), 0.2);
}

TEST_F(MixTest, EightBitWavReadsAtTheSameLevel) {
    // MakeWav stores 0.5 as the byte lround(64) + 128 = 192.
    Channel channel = Play(Open(MakeWav(Constant(OutputRate, {0.5f}), 1, OutputRate, 8)));
    system->SetMixLevelsOutput(channel, 1.0f, 1.0f);
    auto [left, right] = SteadyFrame(Render(Ms(10)));
    // Levels of 1 make the output equal the decoded sample, so the 8-bit read must give back 0.5
    // within 1e-6.
    EXPECT_NEAR(left, 0.5f, 1e-6f);
    EXPECT_NEAR(right, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace wembric::engine::testing
