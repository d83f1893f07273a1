// DataStorage: everything the game keeps between runs, held for the whole run. The options
// ("userData/settings.dat") and the game data ("userData/save.dat") are the game's JSON encrypted
// under their passwords; the key configuration ("userData/keyConfig.json") is the key map's plain
// JSON, merged into the default bindings at start. Every file is written whole or not at all.
//
// Saves of the game data go through one coordinator: the record is turned into text on the main
// thread, and the write (encryption and file replacement) may run on a worker. Writes never
// overlap and an older state never replaces a newer one. Loads repair what a hand-edited or old
// file can hold, so the records' invariants hold once loaded.
#pragma once

#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/Version.h"
#include "framework/keys/KeyMap.h"
#include "game/storage/GameDataStorage.h"
#include "game/storage/OptionsStorage.h"

namespace vantorel {

class DataStorage {
public:
    static constexpr const char* UserDataFolder = "userData";
    static constexpr const char* OptionsPath = "userData/settings.dat";
    static constexpr const char* GameDataPath = "userData/save.dat";
    static constexpr const char* KeyConfigPath = "userData/keyConfig.json";
    static constexpr const char* RecordingsFolder = "userData/recordings";
    static constexpr const char* SessionKeysBlock = "VantorelGameSessionKeys";
    static constexpr const char* ObjectMapKeysBlock = "VantorelGameSessionObjectMapKeys";
    static constexpr const char* PracticeKeysBlock = "VantorelPracticeGameSessionKeys";

    // The options; set by LoadOptions at start-up.
    static inline std::unique_ptr<OptionsStorage> Options;
    // The player's progress; set by LoadGameData, replaced by a new record when the save is wiped.
    static inline std::unique_ptr<GameDataStorage> GameData;
    // The program's version, stamped into every save; 0.0.0 while unknown.
    static inline wembric::Version CurrentVersion{0, 0, 0};
    // The oldest saved-game version LoadGameData accepts.
    static inline const wembric::Version MinimumSaveVersion{1, 0, 0};
    // The game's key map with its three blocks; set by CreateDefaultKeyConfig.
    static inline std::shared_ptr<wembric::KeyMap> KeyMaps;
    // The last merge of the stored key configuration dropped default shortcuts; the logo screen
    // reads and clears it.
    static inline bool KeyConfigMergeDeleted = false;

    // Builds the default bindings and merges the stored key configuration into them; writes the
    // file back unless the merge dropped shortcuts. A file that cannot be read is ignored.
    static void LoadKeyConfig();
    // Reads the options (defaults when there is no file) and applies the chosen number notation.
    static void LoadOptions();
    // Reads the game data (a new record when there is no file). A save older than
    // MinimumSaveVersion shows the incompatible-save message and ends the program with code 0.
    static void LoadGameData();
    // Writes the options. Main thread.
    static void SaveOptions();
    // Stamps CurrentVersion into the game data and writes it now, after any write in flight.
    // Nothing happens while the game data is not loaded. Main thread.
    static void SaveGameData();
    // Stamps and snapshots the game data on the main thread and writes it on a worker thread; a
    // failure there ends that save only (see TakeBackgroundSaveFailure). Nothing happens while the
    // game data is not loaded.
    static void SaveGameDataInBackground();
    // Returns once no background save is in flight; exit, window close and restart call it.
    static void WaitForPendingSaves();
    // The failure of the last background save that failed, once; null when none.
    static std::exception_ptr TakeBackgroundSaveFailure();
    // Writes the key map's JSON as UTF-8 without a byte-order mark.
    static void SaveKeyConfig();
    // KeyMaps := a new map holding exactly the default bindings.
    static void CreateDefaultKeyConfig();
    // Creates "userData/recordings" when it does not exist.
    static void CreateRecordingsDirectory();
    // "userData/recordings/recording yyyy_MM_dd HH-mm-ss.wrc" for the current local time; the
    // folder exists afterwards. A name that a file has or that this run already gave out gets
    // " (2)", " (3)"... before ".wrc", so recordings started in the same second never share a file.
    static std::string GetNewRecordingPath();
    // The same for a given local time.
    static std::string GetNewRecordingPath(const std::tm& localTime);

    // Tests: waits for saves, then drops every loaded object and restores the start values.
    static void ResetForTests();

private:
    static void CreateUserDataFolder();
    // Stamps CurrentVersion into the game data and writes that state now or on a worker thread.
    static void WriteGameData(bool inBackground);
    static bool AcceptsSaveVersion(const std::optional<wembric::Version>& version);
};

}  // namespace vantorel
