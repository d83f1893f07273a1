/*
 * Tests DataStorage, which holds the key configuration, the options and the game data as static
 * state, each with its own file path. The options and the game data are encrypted under separate
 * passwords from settings. The key map is stored as the plain text that ToString gives. The
 * fixture moves the working directory into a per-process temporary folder so every relative
 * storage path lands there, and it loads a language pack holding the incompatible-save texts. It
 * also resets DataStorage before and after each test. The WriteSave and SavedJson helpers encrypt
 * and decrypt with the save password, so tests can write or inspect raw save JSON.
 */
#include "game/storage/DataStorage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "VantorelSettings.h"
#include "entities/notation/NumberNotation.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/keys/KeyMapFactory.h"
#include "framework/speech/RecordingScreenReader.h"
#include "framework/text/LanguagePack.h"
#include "game/storage/SourceGenerationContext.h"
#include "tests/support/FakeWindowSystem.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using wembric::EncryptionProvider;
using wembric::KeyMapFactory;
using wembric::Version;
using wembric::WbKeys;

// Runs each test in a fresh program folder with a language pack that holds the save texts.
class DataStorageTest : public ::testing::Test {
protected:
    // Captured at construction, before SetUp changes the working directory, so that TearDown can
    // restore it for later tests.
    fs::path previous_ = fs::current_path();
    // The process id keeps concurrently running test processes out of each other's folders;
    // SetUp's remove_all clears anything left by an earlier run that had the same id.
    fs::path folder_ = fs::temp_directory_path() / ("vantorel_storage_" + std::to_string(::getpid()));
    // Records window-system calls; MessageBoxes reads Calls, and the version test also reads
    // BoxBounds.
    wembric::testing::FakeWindowSystemScope window_;

    void SetUp() override {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The storage paths are relative, for example the recording paths under userData, so they
        // resolve inside the temporary folder from here on.
        fs::current_path(folder_);
        // Only the two texts the version check shows are needed; the expected message box and
        // speech are built from exactly these values.
        WriteFile("pack.lng", R"({"IncompatableSaveTitle":"Old save","IncompatableSaveMessage":"Too old"})");
        wembric::LanguagePack::Load("pack.lng");
        // Clears static state that an earlier test or a test binary's earlier run may have left
        // behind.
        DataStorage::ResetForTests();
    }

    void TearDown() override {
        DataStorage::ResetForTests();
        wembric::LanguagePack::Reset();
        wembric::NumberNotation::Reset();
        // The working directory is restored before the folder is removed, so the process does not
        // stay inside a deleted directory.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    static void WriteFile(const fs::path& path, std::string_view text) {
        // A bare name such as pack.lng has an empty parent path, and creating an empty path fails,
        // so the current directory is used instead.
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        // Binary mode writes the encrypted bytes unchanged; the temporary stream is flushed and
        // closed at the end of the statement.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file; a missing file yields an empty string, because the failed stream
        // gives no characters.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteSave(std::string_view json) {
        // Uses the same password DataStorage uses for game data, so LoadGameData can open what
        // this writes.
        auto bytes = EncryptionProvider::EncryptString(json, settings::SavePassword);
        WriteFile(DataStorage::GameDataPath, std::string(bytes.begin(), bytes.end()));
    }
    static std::string SavedJson() {
        auto text = ReadFile(DataStorage::GameDataPath);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        return EncryptionProvider::DecryptString(bytes, settings::SavePassword);
    }
    // Keeps only the message-box calls, in the order they were made.
    std::vector<std::string> MessageBoxes() {
        std::vector<std::string> boxes;
        for (const auto& call : window_->Calls) {
            if (call.starts_with("MessageBox")) boxes.push_back(call);
        }
        return boxes;
    }
};

// The key configuration is written at once from its defaults, while the options and the game data
// exist only in memory with their defaults until they are saved.
TEST_F(DataStorageTest, FirstStartWritesOnlyTheKeyConfiguration) {
    DataStorage::LoadKeyConfig();
    DataStorage::LoadOptions();
    DataStorage::LoadGameData();
    EXPECT_TRUE(fs::exists(DataStorage::KeyConfigPath));
    EXPECT_FALSE(fs::exists(DataStorage::OptionsPath));
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "");
    EXPECT_TRUE(DataStorage::Options->FirstLaunch);
    EXPECT_EQ(DataStorage::GameData->Coins, 0);
    EXPECT_FALSE(DataStorage::KeyConfigMergeDeleted);
}

TEST_F(DataStorageTest, OptionsRoundTripThroughTheirEncryptedFile) {
    // Registers notations so that the stored index 2 has a notation to select when the options are
    // loaded.
    wembric::NumberNotation::AddDefaultNotations();
    DataStorage::LoadOptions();
    DataStorage::Options->MusicVolume = 35.5f;
    DataStorage::Options->LanguagePackName = "english";
    DataStorage::Options->NumberNotationIndex = 2;
    DataStorage::SaveOptions();

    auto stored = ReadFile(DataStorage::OptionsPath);
    std::vector<uint8_t> bytes(stored.begin(), stored.end());
    // The plain member name is absent from the file, which shows the options are not stored as
    // readable JSON.
    EXPECT_EQ(stored.find("MusicVolume"), std::string::npos);
    // Under the options' own password, not the game data's. With the latter the decryption fails, or
    // (about one time in 256, as the fresh salt falls) passes the padding check and gives noise.
    EXPECT_NE(EncryptionProvider::DecryptString(bytes, settings::OptionsPassword).find("MusicVolume"), std::string::npos);
    // Accepts either outcome described above: an exception, or noise that lacks the member name.
    try {
        EXPECT_EQ(EncryptionProvider::DecryptString(bytes, settings::SavePassword).find("MusicVolume"), std::string::npos);
    } catch (const EncryptionProvider::DecryptionFailedException&) {
    }

    // Drops the in-memory options so that the checks below can only pass through the file.
    DataStorage::ResetForTests();
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->MusicVolume, 35.5f);
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "english");
    // Loading the options also applies their stored notation index to NumberNotation.
    EXPECT_EQ(wembric::NumberNotation::CurrentNotationIndex, 2);
}

TEST_F(DataStorageTest, GameDataRoundTripsAndCarriesTheCurrentVersion) {
    // SaveGameData writes this value into LastSavedGameVersion.
    DataStorage::CurrentVersion = Version(1, 2, 0);
    DataStorage::LoadGameData();
    DataStorage::GameData->Coins = 1234;
    DataStorage::GameData->Magnetism.Unlocked = true;
    DataStorage::GameData->SkillSlots[3].SkillName = Skill::Names::Magnetism;
    DataStorage::SaveGameData();
    EXPECT_NE(SavedJson().find(R"("LastSavedGameVersion":"1.2.0")"), std::string::npos);

    DataStorage::ResetForTests();
    // Set again after the reset, because the load compares the stored version against it.
    DataStorage::CurrentVersion = Version(1, 2, 0);
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 1234);
    EXPECT_TRUE(DataStorage::GameData->Magnetism.Unlocked);
    EXPECT_EQ(DataStorage::GameData->SkillSlots[3].SkillName, Skill::Names::Magnetism);
}

TEST_F(DataStorageTest, SavedVersionsGiveTheirOutcomes) {
    struct Case {
        std::string Stored;  // the version member of the stored JSON, empty for none
        Version Current;
        bool Accepted;
        std::string LoadedAs;
    };
    // Versions 0.9.9, null and the two-part 1.0 are refused, while 1.0.0 is kept although it is
    // older than 1.2.0, so the cut-off lies between 0.9.9 and 1.0.0. A stored 0.0.0 or a missing
    // member loads as the running version, and a newer 2.0.0 is kept as it is.
    const Case cases[] = {
        {R"("LastSavedGameVersion":"0.9.9")", Version(1, 2, 0), false, ""},
        {R"("LastSavedGameVersion":null)", Version(1, 2, 0), false, ""},
        {R"("LastSavedGameVersion":"1.0")", Version(1, 2, 0), false, ""},
        {R"("LastSavedGameVersion":"1.0.0")", Version(1, 2, 0), true, "1.0.0"},
        {R"("LastSavedGameVersion":"0.0.0")", Version(1, 2, 0), true, "1.2.0"},
        {"", Version(1, 2, 0), true, "1.2.0"},
        {R"("LastSavedGameVersion":"2.0.0")", Version(1, 2, 0), true, "2.0.0"},
        {R"("LastSavedGameVersion":"0.0.0")", Version(0, 0, 0), true, "0.0.0"},
    };
    for (const auto& c : cases) {
        // Each case starts from empty storage with no recorded calls, so its boxes and speech are
        // counted alone.
        DataStorage::ResetForTests();
        window_->Calls.clear();
        window_->BoxBounds.clear();
        // Captures what the refusal speaks during this case only.
        wembric::RecordingSpeechScope speech;
        DataStorage::CurrentVersion = c.Current;
        // For example, the 1.0 case gives {"Coins":5,"LastSavedGameVersion":"1.0"}, and the empty
        // case gives {"Coins":5}.
        std::string json = "{\"Coins\":5" + (c.Stored.empty() ? "" : "," + c.Stored) + "}";
        WriteSave(json);
        std::string before = ReadFile(DataStorage::GameDataPath);
        // Turns the process exit into a thrown ProcessExited, so the test keeps running after a
        // refusal.
        wembric::testing::ExitTrap trap;
        if (c.Accepted) {
            DataStorage::LoadGameData();
            ASSERT_NE(DataStorage::GameData, nullptr) << json;
            EXPECT_EQ(DataStorage::GameData->LastSavedGameVersion->ToString(), c.LoadedAs) << json;
            EXPECT_TRUE(MessageBoxes().empty()) << json;
        } else {
            try {
                DataStorage::LoadGameData();
                ADD_FAILURE() << "no exit for " << json;
            } catch (const wembric::testing::ProcessExited& exited) {
                EXPECT_EQ(exited.Code, 0) << json;
            }
            // A refused save leaves no game data in memory.
            EXPECT_EQ(DataStorage::GameData, nullptr) << json;
            EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"MessageBox Old save / Too old"}) << json;
            // Spoken first, and shown for a bounded time: the game ends whether or not it is answered.
            EXPECT_EQ(speech.Texts(), std::vector<std::string>{"Old save. Too old"}) << json;
            EXPECT_EQ(window_->BoxBounds.size(), 1u) << json;
        }
        // No case rewrites the save file during the load, whether the save is accepted or refused.
        EXPECT_EQ(ReadFile(DataStorage::GameDataPath), before) << json;
    }
}

// The loaded record keeps 2.0.0, but the save writes the running version over it.
TEST_F(DataStorageTest, ANewerSaveIsStampedWithTheCurrentVersionAtTheNextSave) {
    DataStorage::CurrentVersion = Version(1, 2, 0);
    WriteSave(R"({"LastSavedGameVersion":"2.0.0"})");
    DataStorage::LoadGameData();
    DataStorage::SaveGameData();
    EXPECT_NE(SavedJson().find(R"("LastSavedGameVersion":"1.2.0")"), std::string::npos);
}

TEST_F(DataStorageTest, DamagedFilesFailWithoutBeingChanged) {
    // One hundred bytes of x are no valid container, so decryption throws and the file is left as
    // it was.
    WriteFile(DataStorage::GameDataPath, std::string(100, 'x'));
    EXPECT_THROW(DataStorage::LoadGameData(), EncryptionProvider::DecryptionFailedException);
    EXPECT_EQ(ReadFile(DataStorage::GameDataPath), std::string(100, 'x'));

    // A whole container under the options' password: its padding check fails, except when (about
    // one time in 256, as the fresh salt falls) the wrongly decrypted last block happens to end in
    // valid padding; then the bytes it gives are no game data. Either way nothing is loaded.
    DataStorage::LoadOptions();
    // Writes a real encrypted options container that can be copied over the game data path.
    DataStorage::SaveOptions();
    fs::copy_file(DataStorage::OptionsPath, DataStorage::GameDataPath, fs::copy_options::overwrite_existing);
    std::string optionsContainer = ReadFile(DataStorage::GameDataPath);
    try {
        DataStorage::LoadGameData();
        ADD_FAILURE() << "game data loaded from the options file";
    } catch (const EncryptionProvider::DecryptionFailedException&) {
    } catch (const GameJsonException&) {
    }
    // Neither failure loads anything, and the copied container is not replaced.
    EXPECT_EQ(DataStorage::GameData, nullptr);
    EXPECT_EQ(ReadFile(DataStorage::GameDataPath), optionsContainer);

    // The container and the JSON are valid, but a text where a number is expected throws
    // GameJsonException and leaves GameData null.
    WriteSave(R"({"Coins":"many"})");
    EXPECT_THROW(DataStorage::LoadGameData(), GameJsonException);
    EXPECT_EQ(DataStorage::GameData, nullptr);
}

TEST_F(DataStorageTest, LoadingRepairsHandEditedFiles) {
    DataStorage::CurrentVersion = Version(1, 0, 0);
    // ShadowStrike 99 is clamped to its top level 5, BallLeap 0 rises to 1, and a null Magnetism
    // gets its default level. Slot kind 9 is unknown and becomes None, while 5 is Magnetism. Every
    // slot number, including the stored 4 and the null slot, is restored to its position plus one.
    WriteSave(R"({"ShadowStrike":{"Level":99},"BallLeap":{"Level":0},"Stats":null,"Magnetism":null,)"
              R"("SkillSlots":[{"SkillName":9,"Number":4},{"SkillName":5},null]})");
    DataStorage::LoadGameData();
    const auto& data = *DataStorage::GameData;
    EXPECT_EQ(data.ShadowStrike.Level, 5);
    EXPECT_EQ(data.BallLeap.Level, 1);
    EXPECT_EQ(data.Magnetism.Level, 1);
    EXPECT_EQ(data.SkillSlots[0].SkillName, Skill::Names::None);
    EXPECT_EQ(data.SkillSlots[1].SkillName, Skill::Names::Magnetism);
    for (int i = 0; i < GameDataStorage::SlotCount; ++i) EXPECT_EQ(data.SkillSlots[i].Number, i + 1);

    // A bare null document loads as a fresh record.
    WriteSave("null");
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 0);

    DataStorage::LoadOptions();
    // After a save and a load, a pack name holding a path separator or a parent reference is reset
    // to empty. A sound name that is empty, holds a backslash or climbs folders falls back to
    // BallLoop1.ogg. The valid pair below is kept.
    for (const auto& [pack, sound] : std::vector<std::pair<std::string, std::string>>{
             {"../secret", "../../etc/passwd"}, {"a/b", ""}, {"..", "Ball\\Loop.ogg"}}) {
        DataStorage::Options->LanguagePackName = pack;
        DataStorage::Options->BallLoopSound = sound;
        DataStorage::SaveOptions();
        DataStorage::LoadOptions();
        EXPECT_EQ(DataStorage::Options->LanguagePackName, "") << pack;
        EXPECT_EQ(DataStorage::Options->BallLoopSound, "BallLoop1.ogg") << sound;
    }
    DataStorage::Options->LanguagePackName = "english";
    DataStorage::Options->BallLoopSound = "BallLoop3.ogg";
    DataStorage::SaveOptions();
    DataStorage::LoadOptions();
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "english");
    EXPECT_EQ(DataStorage::Options->BallLoopSound, "BallLoop3.ogg");
}

TEST_F(DataStorageTest, LoadingClampsUpgradeAuraAndRewardLevels) {
    DataStorage::CurrentVersion = Version(1, 0, 0);
    // -5 and -1 become 0, INT_MAX is clamped to the upgrade top of 10, 500000000 becomes
    // MaxAuraLevel, a negative reward level becomes 0 while its Value of 9 stays, and 4.75 is
    // rounded down to 4.
    WriteSave(R"({"PowerRecoveringLevel":-5,"MinObjectIncreaseLevel":2147483647,"LeaderAuraLevel":-1,)"
              R"("TimeAuraLevel":500000000,"Stats":{"BallCeilHits":{"RewardLevel":-3,"Value":9},)"
              R"("TotalPoints":{"RewardLevel":4.75}}})");
    DataStorage::LoadGameData();
    const auto& data = *DataStorage::GameData;
    EXPECT_EQ(data.PowerRecoveringLevel, 0);
    EXPECT_EQ(data.MinObjectIncreaseLevel, 10);
    EXPECT_EQ(data.LeaderAuraLevel, 0);
    EXPECT_EQ(data.TimeAuraLevel, GameDataStorage::MaxAuraLevel);
    EXPECT_EQ(data.Stats.BallCeilHits.RewardLevel, 0);
    EXPECT_EQ(data.Stats.BallCeilHits.Value, 9);
    EXPECT_EQ(data.Stats.TotalPoints.RewardLevel, 4);
}

// A pack's file name is taken as the file system gives it, which need not be UTF-8; the options
// that hold it read back at the next start, with U+FFFD in place of the bytes.
TEST_F(DataStorageTest, OptionsHoldingTextThatIsNotUtf8ReadBack) {
    DataStorage::LoadOptions();
    DataStorage::Options->LanguagePackName = "fran\xE7" "ais";
    DataStorage::SaveOptions();
    // Dropped so that the load below must read the saved file.
    DataStorage::Options.reset();
    DataStorage::LoadOptions();
    ASSERT_NE(DataStorage::Options, nullptr);
    // Only the invalid byte is replaced, by EF BF BD, the UTF-8 form of U+FFFD; the letters around
    // it stay.
    EXPECT_EQ(DataStorage::Options->LanguagePackName, "fran\xEF\xBF\xBD" "ais");
}

TEST_F(DataStorageTest, AFailedSaveLeavesThePreviousSaveReadable) {
    DataStorage::CurrentVersion = Version(1, 0, 0);
    DataStorage::LoadGameData();
    DataStorage::GameData->Coins = 10;
    DataStorage::SaveGameData();
    DataStorage::GameData->Coins = 20;
    {
        // Limiting the file size to 64 bytes makes the save's write fail, and ignoring SIGXFSZ
        // makes that failure an error return instead of a killed process. SaveGameData surfaces it
        // as fs::filesystem_error.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_THROW(DataStorage::SaveGameData(), fs::filesystem_error);
        // The limit and the handler are restored at once, so that later writes, including the
        // fixture's cleanup, are not cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    // Reloading from disk gives 10, so the failed save left the earlier file readable.
    DataStorage::GameData.reset();
    DataStorage::LoadGameData();
    EXPECT_EQ(DataStorage::GameData->Coins, 10);
}

TEST_F(DataStorageTest, TheNewestStateWinsOverABackgroundSave) {
    DataStorage::CurrentVersion = Version(1, 0, 0);
    DataStorage::LoadGameData();
    for (int round = 1; round <= 5; ++round) {
        DataStorage::GameData->Coins = round * 10;
        // Each round starts a background save of round×10 and then a foreground save of
        // round×10+1. After waiting, the file must hold the newer value, so the older background
        // snapshot never lands last.
        DataStorage::SaveGameDataInBackground();
        DataStorage::GameData->Coins = round * 10 + 1;
        DataStorage::SaveGameData();
        DataStorage::WaitForPendingSaves();
        // The trailing comma stops a prefix match; for example, "Coins":11 would otherwise also
        // match "Coins":110.
        EXPECT_NE(SavedJson().find("\"Coins\":" + std::to_string(round * 10 + 1) + ","), std::string::npos);
    }
    // Returns null when no background save has failed.
    EXPECT_EQ(DataStorage::TakeBackgroundSaveFailure(), nullptr);
}

// With GameData still null, both kinds of save do nothing and no file appears.
TEST_F(DataStorageTest, SavesDoNothingBeforeTheGameDataIsLoaded) {
    DataStorage::SaveGameData();
    DataStorage::SaveGameDataInBackground();
    DataStorage::WaitForPendingSaves();
    EXPECT_FALSE(fs::exists(DataStorage::GameDataPath));
}

// The shortcuts of an action as "flags:key" texts.
std::vector<std::string> ShortcutsOf(const wembric::KeyBlock& block, std::string_view action) {
    std::vector<std::string> texts;
    for (const auto& shortcut : block.GetAction(action).KeyShortcuts()) {
        texts.push_back(std::to_string(shortcut->ShortcutFlags) + ":" + std::to_string(static_cast<int>(shortcut->Key)));
    }
    return texts;
}

// Builds the expected text through the same factory, so tests compare against its encoding instead
// of raw flag numbers.
std::string Flags(KeyMapFactory::ShortcutDefinition definition) {
    auto shortcut = KeyMapFactory::CreateShortcut(definition.Alt, definition.Win, definition.Ctrl, definition.Shift,
                                                  definition.Key);
    return std::to_string(shortcut.ShortcutFlags) + ":" + std::to_string(static_cast<int>(shortcut.Key));
}

TEST_F(DataStorageTest, TheDefaultKeyMapHoldsThreeBlocks) {
    DataStorage::CreateDefaultKeyConfig();
    const auto& blocks = DataStorage::KeyMaps->KeyBlocks();
    // The blocks come in this order, with 28, 10 and 2 actions.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].first, "VantorelGameSessionKeys");
    EXPECT_EQ(blocks[1].first, "VantorelGameSessionObjectMapKeys");
    EXPECT_EQ(blocks[2].first, "VantorelPracticeGameSessionKeys");
    EXPECT_EQ(blocks[0].second->KeyActions().size(), 28u);
    EXPECT_EQ(blocks[1].second->KeyActions().size(), 10u);
    EXPECT_EQ(blocks[2].second->KeyActions().size(), 2u);
    EXPECT_EQ(blocks[0].second->KeyActions().front().first, "PlayerMoveLeft");
    EXPECT_EQ(blocks[0].second->KeyActions().back().first, "OpenMap");

    const auto& session = *blocks[0].second;
    constexpr auto anyAlt = KeyMapFactory::AltKeyDefinition::Any;
    using Strings = std::vector<std::string>;
    // The vectors compare in order, so the order of the shortcuts is part of the default too.
    EXPECT_EQ(ShortcutsOf(session, "PlayerMoveLeft"), (Strings{Flags({.Key = WbKeys::LEFT}), Flags({.Key = WbKeys::A})}));
    // Shift or Ctrl alone, with no key, makes the whole shortcut.
    EXPECT_EQ(ShortcutsOf(session, "SetPlayerFacingLeft"),
              Strings{Flags({.Shift = KeyMapFactory::ShiftKeyDefinition::Left})});
    EXPECT_EQ(ShortcutsOf(session, "PlayerCatchBall"), Strings{Flags({.Ctrl = KeyMapFactory::CtrlKeyDefinition::Any})});
    EXPECT_EQ(ShortcutsOf(session, "VerticalBatSwing"),
              (Strings{Flags({.Alt = anyAlt, .Key = WbKeys::SPACE}), Flags({.Alt = anyAlt, .Key = WbKeys::S}),
                       Flags({.Key = WbKeys::R})}));
    EXPECT_EQ(ShortcutsOf(session, "SkillSlot1"), (Strings{Flags({.Key = WbKeys::D1}), Flags({.Key = WbKeys::KP_1})}));
    EXPECT_EQ(ShortcutsOf(session, "SkillSlot9"), (Strings{Flags({.Key = WbKeys::D9}), Flags({.Key = WbKeys::KP_9})}));
    // The tenth slot is bound to the 0 keys on the main row and on the keypad.
    EXPECT_EQ(ShortcutsOf(session, "SkillSlot10"), (Strings{Flags({.Key = WbKeys::D0}), Flags({.Key = WbKeys::KP_0})}));
    // Movement and view switching use CheckDown, while pausing uses CheckPress.
    EXPECT_EQ(session.GetAction("PlayerMoveRight").PressCheckMethod(), wembric::KeyPressCheckMethod::CheckDown);
    EXPECT_EQ(session.GetAction("SwitchBallViewMode").PressCheckMethod(), wembric::KeyPressCheckMethod::CheckDown);
    EXPECT_EQ(session.GetAction("PauseGame").PressCheckMethod(), wembric::KeyPressCheckMethod::CheckPress);
    EXPECT_EQ(ShortcutsOf(*blocks[2].second, "PracticeSetSkillLevels"), Strings{Flags({.Key = WbKeys::F2})});
}

// A stored key map with one session action bound to the given key.
std::string StoredKeyMap(const std::string& action, WbKeys key) {
    // The map holds only the session block, with one action bound to one key.
    KeyMapFactory factory;
    factory.StartNewCreation();
    factory.AddKeyBlock(DataStorage::SessionKeysBlock);
    factory.AddKeyActionToLastBlock(action, wembric::KeyPressCheckMethod::CheckPress,
                                    KeyMapFactory::CreateShortcuts({{.Key = key}}));
    return factory.GetResult()->ToString();
}

TEST_F(DataStorageTest, AStoredKeyConfigurationIsMergedAndWrittenBack) {
    WriteFile(DataStorage::KeyConfigPath, StoredKeyMap("PlayerJump", WbKeys::J));
    DataStorage::LoadKeyConfig();
    EXPECT_FALSE(DataStorage::KeyConfigMergeDeleted);
    const auto& session = DataStorage::KeyMaps->GetBlock(DataStorage::SessionKeysBlock);
    EXPECT_EQ(ShortcutsOf(session, "PlayerJump"), std::vector<std::string>{Flags({.Key = WbKeys::J})});
    // The merged map, with the defaults plus the stored binding, is written back over the file.
    EXPECT_EQ(ReadFile(DataStorage::KeyConfigPath), DataStorage::KeyMaps->ToString());
}

TEST_F(DataStorageTest, AMergeThatDropsDefaultsLeavesTheFileAlone) {
    // After this binding is merged, ThrowBallHorizontal is left with no shortcuts. That sets
    // KeyConfigMergeDeleted and keeps the stored file unchanged.
    std::string stored = StoredKeyMap("PlayerJump", WbKeys::F);
    WriteFile(DataStorage::KeyConfigPath, stored);
    DataStorage::LoadKeyConfig();
    EXPECT_TRUE(DataStorage::KeyConfigMergeDeleted);
    EXPECT_TRUE(DataStorage::KeyMaps->GetBlock(DataStorage::SessionKeysBlock)
                    .GetAction("ThrowBallHorizontal")
                    .KeyShortcuts()
                    .empty());
    EXPECT_EQ(ReadFile(DataStorage::KeyConfigPath), stored);
}

TEST_F(DataStorageTest, AnUnreadableKeyConfigurationIsIgnored) {
    // An empty file, text that is not JSON, and a null block list all fall back to the three
    // default blocks, without any flag and without touching the file.
    for (const std::string text : {"", "not json", "{\"KeyBlocks\": null}"}) {
        WriteFile(DataStorage::KeyConfigPath, text);
        DataStorage::LoadKeyConfig();
        EXPECT_FALSE(DataStorage::KeyConfigMergeDeleted) << text;
        EXPECT_EQ(ReadFile(DataStorage::KeyConfigPath), text);
        EXPECT_EQ(DataStorage::KeyMaps->KeyBlocks().size(), 3u);
    }
}

TEST_F(DataStorageTest, RecordingPathsCarryTheLocalTime) {
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from zero, so a tm_mon of 2 appears as 03; every field
    // is written with two digits.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 8;
    time.tm_sec = 9;
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), "userData/recordings/recording 2024_03_05 07-08-09.wrc");
    EXPECT_TRUE(fs::is_directory(DataStorage::RecordingsFolder));
}

// The first recording of a second may not be written yet when the next one starts, so the names
// handed out are remembered as well as the files found.
TEST_F(DataStorageTest, RecordingsStartedInTheSameSecondGetDistinctNames) {
    std::tm time{};
    // The same year as the previous test, here written directly as years since 1900.
    time.tm_year = 124;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 8;
    time.tm_sec = 9;
    const std::string stamp = "userData/recordings/recording 2024_03_05 07-08-09";
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), stamp + ".wrc");
    // No file was written for the first name, yet the second request in that second gets the (2)
    // suffix because handed-out names are remembered.
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), stamp + " (2).wrc");
    WriteFile(stamp + " (3).wrc", "an earlier run's recording");
    // The file found on disk for (3) is skipped as well, so the next name is (4).
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), stamp + " (4).wrc");
    time.tm_sec = 10;
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), "userData/recordings/recording 2024_03_05 07-08-10.wrc");
    // The reset forgets handed-out names, so only files on disk count from here on.
    DataStorage::ResetForTests();
    WriteFile(stamp + ".wrc", "");
    // The name handed out for :10 before the reset was never written to disk, so the base name is
    // given again.
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), "userData/recordings/recording 2024_03_05 07-08-10.wrc");
    time.tm_sec = 9;
    // The file written for :09 takes the base name, and the (2) handed out before the reset is
    // forgotten, so (2) is given again.
    EXPECT_EQ(DataStorage::GetNewRecordingPath(time), stamp + " (2).wrc");
}

}  // namespace
}  // namespace vantorel
