/*
 * Exercises Sound end to end on the Offline engine. It covers the gain and pan formulas, setter
 * clamping, loading encrypted WAV and Ogg fixtures, channel settings, looping and pausing,
 * replacement on reload, and missing or refused names. It also covers the byte cache's size,
 * recency order and use from two threads, engine registration, and SoundFileCipher's name-based
 * password. Each TEST_F gets a fresh temporary sounds folder from SoundFolderTest. Levels are
 * judged by peaks of rendered output, usually after a short Render that lets a changed level
 * settle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "framework/core/AudioEngineLink.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundFileCipher.h"
#include "framework/sound/engine/OggEncoder.h"

namespace wembric {
namespace {

using testing::MakeWav;
using SoundTest = testing::SoundFolderTest;

// Returns the FileNotFoundException message, or "loaded" when Load returns; any other exception
// escapes and fails the calling test.
std::string LoadFailure(const std::string& name) {
    Sound sound;
    try {
        sound.Load(name);
    } catch (const Sound::FileNotFoundException& failure) {
        return failure.what();
    }
    return "loaded";
}

TEST(SoundMath, VolumeToGain) {
    struct Case {
        float x, gain;
    };
    // The expected gains fit (e^x − 1)/(e − 1): x = 0.5 gives 0.6487/1.7183 ≈ 0.3775, and x = 2
    // gives 6.389/1.7183 ≈ 3.718.
    for (Case c : {Case{0, 0}, Case{0.5f, 0.3775f}, Case{1, 1}, Case{2, 3.718f}, Case{0.25f, 0.1653f}}) {
        EXPECT_NEAR(Sound::VolumeToGain(c.x), c.gain, 5e-4) << c.x;
    }
}

TEST(SoundMath, CustomPanFormula) {
    struct Case {
        float x;
        bool negative;
        float result;
    };
    for (Case c : {Case{0, false, 0}, Case{0.25f, false, 0.6f}, Case{-0.49f, true, -0.84f}, Case{0.8f, false, 1},
                   Case{-1, true, -1}, Case{0.694f, false, 0.9997f}}) {
        EXPECT_NEAR(Sound::CustomPanFormula(c.x, c.negative), c.result, 1e-3) << c.x;
    }
}

TEST_F(SoundTest, SettersStoreClampedValues) {
    struct Case {
        const char* what;
        float value;
        float stored;
    };
    Sound sound;
    // Pan is expected to clamp to ±100, volume only to a floor of 0, and pitch not at all in
    // either direction.
    for (Case c : {Case{"pan", 150, 100}, Case{"pan", -300, -100}, Case{"pan", -25, -25}, Case{"volume", -5, 0},
                   Case{"volume", 200, 200}, Case{"pitch", 250, 250}, Case{"pitch", -10, -10}}) {
        std::string what = c.what;
        if (what == "pan") sound.SetPan(c.value);
        if (what == "volume") sound.SetVolume(c.value);
        if (what == "pitch") sound.SetPitch(c.value);
        // Reads the stored fields directly, so this checks the clamping in the setters rather than
        // anything the engine reports.
        float stored = what == "pan" ? sound.Pan : what == "volume" ? sound.Volume : sound.Pitch;
        EXPECT_EQ(stored, c.stored) << what << " " << c.value;
    }
}

TEST_F(SoundTest, LoadsAnEncryptedFileAndPlaysItWithItsLevels) {
    WriteSound("Menu/Tone.wav", 1000, 0.1f);
    Sound sound;
    sound.Load("Menu/Tone.wav");
    ASSERT_FALSE(sound.Stream.IsNull());
    EXPECT_EQ(sound.GetLength(), 1000u);

    sound.Play(false, false);
    // A new channel sends the full level to both sides; any pan then follows the pan law.
    float direct = Peak(50, 0);
    EXPECT_NEAR(Peak(50, 1), direct, 1e-4f);
    sound.SetPan(0);
    // Discards a short block so the level change from SetPan has settled before centre is measured
    // as the reference.
    Render(10);
    float centre = Peak(20, 0);
    EXPECT_GT(centre, 0.01f);

    struct Case {
        float pan;
        Sound::PanMode mode;
        bool leftSilent, rightSilent;
    };
    // Normal pan silences the far side only at ±100, while the custom formula already does so at
    // 80 and −70, matching CustomPanFormula reaching full scale by 0.8 above.
    for (Case c : {Case{-100, Sound::PanMode::Normal, false, true}, Case{100, Sound::PanMode::Normal, true, false},
                   Case{80, Sound::PanMode::Normal, false, false}, Case{80, Sound::PanMode::CustomFormula, true, false},
                   Case{-70, Sound::PanMode::CustomFormula, false, true}}) {
        sound.UseCustomPan = c.mode;
        sound.SetPan(c.pan);
        Render(10);  // let any level ramp settle
        EXPECT_EQ(Peak(20, 0) < 1e-4f, c.leftSilent) << c.pan;
        EXPECT_EQ(Peak(20, 1) < 1e-4f, c.rightSilent) << c.pan;
    }

    sound.UseCustomPan = Sound::PanMode::Normal;
    sound.SetPan(0);
    sound.SetVolume(50);
    Render(10);
    // Ratios match VolumeToGain(0.5) and VolumeToGain(2), so a volume of 50 or 200 acts as x = 0.5
    // or 2 relative to the centred reference.
    EXPECT_NEAR(Peak(20, 0) / centre, 0.3775f, 0.01f);
    sound.SetVolume(200);
    Render(10);
    EXPECT_NEAR(Peak(20, 0) / centre, 3.718f, 0.05f);
}

TEST_F(SoundTest, LoadsAnEncryptedOggFile) {
    std::vector<float> samples(22050);  // half a second at 44100 Hz
    // A sine of amplitude 0.3 at 0.05 radians per sample, so the rendered peak should clear 0.1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    std::vector<uint8_t> ogg = engine::EncodeOggVorbis(samples, 1, 44100);
    ASSERT_FALSE(ogg.empty());
    WriteRaw("Menu/Logo.ogg", SoundFileCipher::Encrypt(ogg, "Menu/Logo.ogg"));
    Sound sound;
    sound.Load("Menu/Logo.ogg");
    ASSERT_FALSE(sound.Stream.IsNull());
    // 22050 samples at 44100 Hz is 500 ms; the test allows 1 ms either way.
    EXPECT_NEAR(sound.GetLength(), 500u, 1u);
    sound.Play(false, false);
    EXPECT_GT(Peak(100, 0), 0.1f);
}

TEST_F(SoundTest, ValuesSetBeforePlayReachTheNewChannel) {
    WriteSound("tone.wav", 1000);
    Sound sound;
    // Pitch and pan are set before Load and Play, so the test shows they are carried onto the
    // channel Play creates.
    sound.SetPitch(200);
    sound.SetPan(-100);
    sound.Load("tone.wav");
    sound.Play(false, false);
    EXPECT_LT(Peak(100, 1), 1e-4f);  // panned full left
    // After 100 + 300 ms at double speed, 800 ms of the 1000 ms sound is used; the next 150 ms
    // takes it to 1100 ms, past its end.
    Render(300);
    bool playing = false;
    sound.System().IsPlaying(sound.Channel, playing);
    EXPECT_TRUE(playing);
    Render(150);  // twice as fast: the 1 s sound ends at 500 ms
    sound.System().IsPlaying(sound.Channel, playing);
    EXPECT_FALSE(playing);
}

TEST_F(SoundTest, PausedStartAndLooping) {
    WriteSound("loop.wav", 100);
    Sound sound;
    sound.Load("loop.wav");
    // These checks show the first argument sets looping and the second pauses; a false second
    // argument does not clear Paused.
    sound.Play(true, true);
    EXPECT_TRUE(sound.Paused);
    EXPECT_TRUE(sound.IsLooping());
    sound.Play(false, false);
    EXPECT_TRUE(sound.Paused) << "an unpaused start leaves Paused as it was";
    EXPECT_FALSE(sound.IsLooping());
    sound.Play(true, false);
    // Rendering 350 ms of a 100 ms looping sound checks that looping survives several passes.
    Render(350);
    EXPECT_TRUE(sound.IsLooping());
    sound.Free();
    EXPECT_FALSE(sound.IsLooping());
    EXPECT_TRUE(sound.Stream.IsNull());
    EXPECT_EQ(sound.BufferHandle, nullptr);
}

TEST_F(SoundTest, LoadingAgainEndsTheFirstSound) {
    WriteSound("a.wav", 1000);
    WriteSound("b.wav", 1000);
    Sound sound;
    sound.Load("a.wav");
    sound.Play(false, false);
    engine::Channel first = sound.Channel;
    auto firstBytes = sound.BufferHandle;
    // Loading again is expected to stop the playing channel, leave no channel until the next Play,
    // and point BufferHandle at the cache's entry for the new name.
    sound.Load("b.wav");
    bool playing = true;
    sound.System().IsPlaying(first, playing);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(sound.Channel.IsNull());
    EXPECT_NE(sound.BufferHandle, firstBytes);
    EXPECT_EQ(sound.BufferHandle, Sound::Cache().Get("b.wav"));
}

TEST_F(SoundTest, MissingAndRefusedNamesFailAsFileNotFound) {
    WriteSound("inside.wav", 10);
    // Written under Root, outside the base path, and encrypted under a name with the same stem so
    // only the path decides the outcome.
    WriteRaw("../outside.wav", SoundFileCipher::Encrypt(MakeWav(10, 0.1f), "outside.wav"));
    ASSERT_TRUE(std::filesystem::exists(Root / "outside.wav"));
    const std::string base = Folder.string();
    struct Case {
        std::string name;
        std::string message;
    };
    // Covers a missing file, a parent-folder escape, a path through a nonexistent subfolder, an
    // absolute path and the empty name. Each message joins base path and name with "/" exactly as
    // given, and no failing name may be left in the cache.
    for (const Case& c : std::vector<Case>{
             {"Menu/Missing.ogg", "Could not load " + base + "/Menu/Missing.ogg. File does not exist."},
             {"../outside.wav", "Could not load " + base + "/../outside.wav. File does not exist."},
             {"Menu/../inside.wav", "Could not load " + base + "/Menu/../inside.wav. File does not exist."},
             {(Root / "outside.wav").string(), "Could not load " + (Root / "outside.wav").string() + ". File does not exist."},
             {"", "Could not load " + base + "/. File does not exist."},
         }) {
        EXPECT_EQ(LoadFailure(c.name), c.message) << c.name;
        EXPECT_FALSE(Sound::Cache().Contains(c.name));
    }
    EXPECT_EQ(LoadFailure("inside.wav"), "loaded");
}

TEST_F(SoundTest, WithoutBasePathTheNameIsThePath) {
    Sound::LoadOptions.BasePath.clear();
    EXPECT_EQ(LoadFailure("no-such-folder/x.ogg"), "Could not load no-such-folder/x.ogg. File does not exist.");
}

TEST_F(SoundTest, FailedLoadsAreNotCached) {
    // Encrypted under another name's password. About one such file in 256 still passes the padding
    // check, as its fresh salt falls, and decrypts to noise: the file taken is one whose decryption
    // fails.
    SoundFileCipher::Bytes container;
    for (bool fails = false; !fails;) {
        container = SoundFileCipher::Encrypt(MakeWav(10, 0.1f), "right.wav");
        try {
            SoundFileCipher::Decrypt(container, "wrong.wav");
        } catch (const EncryptionProvider::DecryptionFailedException&) {
            fails = true;
        }
    }
    WriteRaw("wrong.wav", container);
    Sound sound;
    EXPECT_THROW(sound.Load("wrong.wav"), EncryptionProvider::DecryptionFailedException);
    EXPECT_FALSE(Sound::Cache().Contains("wrong.wav"));
    // A failed decryption leaves the cache usable, and a missing file is not remembered: writing
    // it afterwards lets the same name load.
    EXPECT_EQ(LoadFailure("later.wav"), "Could not load " + (Folder / "later.wav").string() + ". File does not exist.");
    WriteSound("later.wav", 10);
    EXPECT_EQ(LoadFailure("later.wav"), "loaded");
    EXPECT_TRUE(Sound::Cache().Contains("later.wav"));
}

TEST_F(SoundTest, NotDecodableBytesLeaveTheStreamNull) {
    // Sixty-four bytes of 7 decrypt fine but are no audio format, so Load returns without throwing
    // and leaves Stream null.
    WriteRaw("junk.ogg", SoundFileCipher::Encrypt(std::vector<uint8_t>(64, 7), "junk.ogg"));
    Sound sound;
    sound.Load("junk.ogg");
    EXPECT_TRUE(sound.Stream.IsNull());
    sound.Play(false, false);  // harmless
    EXPECT_TRUE(sound.Channel.IsNull());
}

TEST_F(SoundTest, CacheKeepsThe128MostRecentlyUsedFiles) {
    // With encryption off the file bytes are the cached bytes, which lets the cache tests compare
    // contents directly.
    Sound::LoadOptions.Encrypted = false;
    auto name = [](int i) { return "n" + std::to_string(i) + ".wav"; };
    for (int i = 0; i < 128; ++i) WriteRaw(name(i), MakeWav(1, 0.1f));
    for (int i = 0; i < 128; ++i) Sound::Cache().Get(name(i));
    EXPECT_EQ(Sound::Cache().Count(), 128u);

    // A hit reads nothing: it still answers after its file is gone, and becomes the most recent.
    std::filesystem::remove(Folder / name(0));
    Sound::Cache().Get(name(0));
    // The 129th name evicts the least recently used entry, which is n1 because n0 was just
    // refreshed.
    WriteRaw(name(128), MakeWav(1, 0.1f));
    Sound::Cache().Get(name(128));

    std::vector<std::string> names = Sound::Cache().Names();
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(names[0], name(128));
    EXPECT_EQ(names[1], name(0));
    // Names lists newest first, so with n1 gone the oldest left is n2.
    EXPECT_EQ(names.back(), name(2));
    EXPECT_FALSE(Sound::Cache().Contains(name(1)));
    // The dropped entry is read again from its file.
    std::filesystem::remove(Folder / name(1));
    // Removing the file proves the dropped name is looked up on disk again instead of answered
    // from memory.
    EXPECT_THROW(Sound::Cache().Get(name(1)), Sound::FileNotFoundException);
}

TEST_F(SoundTest, CacheKeysAreCaseSensitive) {
    Sound::LoadOptions.Encrypted = false;
    WriteRaw("Beep.wav", {1, 2, 3});
    WriteRaw("beep.wav", {4, 5});
    EXPECT_EQ(*Sound::Cache().Get("Beep.wav"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(*Sound::Cache().Get("beep.wav"), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(Sound::Cache().Count(), 2u);
}

TEST_F(SoundTest, TwoThreadsLoadThroughTheCache) {
    Sound::LoadOptions.Encrypted = false;
    constexpr int Names = 160;  // more than the cache holds, so entries are dropped while loading
    for (int i = 0; i < Names; ++i) {
        std::vector<uint8_t> bytes = MakeWav(1, 0.1f);
        // A trailing index byte tags each file, so a thread can tell it received the bytes of the
        // name it asked for.
        bytes.push_back(static_cast<uint8_t>(i));
        WriteRaw("t" + std::to_string(i) + ".wav", bytes);
    }
    std::atomic<int> wrong{0};
    auto body = [&](int start) {
        Sound sound;
        for (int round = 0; round < 3 * Names; ++round) {
            // A step of 7 is coprime with 160, so each thread visits every index exactly three
            // times over 480 rounds, the two starting 3 apart.
            int i = (start + round * 7) % Names;
            sound.Load("t" + std::to_string(i) + ".wav");
            if (!sound.BufferHandle || sound.BufferHandle->back() != static_cast<uint8_t>(i) || sound.Stream.IsNull()) {
                ++wrong;
            }
        }
    };
    std::thread first(body, 0);
    std::thread second(body, 3);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // After all loads the cache is expected to hold exactly its 128 entries.
    EXPECT_EQ(Sound::Cache().Count(), 128u);
}

TEST_F(SoundTest, TheEngineIsRegisteredWithTheRunLoop) {
    EXPECT_TRUE(AudioEngineLink::Exists());
    EXPECT_EQ(Sound::FmodSystem()->GetOutput(), engine::OutputKind::Offline);
    // A second InitializeSystem while the engine exists is expected to throw logic_error.
    EXPECT_THROW(Sound::InitializeSystem(engine::OutputKind::Offline), std::logic_error);
    AudioEngineLink::Release();
    EXPECT_FALSE(AudioEngineLink::Exists());
    // Once the link is released, the engine reports NotInitialized on Update instead of running.
    EXPECT_EQ(Sound::FmodSystem()->Update(), engine::EngineResult::NotInitialized);
}

TEST(SoundFileCipher, PasswordDependsOnTheNameStemOnly) {
    EXPECT_EQ(SoundFileCipher::Password("Menu/Music.ogg"), SoundFileCipher::Password("Music.ogg"));
    EXPECT_EQ(SoundFileCipher::Password("Menu/Music.ogg"), SoundFileCipher::Password("Other/Music.wav"));
    EXPECT_NE(SoundFileCipher::Password("Menu/Music.ogg"), SoundFileCipher::Password("Menu/music.ogg"));
    // Besides depending only on the case-sensitive stem, the password is expected to be 64
    // characters long.
    EXPECT_EQ(SoundFileCipher::Password("x.ogg").size(), 64u);
    auto container = SoundFileCipher::Encrypt(std::vector<uint8_t>{9, 8, 7}, "Game/Ball.ogg");
    // Decrypting with SoundFilePassword of the bare stem name shows Sound derives the same
    // password as SoundFileCipher for a path with folders.
    EXPECT_EQ(EncryptionProvider::Decrypt(container, Sound::SoundFilePassword("Ball.ogg")),
              (std::vector<uint8_t>{9, 8, 7}));
}

}  // namespace
}  // namespace wembric
