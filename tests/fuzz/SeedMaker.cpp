// fuzz_seeds: writes the seeds of the fuzz corpus from the game's own data and code.
//
//     fuzz_seeds <corpus folder> <game-data folder of a build>
//
// From the game-data folder the data builders made: the install manifest, the encrypted theme and
// a few sounds, decrypted for the decoder harness. From the game's code: the default key
// configuration, the options and game data of a new and of a played game (as text, and encrypted
// as the game stores them), and recordings made by the sound-manager recorder over a short stretch
// of play. The language packs and the theme text are copied from assets/ as they are, and the WAV
// seeds of the decoder harness are made with sox.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "VantorelSettings.h"
#include "entities/recording/SoundManagerRecorder.h"
#include "framework/core/Timers.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/platform/AtomicFile.h"
#include "framework/sound/Sound.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/storage/DataStorage.h"
#include "game/storage/SourceGenerationContext.h"

namespace fs = std::filesystem;
using namespace wembric;
using vantorel::DataStorage;
using vantorel::GameDataStorage;
using vantorel::OptionsStorage;
using vantorel::SourceGenerationContext;

namespace {

void WriteText(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    platform::AtomicFile::WriteAllText(path, text);
}

void WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    platform::AtomicFile::WriteAllBytes(path, bytes);
}

void CopyGameData(const fs::path& gameData, const fs::path& corpus) {
    fs::create_directories(corpus / "install_manifest");
    fs::copy_file(gameData / "data/state.dat", corpus / "install_manifest/state.dat", fs::copy_options::overwrite_existing);
    fs::create_directories(corpus / "encrypted_container");
    fs::copy_file(gameData / "data/themes/default.wth", corpus / "encrypted_container/default.wth",
                  fs::copy_options::overwrite_existing);
    Sound::LoadOptions.BasePath = (gameData / "data/sounds").string();
    Sound::LoadOptions.Encrypted = true;
    for (const char* name : {"Menu/Click.ogg", "Menu/CheckboxOn.ogg", "Ball/BallLoop1.ogg"}) {
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '-');
        WriteBytes(corpus / "sound_decoder" / file, Sound::CacheLoader(name));
    }
}

void WriteRecords(const fs::path& folder, const fs::path& containers) {
    WriteText(folder / "options-new.json", SourceGenerationContext::Write(OptionsStorage{}));
    WriteText(folder / "game-data-new.json", SourceGenerationContext::Write(GameDataStorage{}));
    GameDataStorage played;
    played.Coins = 12345;
    played.JumpFeatureUnlocked = true;
    played.PowerRecoveringLevel = 3;
    played.MinObjectIncreaseLevel = 2;
    played.TimeAuraLevel = 4;
    played.LeaderAuraLevel = 5;
    played.Stats.TotalPoints.Value = 98765;
    played.Stats.TotalPoints.RewardLevel = 2;
    played.ShadowStrike.Unlocked = true;
    played.ShadowStrike.Level = 3;
    played.SkillSlots[0].SkillName = vantorel::Skill::Names::ShadowStrike;
    WriteText(folder / "game-data-played.json", SourceGenerationContext::Write(played));
    WriteBytes(containers / "settings.dat",
               EncryptionProvider::EncryptString(SourceGenerationContext::Write(OptionsStorage{}),
                                                 vantorel::settings::OptionsPassword));
    WriteBytes(containers / "save.dat", EncryptionProvider::EncryptString(SourceGenerationContext::Write(played),
                                                                         vantorel::settings::SavePassword));
}

// Twelve seconds on three managers (interface, world, objects) as a session plays them: positional
// sounds that move and change, a loop, settings changes, a pause of all slots; marks every 5 s.
void WriteRecording(const fs::path& path, bool autosaved) {
    uint64_t nanoseconds = 1'000'000'000;
    SoundManagerRecorder recorder(false, [&nanoseconds] { return nanoseconds; });
    std::shared_ptr<SoundManager> managers[3];
    for (auto& manager : managers) {
        manager = std::make_shared<SoundManager>(100, Sound::PanMode::Normal);
        recorder.AddSoundManager(manager);
    }
    auto& [ui, world, objects] = managers;
    recorder.Start(path.string(), false);
    std::shared_ptr<SoundManagerSlot> loop;
    for (int ms = 10; ms <= 12000; ms += 10) {
        nanoseconds += 10'000'000;
        DeltaBasedTimerContract::UpdateAll(10);
        switch (ms) {
            case 100: loop = world->Play("Game/Loop.ogg", true, 0, 100, 80, 0); break;
            case 500: ui->Play("Menu/Click.ogg", false, -30, 110, 100, 0); break;
            case 900: world->Play2D("Ball/Bounce.ogg", 3, -2, false, 0, 100, 90, 0, false); break;
            case 1500: world->UpdateListenerPosition(1.5f, 0, false); break;
            case 2000: objects->SetMaxDistance(12.5f); break;
            case 3000: loop->SetVolume(60); loop->SetPan(25); break;
            case 4000: objects->Play2D("Ball/Bounce.ogg", 8, 4, false, 0, 95, 100, 0, true)->UpdateCoordinates(7, 4, false); break;
            case 6000: world->PauseAllSlots(); break;
            case 6500: world->ResumeAllSlots(); break;
            case 7000: ui->SetVolume(70); objects->SetSoundPanMode(Sound::PanMode::CustomFormula); break;
            case 8000: loop->SetPitch(120); loop->SetLeftRange(0.5f); break;
            case 9000: ui->Play("Menu/Music.ogg", true, 0, 100, 100, 250); break;
            case 11000: loop->Destroy(true); break;
            default: break;
        }
        recorder.Update();
    }
    if (autosaved) {
        // What an autosave leaves behind while recording goes on: a provisional end line.
        std::string text = recorder.BuildText();
        recorder.Cancel();
        WriteText(path.parent_path() / "autosaved.txt", text);
    } else {
        recorder.Stop(0);
    }
    while (recorder.State() != SoundManagerRecorderState::Idle || recorder.IsSaving()) recorder.Update();
}

void WriteRecordings(const fs::path& folder) {
    const fs::path sounds = fuzzing::ScratchFolder() / "sounds";
    Sound::LoadOptions.BasePath = sounds.string();
    Sound::LoadOptions.Encrypted = false;
    for (const std::string& name : fuzzing::ReplaySoundNames) fuzzing::WriteFile(sounds / name, fuzzing::QuietOgg());
    fs::create_directories(folder);
    WriteRecording(folder / "session.wrc", false);
    WriteRecording(folder / "autosaved.wrc", true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <corpus folder> <game-data folder>\n";
        return 2;
    }
    const fs::path corpus = fs::absolute(argv[1]);
    const fs::path gameData = fs::absolute(argv[2]);
    fuzzing::EnterScratchFolder();
    Sound::InitializeSystem(engine::OutputKind::Offline);
    CopyGameData(gameData, corpus);
    DataStorage::CreateDefaultKeyConfig();
    WriteText(corpus / "key_config" / "default.json", DataStorage::KeyMaps->ToString());
    WriteRecords(corpus / "game_records", corpus / "encrypted_container");
    WriteRecordings(corpus / "recording");
    return 0;
}
