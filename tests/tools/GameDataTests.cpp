// The data folder the build makes (game-data): every sound the game plays is there and decrypts and
// decodes under its name, the themes decrypt under the theme password and name only sounds that
// exist, the language packs load, each pack's culture has its guide, and the install manifest loads
// with the project's version and describes every file exactly.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/sound/SoundFileCipher.h"
#include "framework/sound/engine/Decoder.h"
#include "framework/text/LanguagePack.h"
#include "shared/manifest/State.h"
#include "tools/common/FileOutput.h"

namespace vantorel::tools {
namespace {

namespace fs = std::filesystem;

// Every test reads beneath this folder, whose path is fixed at compile time by
// VANTOREL_GAME_DATA_DIR, so the tests need the built game-data folder to exist.
const fs::path GameData = VANTOREL_GAME_DATA_DIR;

// Appends stem1.ogg through stemN.ogg; for example ("Player/Jump", 2) adds "Player/Jump1.ogg" and
// "Player/Jump2.ogg". A count of zero or less adds nothing.
void AddNumbered(std::vector<std::string>& names, const std::string& stem, int count) {
    for (int n = 1; n <= count; ++n) names.push_back(stem + std::to_string(n) + ".ogg");
}

// Every sound name the game plays, by the names its code builds.
std::vector<std::string> GameSoundNames() {
    // Names with no numbered series are listed as they are, and the numbered families are appended
    // after them. The order does not matter, because the test checks each name on its own.
    std::vector<std::string> names = {
        "Bonuses/Bonus1.ogg", "Bonuses/Bonus2.ogg", "Bonuses/PowerupBeep.ogg",
        "Game/BallHitSuccess.ogg", "Game/BallViewOff.ogg", "Game/BallViewOn.ogg", "Game/CeilLoop.ogg",
        "Game/CharacterViewOff.ogg", "Game/CharacterViewOn.ogg", "Game/EndGameCount.ogg", "Game/FineStanding.ogg",
        "Game/FineSwinging.ogg", "Game/GameEnded.ogg", "Game/GameOver.ogg", "Game/MapClose.ogg", "Game/MapEmpty.ogg",
        "Game/MapListenerMove.ogg", "Game/MapOpen.ogg", "Game/PracticeBallHit.ogg", "Game/Reward.ogg",
        "Game/RewardCoin.ogg", "Game/RewardFinish.ogg", "Game/RewardSlide.ogg", "Game/ScoresUnder.ogg",
        "Game/StartGameCount.ogg", "Game/StartGameTeleport.ogg",
        "Menu/Click.ogg", "Menu/Edge.ogg", "Menu/Enter.ogg", "Menu/Error.ogg", "Menu/Logo.ogg", "Menu/Music.ogg",
        "Menu/Pause.ogg", "Menu/RewardAvailable.ogg", "Menu/SkillUpgrade.ogg", "Menu/StatReward.ogg",
        "Menu/StoreBuy.ogg", "Menu/StoreInfoClick.ogg", "Menu/StoreInfoClose.ogg", "Menu/StoreInfoEdge.ogg",
        "Menu/StoreInfoOpen.ogg", "Menu/Unpause.ogg",
        "Objects/ObjectDestroy.ogg", "Objects/Mine/Explode.ogg",
        "Player/ForceFull.ogg", "Player/ForceLoop.ogg", "Player/Land.ogg", "Player/PositionCheck.ogg",
        "Player/Turn.ogg", "Player/Wall.ogg",
        "Skills/Activate.ogg", "Skills/ActivateCoolDown.ogg", "Skills/BallLeap.ogg", "Skills/BallMagnet.ogg",
        "Skills/Deactivate.ogg", "Skills/Failed.ogg", "Skills/ImmaterialityEffectOff.ogg",
        "Skills/ImmaterialityEffectOn.ogg", "Skills/ObjectSpawn.ogg", "Skills/Recharged.ogg",
        "Skills/ShadowStrikeLoop.ogg", "Skills/SuperElasticityEffectOff.ogg", "Skills/SuperElasticityEffectOn.ogg",
    };
    AddNumbered(names, "Skills/ShadowStrikeHit", 3);
    AddNumbered(names, "Player/Step", 5);
    AddNumbered(names, "Player/Jump", 2);
    AddNumbered(names, "Player/BallCatch", 3);
    AddNumbered(names, "Player/BallCatched", 3);
    AddNumbered(names, "Player/BallThrow", 6);
    // Adds nine names: BatWhooshWeak1 to 3, BatWhooshMedium1 to 3 and BatWhooshStrong1 to 3, all
    // under Player/.
    for (const char* force : {"Weak", "Medium", "Strong"}) AddNumbered(names, std::string("Player/BatWhoosh") + force, 3);
    AddNumbered(names, "Ball/BallBounce", 4);
    AddNumbered(names, "Ball/BallHit", 2);
    AddNumbered(names, "Ball/BallLoop", 5);
    // Each kind of object: its loop, its bounce sounds, its destruction and its preview on the map.
    for (const auto& [kind, bounces] : std::vector<std::pair<std::string, int>>{
             {"Closet", 3}, {"Dish", 2}, {"DishCloset", 1}, {"Glass", 3}, {"Lightbulb", 1}, {"Mine", 1},
             {"Radio", 3}, {"Television", 4}}) {
        // For {"Closet", 3} this adds Objects/Closet/Loop.ogg, Destroy.ogg and Preview.ogg, and
        // then Bounce1.ogg to Bounce3.ogg below.
        for (const char* sound : {"/Loop.ogg", "/Destroy.ogg", "/Preview.ogg"}) names.push_back("Objects/" + kind + sound);
        AddNumbered(names, "Objects/" + kind + "/Bounce", bounces);
    }
    return names;
}

// Gives the 16-byte MD5 digest that is compared byte for byte with the hash the manifest stores
// for each file; the length that EVP_Digest writes is not used.
std::vector<uint8_t> Md5(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> digest(16);
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

// Checks every object of a manifest folder against the disk and counts the files it describes.
void ExpectMatches(const fs::path& path, const tarnovia::StateObject& object, std::size_t& files) {
    // A fatal assertion here leaves only this call, so the caller's loop goes on with the
    // remaining siblings.
    ASSERT_TRUE(object.name);
    fs::path entry = path / *object.name;
    // Type 1 is a file. Any other type is checked as a folder below.
    if (object.type == 1) {
        auto bytes = ReadFileBytes(entry);
        // The size is compared as int32_t, the type the manifest stores.
        EXPECT_EQ(object.size, static_cast<int32_t>(bytes.size())) << entry;
        EXPECT_EQ(object.hash, Md5(bytes)) << entry;
        // Only files are counted, so the total can be compared with the count of regular files on
        // disk.
        ++files;
        return;
    }
    // A folder must exist on disk and carry a child list, which may be empty; every child is
    // checked against the path beneath it.
    ASSERT_TRUE(fs::is_directory(entry)) << entry;
    ASSERT_TRUE(object.objects);
    for (const auto& child : *object.objects) ExpectMatches(entry, *child, files);
}

// Each sound's own name is passed to Decrypt, so this checks that the content and the name belong
// together as well as that the file exists.
TEST(GameDataTest, EverySoundOfTheGameDecryptsAndDecodes) {
    for (const auto& name : GameSoundNames()) {
        fs::path path = GameData / "data/sounds" / name;
        ASSERT_TRUE(fs::is_regular_file(path)) << name;
        // The decoder takes the plain bytes as a shared, const buffer.
        auto plain = std::make_shared<const std::vector<uint8_t>>(
            wembric::SoundFileCipher::Decrypt(ReadFileBytes(path), name));
        auto decoder = wembric::engine::OpenVorbisDecoder(plain);
        // A null decoder means the bytes did not open as Vorbis. The assertion stops the test at
        // the first sound that fails.
        ASSERT_NE(decoder, nullptr) << name;
        // A positive length rules out a stream that opens but holds no samples.
        EXPECT_GT(decoder->Length(), 0) << name;
    }
}

TEST(GameDataTest, DefaultThemeDecryptsAndNamesExistingSounds) {
    fs::path path = GameData / "data/themes/default.wth";
    // The theme file is encrypted under the settings' ThemePassword, and only the decrypted text
    // is parsed.
    std::string text = wembric::EncryptionProvider::DecryptString(ReadFileBytes(path), vantorel::settings::ThemePassword);
    auto theme = wembric::AudioFormTheme::Parse(text);

    // A set, so a sound named by several entries is checked once.
    std::set<std::string> sounds;
    // These five tables map entries to a single sound name, which is entry.second; the checkbox
    // table holds a collection per entry and is gathered separately below.
    for (const auto* table : {&theme.ElementClickSounds, &theme.ListMoveSounds, &theme.SliderIndexChangeSounds,
                              &theme.TabSwitchSounds, &theme.TreeIndexChangeSounds}) {
        for (const auto& entry : *table) sounds.insert(entry.second);
    }
    for (const auto& entry : theme.CheckboxStateChangeSounds) sounds.insert(entry.second.begin(), entry.second.end());
    // Fixes the sound that the theme resolves for a checked checkbox, looked up for an element
    // named "Any".
    EXPECT_EQ(theme.CheckboxStateChangeSound("Any", true, true), "Menu/CheckboxOn.ogg");
    EXPECT_FALSE(theme.ElementClickSound("Any", true).empty());
    // Every collected name must exist under data/sounds, relative in the same way as the names in
    // GameSoundNames.
    for (const auto& sound : sounds) EXPECT_TRUE(fs::is_regular_file(GameData / "data/sounds" / sound)) << sound;
}

TEST(GameDataTest, LanguagePacksLoadAndHaveTheirGuide) {
    // The pack names come without the ".lng" extension, which is appended when each pack is loaded
    // below.
    auto names = wembric::LanguagePack::GetPackNames((GameData / "data/languages").string());
    // Requires at least two packs, one of which is english.
    EXPECT_GE(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "english"), names.end());
    for (const auto& name : names) {
        // LanguagePack is global state: Load replaces the current pack and GetString reads from
        // it, which is why Reset is called after the loop.
        wembric::LanguagePack::Load((GameData / "data/languages" / (name + ".lng")).string());
        std::string culture = wembric::LanguagePack::GetString("Culture");
        EXPECT_FALSE(wembric::LanguagePack::GetString("MainMenuTitle").empty()) << name;
        // The first two characters of the culture choose the guide folder; for example a culture
        // of "en-US" would need docs/en/readme.html.
        EXPECT_TRUE(fs::is_regular_file(GameData / "docs" / culture.substr(0, 2) / "readme.html")) << name;
    }
    wembric::LanguagePack::Reset();
}

TEST(GameDataTest, ManifestHasTheVersionAndDescribesEveryFile) {
    // The fields read from the loaded manifest are optional, so each one is asserted before it is
    // dereferenced.
    auto state = tarnovia::State::Load(GameData / "data/state.dat");
    ASSERT_TRUE(state.game_version);
    // The stored version must equal the version string of the project being built.
    EXPECT_EQ(state.game_version->ToString(), VANTOREL_PROJECT_VERSION);
    ASSERT_TRUE(state.objects);

    std::size_t described = 0;
    std::set<std::string> top;
    // Top-level names are gathered so their exact set can be checked, while each object is
    // compared with the disk.
    for (const auto& object : *state.objects) {
        top.insert(*object->name);
        ExpectMatches(GameData, *object, described);
    }
    // Exactly these three top-level entries; any extra or missing one fails.
    EXPECT_EQ(top, (std::set<std::string>{"data", "docs", "lib"}));
    std::size_t onDisk = 0;
    // Counts the regular files on disk, skipping state.dat itself, which the manifest does not
    // describe; folders are not counted on either side.
    for (const auto& entry : fs::recursive_directory_iterator(GameData)) {
        if (entry.is_regular_file() && entry.path() != GameData / "data/state.dat") ++onDisk;
    }
    // Equal counts, together with the per-entry checks, mean that no file on disk is left
    // undescribed.
    EXPECT_EQ(described, onDisk);
}

}  // namespace
}  // namespace vantorel::tools
