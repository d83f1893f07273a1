// A program folder for the tests of the room, the ball and the point counter: the current
// directory is a fresh temporary folder holding a short sound under every name the session's
// world plays; sound plays on an offline engine; new options and game data are loaded; the normal
// mode runs; the shared random source is seeded; and every play and slot removal on the world and
// object sounds is logged. Frames are stepped by hand through the frame-delta timers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/RandomSource.h"
#include "framework/core/Timers.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/points/GamePointCounter.h"
#include "game/storage/DataStorage.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace vantorel::testing {

// One sound heard: the manager's name ("world" or "object"), the file, where and how.
struct HeardSound {
    std::string Manager;
    std::string File;
    bool Positional = false;
    float X = 0;
    float Y = 0;
    float Pitch = 100;
    bool Looping = false;
};

class WorldTestRoom {
public:
    explicit WorldTestRoom(uint32_t seed = 7) {
        for (const std::string& name : SoundNames()) folder_.WriteSound(name);
        DataStorage::ResetForTests();
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::GameData = std::make_unique<GameDataStorage>();
        Globals::ResetForTests();
        GameMode::Current = &GameMode::Normal;
        wembric::RandomSource::Seed(seed);
        Listen("world", *Globals::WorldSounds());
        Listen("object", *Globals::ObjectSounds());
    }

    ~WorldTestRoom() {
        GameMode::Current = nullptr;
        Globals::ResetForTests();
        DataStorage::ResetForTests();
    }

    WorldTestRoom(const WorldTestRoom&) = delete;
    WorldTestRoom& operator=(const WorldTestRoom&) = delete;

    GameDataStorage& Data() { return *DataStorage::GameData; }
    OptionsStorage& Options() { return *DataStorage::Options; }
    GamePointCounter& Counter() { return Globals::PointCounter(); }

    // Advances every frame-delta timer by `ms` milliseconds and lets the engine play long enough
    // (at most 50 ms: the test sounds last 10 ms) for finished sounds to free their slots.
    static void Elapse(float ms) {
        wembric::DeltaBasedTimerContract::UpdateAll(ms);
        std::vector<float> rendered;
        auto samples = static_cast<uint32_t>(std::min(ms, 50.0F) * wembric::Sound::SampleRate / 1000);
        wembric::Sound::FmodSystem()->RenderOffline(samples, rendered);
    }

    // The files heard so far whose names start with `prefix`, in order.
    std::vector<std::string> Files(const std::string& prefix = "") const {
        std::vector<std::string> files;
        for (const auto& sound : Heard) {
            if (sound.File.rfind(prefix, 0) == 0) files.push_back(sound.File);
        }
        return files;
    }

    // The sounds heard so far whose names start with `prefix`.
    std::vector<HeardSound> Sounds(const std::string& prefix) const {
        std::vector<HeardSound> sounds;
        for (const auto& sound : Heard) {
            if (sound.File.rfind(prefix, 0) == 0) sounds.push_back(sound);
        }
        return sounds;
    }

    void ClearHeard() {
        Heard.clear();
        DestroyedSlots.clear();
    }

    std::vector<HeardSound> Heard;
    // Ids of the slots destroyed with their event, per manager ("world:12").
    std::vector<std::string> DestroyedSlots;

private:
    void Listen(const std::string& name, wembric::SoundManager& manager) {
        // The session hears the whole room, as the pan set-up gives it.
        manager.SetMaxDistance(1000);
        manager.SoundPlayed.Subscribe([this, name](wembric::SoundManager*,
                                                   const wembric::SoundManager::SoundPlayedEventArgs& args) {
            Heard.push_back({name, args.File, false, 0, 0, args.Pitch, args.Looping});
        });
        manager.SoundPlayed2D.Subscribe([this, name](wembric::SoundManager*,
                                                     const wembric::SoundManager::SoundPlayed2DEventArgs& args) {
            Heard.push_back({name, args.File, true, args.X, args.Y, args.Pitch, args.Looping});
        });
        manager.SoundSlotDestroyed.Subscribe([this, name](wembric::SoundManager*,
                                                          const wembric::SoundManager::SoundSlotEventArgs& args) {
            DestroyedSlots.push_back(name + ":" + std::to_string(args.Id));
        });
    }

    static std::vector<std::string> SoundNames() {
        std::vector<std::string> names{
            "Ball/BallLoop1.ogg",        "Ball/BallLoop2.ogg",
            "Ball/BallHit1.ogg",         "Ball/BallHit2.ogg",
            "Bonuses/Bonus1.ogg",        "Bonuses/Bonus2.ogg",
            "Bonuses/PowerupBeep.ogg",   "Objects/ObjectDestroy.ogg",
            "Objects/Mine/Explode.ogg",  "Skills/ImmaterialityEffectOn.ogg",
            "Skills/ImmaterialityEffectOff.ogg", "Skills/SuperElasticityEffectOn.ogg",
            "Skills/SuperElasticityEffectOff.ogg", "Skills/BallMagnet.ogg",
            "Skills/ShadowStrikeLoop.ogg", "Game/ScoresUnder.ogg",
            "Game/FineStanding.ogg",     "Game/FineSwinging.ogg",
            "Game/BallHitSuccess.ogg",
        };
        for (int n = 1; n <= 4; ++n) names.push_back("Ball/BallBounce" + std::to_string(n) + ".ogg");
        for (int n = 1; n <= 3; ++n) {
            names.push_back("Player/BallCatched" + std::to_string(n) + ".ogg");
            names.push_back("Skills/ShadowStrikeHit" + std::to_string(n) + ".ogg");
        }
        for (const char* kind : {"Closet", "Dish", "DishCloset", "Glass", "Lightbulb", "Mine", "Radio", "Television"}) {
            std::string folder = std::string("Objects/") + kind + "/";
            names.push_back(folder + "Loop.ogg");
            names.push_back(folder + "Destroy.ogg");
            for (int n = 1; n <= 4; ++n) names.push_back(folder + "Bounce" + std::to_string(n) + ".ogg");
        }
        return names;
    }

    wembric::testing::OfflineSoundFolder folder_{"vantorel-world-", "sounds", true};
};

}  // namespace vantorel::testing
