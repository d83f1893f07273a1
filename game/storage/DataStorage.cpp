/*
 * Loads and saves the options, game data and key configuration in the user data folder, builds the
 * default key bindings and hands out recording paths. Options and game data are read whole,
 * decrypted with their own password setting and repaired. A fresh object is used when the file is
 * absent or its text cannot be read as data. A game data file with a version that is not accepted
 * ends the process. Saving game data stamps CurrentVersion and passes the serialized text to a
 * shared SaveCoordinator, which writes it either now or in the background.
 */
#include "game/storage/DataStorage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "VantorelSettings.h"
#include "entities/notation/NumberNotation.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/core/Utils.h"
#include "framework/keys/KeyMapFactory.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/Process.h"
#include "framework/text/LanguagePack.h"
#include "game/storage/SaveCoordinator.h"
#include "game/storage/SourceGenerationContext.h"

namespace vantorel {

using wembric::Version;

namespace fs = std::filesystem;
using wembric::EncryptionProvider;
using wembric::KeyMapFactory;
using wembric::KeyPressCheckMethod;
using wembric::WbKeys;

namespace {

// Far beyond any file the game writes; a larger one is damaged or not ours.
constexpr std::uintmax_t MaxStoredFileSize = 16 * 1024 * 1024;

std::vector<uint8_t> ReadAllBytes(const fs::path& path) {
    // The size is checked before opening, so an oversized file fails with file_too_large instead
    // of being read into memory. This overload of file_size throws filesystem_error when the file
    // cannot be examined.
    if (fs::file_size(path) > MaxStoredFileSize) {
        throw fs::filesystem_error("The file is too large", path, std::make_error_code(std::errc::file_too_large));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw fs::filesystem_error("Cannot open the file", path, std::make_error_code(std::errc::io_error));
    return {std::istreambuf_iterator<char>(in), {}};
}

// The key configuration as text, or nothing when it cannot be read.
std::optional<std::string> ReadKeyConfigText(const fs::path& path) {
    std::error_code error;
    // The error_code overload keeps a missing or unreadable file from throwing. Any failure gives
    // nullopt, and the caller then keeps the default map.
    auto size = fs::file_size(path, error);
    if (error || size > MaxStoredFileSize) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // When the file starts with these three bytes, they are dropped so that TryParse receives only
    // the text after them.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::mutex& RecordingNamesLock() {
    static std::mutex lock;
    return lock;
}

// The recording paths given out in this run.
std::set<std::string>& RecordingNamesGiven() {
    // Names stay in the set for the whole run, until ResetForTests, so a path that has been handed
    // out but not yet written is never given twice.
    static std::set<std::string> names;
    return names;
}

SaveCoordinator& GameDataSaves() {
    // The coordinator is built once, on first use, with the game data path and an encoder that
    // encrypts the text with the save password setting. Every game data save shares it.
    static SaveCoordinator saves(DataStorage::GameDataPath, [](std::string_view text) {
        return EncryptionProvider::EncryptString(text, settings::SavePassword);
    });
    return saves;
}

// [SECTION] Default key bindings

using Definition = KeyMapFactory::ShortcutDefinition;
constexpr auto EitherAlt = KeyMapFactory::AltKeyDefinition::Any;
constexpr auto EitherCtrl = KeyMapFactory::CtrlKeyDefinition::Any;

struct ActionBinding {
    std::string Name;
    KeyPressCheckMethod Method;
    std::vector<Definition> Shortcuts;
};

struct BlockBinding {
    std::string Name;
    std::vector<ActionBinding> Actions;
};

Definition Key(WbKeys key) { return {.Key = key}; }

ActionBinding Press(std::string name, std::vector<Definition> shortcuts) {
    // Press bindings use CheckPress and Down bindings use CheckDown. The default tables use Down
    // only for the two movement actions and SwitchBallViewMode.
    return {std::move(name), KeyPressCheckMethod::CheckPress, std::move(shortcuts)};
}

ActionBinding Down(std::string name, std::vector<Definition> shortcuts) {
    return {std::move(name), KeyPressCheckMethod::CheckDown, std::move(shortcuts)};
}

std::vector<ActionBinding> SessionActions() {
    std::vector<ActionBinding> actions{
        Down("PlayerMoveLeft", {Key(WbKeys::LEFT), Key(WbKeys::A)}),
        Down("PlayerMoveRight", {Key(WbKeys::RIGHT), Key(WbKeys::D)}),
        Press("SetPlayerFacingLeft", {{.Shift = KeyMapFactory::ShiftKeyDefinition::Left}}),
        Press("SetPlayerFacingRight", {{.Shift = KeyMapFactory::ShiftKeyDefinition::Right}}),
        Press("PlayerJump", {Key(WbKeys::UP), Key(WbKeys::W)}),
        Press("PlayerCatchBall", {{.Ctrl = EitherCtrl}}),
        Press("ThrowBallHorizontal", {Key(WbKeys::F)}),
        Press("ThrowBallVertical", {{.Alt = EitherAlt, .Key = WbKeys::F}}),
        Press("HorizontalBatSwing", {Key(WbKeys::SPACE), Key(WbKeys::S), Key(WbKeys::E)}),
        Press("VerticalBatSwing",
              {{.Alt = EitherAlt, .Key = WbKeys::SPACE}, {.Alt = EitherAlt, .Key = WbKeys::S}, Key(WbKeys::R)}),
        Press("SkillSlotCancel", {Key(WbKeys::GRAVE), Key(WbKeys::KP_PLUS)}),
    };
    // Slots 1..9 on the digit and keypad keys of their number, slot 10 on the zeros.
    for (int slot = 1; slot <= 10; ++slot) {
        // Slot 3 gives offset 2, the keys two codes after D1 and KP_1; slot 10 gives offset 9.
        int offset = slot % 10 == 0 ? 9 : slot - 1;
        auto digit = static_cast<WbKeys>(static_cast<int>(WbKeys::D1) + offset);
        auto keypad = static_cast<WbKeys>(static_cast<int>(WbKeys::KP_1) + offset);
        actions.push_back(Press("SkillSlot" + std::to_string(slot), {Key(digit), Key(keypad)}));
    }
    actions.insert(actions.end(), {
                                      Press("SwitchCharacterCameraMode", {Key(WbKeys::V)}),
                                      Press("PlayCheckPositionSound", {Key(WbKeys::C)}),
                                      Press("CheckRemainingTime", {Key(WbKeys::T)}),
                                      Press("CheckPoints", {Key(WbKeys::P)}),
                                      Down("SwitchBallViewMode", {Key(WbKeys::G)}),
                                      Press("PauseGame", {Key(WbKeys::ESCAPE)}),
                                      Press("OpenMap", {Key(WbKeys::M)}),
                                  });
    return actions;
}

std::vector<BlockBinding> DefaultBindings() {
    return {
        {DataStorage::SessionKeysBlock, SessionActions()},
        {DataStorage::ObjectMapKeysBlock,
         {
             Press("MapCursorMoveLeft", {Key(WbKeys::LEFT)}),
             Press("MapCursorMoveRight", {Key(WbKeys::RIGHT)}),
             Press("MapCursorMoveDown", {Key(WbKeys::DOWN)}),
             Press("MapCursorMoveUp", {Key(WbKeys::UP)}),
             Press("CloseMap", {Key(WbKeys::ESCAPE)}),
             Press("MapSwitchAnnouncingObjectType", {Key(WbKeys::F1)}),
             Press("MapTotalObjects", {Key(WbKeys::O)}),
             Press("MapSwitchMovingMode", {Key(WbKeys::F2)}),
             Press("MapMoveListenerDown", {Key(WbKeys::S)}),
             Press("MapMoveListenerUp", {Key(WbKeys::W)}),
         }},
        {DataStorage::PracticeKeysBlock,
         {
             Press("PracticeInstantSkillRecharge", {Key(WbKeys::F1)}),
             Press("PracticeSetSkillLevels", {Key(WbKeys::F2)}),
         }},
    };
}

}  // namespace

// [SECTION] Loading

void DataStorage::LoadKeyConfig() {
    // The default map is built first, so a missing, unreadable or unparsable file still leaves
    // KeyMaps complete. Only a missing file is written out at once.
    CreateUserDataFolder();
    CreateDefaultKeyConfig();
    if (!fs::exists(KeyConfigPath)) {
        SaveKeyConfig();
        return;
    }
    auto text = ReadKeyConfigText(KeyConfigPath);
    if (!text) return;
    auto stored = wembric::KeyMap::TryParse(*text);
    if (!stored) return;
    // When Merge returns false, the merged map is written back to the file. When it returns true,
    // the file is left unwritten and KeyConfigMergeDeleted keeps that result.
    KeyConfigMergeDeleted = KeyMaps->Merge(*stored);
    if (!KeyConfigMergeDeleted) SaveKeyConfig();
}

void DataStorage::LoadOptions() {
    CreateUserDataFolder();
    if (!fs::exists(OptionsPath)) {
        Options = std::make_unique<OptionsStorage>();
        return;
    }
    auto text = EncryptionProvider::DecryptString(ReadAllBytes(OptionsPath), settings::OptionsPassword);
    auto options = SourceGenerationContext::ReadOptions(text);
    if (!options) options = std::make_unique<OptionsStorage>();
    options->Repair();
    Options = std::move(options);
    // This comes after Repair, so NumberNotation receives the repaired index. A missing file
    // returns earlier and leaves the notation unchanged.
    wembric::NumberNotation::SetNotation(Options->NumberNotationIndex);
}

void DataStorage::LoadGameData() {
    CreateUserDataFolder();
    if (!fs::exists(GameDataPath)) {
        GameData = std::make_unique<GameDataStorage>();
        return;
    }
    auto text = EncryptionProvider::DecryptString(ReadAllBytes(GameDataPath), settings::SavePassword);
    auto data = SourceGenerationContext::ReadGameData(text);
    if (!data) data = std::make_unique<GameDataStorage>();
    data->Repair();
    if (data->LastSavedGameVersion == Version(0, 0, 0)) data->LastSavedGameVersion = CurrentVersion;
    // A rejected save ends the process with exit code 0 after the message, so GameData is never
    // assigned from it.
    if (!AcceptsSaveVersion(data->LastSavedGameVersion)) {
        wembric::Utils::TellPlayer(wembric::LanguagePack::GetString("IncompatableSaveTitle"),
                                   wembric::LanguagePack::GetString("IncompatableSaveMessage"));
        wembric::platform::ExitProcess(0);
    }
    GameData = std::move(data);
}

// A save stamped 0.0.0 was written while the program did not know its own version; it is the
// player's own save and is kept, whatever version this run knows.
bool DataStorage::AcceptsSaveVersion(const std::optional<Version>& version) {
    // If MinimumSaveVersion were 1.2.0, a save of 1.1.9 would be refused, while 1.2.0 and 0.0.0
    // would pass. A missing version is always refused.
    if (!version) return false;
    return *version == Version(0, 0, 0) || *version >= MinimumSaveVersion;
}

// [SECTION] Saving

void DataStorage::SaveOptions() {
    if (!Options) return;
    CreateUserDataFolder();
    auto bytes = EncryptionProvider::EncryptString(SourceGenerationContext::Write(*Options), settings::OptionsPassword);
    wembric::platform::AtomicFile::WriteAllBytes(OptionsPath, bytes);
}

void DataStorage::SaveGameData() { WriteGameData(false); }

void DataStorage::SaveGameDataInBackground() { WriteGameData(true); }

// The state is stamped and taken on the calling (main) thread in both cases; only the encoding and
// the file write may move to the worker.
void DataStorage::WriteGameData(bool inBackground) {
    if (!GameData) return;
    CreateUserDataFolder();
    // The version is stamped before the snapshot is taken, so the written text carries the version
    // of this run.
    if (GameData->LastSavedGameVersion != CurrentVersion) GameData->LastSavedGameVersion = CurrentVersion;
    auto& saves = GameDataSaves();
    // Write's text is built here on the calling thread before Take receives it.
    SaveCoordinator::Snapshot snapshot = saves.Take(SourceGenerationContext::Write(*GameData));
    if (inBackground) {
        saves.WriteInBackground(std::move(snapshot));
    } else {
        saves.Write(snapshot);
    }
}

void DataStorage::WaitForPendingSaves() { GameDataSaves().WaitForPendingWrites(); }

std::exception_ptr DataStorage::TakeBackgroundSaveFailure() { return GameDataSaves().TakeBackgroundFailure(); }

void DataStorage::SaveKeyConfig() {
    CreateUserDataFolder();
    wembric::platform::AtomicFile::WriteAllText(KeyConfigPath, KeyMaps->ToString());
}

// [SECTION] Key bindings and recordings

void DataStorage::CreateDefaultKeyConfig() {
    KeyMapFactory factory;
    // AddKeyActionToLastBlock adds to the block added most recently, so each block must be added
    // before its actions.
    factory.StartNewCreation();
    for (const auto& block : DefaultBindings()) {
        factory.AddKeyBlock(block.Name);
        for (const auto& action : block.Actions) {
            factory.AddKeyActionToLastBlock(action.Name, action.Method, KeyMapFactory::CreateShortcuts(action.Shortcuts));
        }
    }
    KeyMaps = factory.GetResult();
}

void DataStorage::CreateRecordingsDirectory() { fs::create_directories(RecordingsFolder); }

std::string DataStorage::GetNewRecordingPath() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a tm owned by the caller, so concurrent calls do not share
    // std::localtime's static result.
    localtime_r(&now, &local);
    return GetNewRecordingPath(local);
}

std::string DataStorage::GetNewRecordingPath(const std::tm& localTime) {
    CreateRecordingsDirectory();
    char stamp[32];
    // With a four-digit year the stamp has 19 characters, which fits the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y_%m_%d %H-%M-%S", &localTime);
    const std::string name = std::string(RecordingsFolder) + "/recording " + stamp;
    // A recording's file is written only when it is saved, so the names given out are kept too.
    std::lock_guard lock(RecordingNamesLock());
    std::string path = name + ".wrc";
    // The loop tries the plain name, then " (2)", " (3)" and so on. It skips names already given
    // out in this run as well as files that already exist on disk.
    for (int copy = 2; RecordingNamesGiven().contains(path) || fs::exists(path); ++copy) {
        path = name + " (" + std::to_string(copy) + ").wrc";
    }
    RecordingNamesGiven().insert(path);
    return path;
}

void DataStorage::CreateUserDataFolder() { fs::create_directories(UserDataFolder); }

void DataStorage::ResetForTests() {
    {
        std::lock_guard lock(RecordingNamesLock());
        RecordingNamesGiven().clear();
    }
    // Background saves are waited for and any failure is discarded before the state is dropped, so
    // no write is still running when the reset ends.
    WaitForPendingSaves();
    TakeBackgroundSaveFailure();
    Options.reset();
    GameData.reset();
    CurrentVersion = Version(0, 0, 0);
    KeyMaps.reset();
    KeyConfigMergeDeleted = false;
}

}  // namespace vantorel
