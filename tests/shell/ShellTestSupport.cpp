/*
 * Builds the temporary program folder each shell test runs in, and takes it down again. SetUp
 * creates the offline sound folder first, because its folder becomes Folder. It then points the
 * runtime, home and temporary variables into that folder and writes four language packs, an
 * encrypted default theme and the menu sounds. Speech recording starts only after all of that.
 * TearDown works in reverse: StopGame drops the game and the statics its start filled, then
 * speech, utilities, environment and the sound folder go. Frame and Tap dereference TheGame, so
 * StartGame must run before either of them.
 */
#include "ShellTestSupport.h"

#include <fstream>
#include <utility>

#include "VantorelSettings.h"
#include "entities/notation/NumberNotation.h"
#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "entities/themes/ThemePool.h"
#include "framework/core/Utils.h"
#include "framework/crypto/EncryptionProvider.h"
#include "framework/forms/AudioForm.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/menus/MenuScreen.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/modes/GameMode.h"
#include "game/storage/DataStorage.h"

namespace vantorel::testing {

namespace {

namespace fs = std::filesystem;

// Serialises a default-constructed theme to JSON, then encrypts those bytes with the theme
// password from the settings. The game therefore finds a theme file of the kind it reads at start,
// not plain JSON.
void WriteThemeFile(const fs::path& path) {
    std::string json = wembric::AudioFormTheme().ToString();
    std::string password = settings::ThemePassword;
    auto bytes = wembric::EncryptionProvider::Encrypt(std::vector<uint8_t>(json.begin(), json.end()),
                                                      std::vector<uint8_t>(password.begin(), password.end()));
    // An ofstream opened inside a missing folder fails without throwing and writes nothing, so the
    // parent folders are created first.
    fs::create_directories(path.parent_path());
    // Binary mode keeps the encrypted bytes unchanged, and trunc replaces any theme file left from
    // an earlier write.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// These are JSON members without braces, spliced into the English pack between its Culture member
// and the English-only key. The raw literals join at compile time. The last one has no trailing
// comma because SetUp adds the comma before the English-only key.
constexpr const char* MenuTexts =
    R"("OptionsScreenCloseButton":"Close","LearnSoundsTitle":"Learn sounds","LearnSoundsTitleWithHint":"Learn sounds, hint",)"
    R"("BallLoopSelectionMenuTitle":"Ball loop","BallLoopSelectionMenuTitleWithHint":"Ball loop, hint",)"
    R"("BallLoopSelectionMenuSound":"Sound %1","LearnSoundsForceFull":"Force full","LearnSoundsPerfectHit":"Perfect hit",)"
    R"("LearnSoundsCeilBounce":"Ceiling bounce","LearnSoundsObjectHit":"Object hit",)"
    R"("LearnSoundsObjectDestroy":"Object destroyed","LearnSoundsFineStanding":"Fine for standing",)"
    R"("LearnSoundsFineSwinging":"Fine for swinging","LearnSoundsScoresUnderNeg500":"Points under -500",)"
    R"("LearnSoundsBatHitSuccess":"Bat hit")";

}  // namespace

void ShellTest::SetUp() {
    // This must come first: the sound folder's temporary folder is taken as Folder, and every
    // later file and variable is placed under it.
    sounds_.emplace("vantorel-shell-", "data/sounds", true);
    Folder = sounds_->Folder;
    // The three folders exist before the variables below point at them.
    for (const char* folder : {"run", "home", "tmp"}) fs::create_directories(Folder / folder);
    Environment.emplace();
    // With XDG_CACHE_HOME unset, the XDG default of $HOME/.cache applies, and HOME is set just
    // below to a folder inside the test folder.
    Environment->Set("XDG_RUNTIME_DIR", (Folder / "run").string()).Unset("XDG_CACHE_HOME");
    Environment->Set("HOME", (Folder / "home").string()).Set("TMPDIR", (Folder / "tmp").string());

    // The result is one JSON object, for example
    // {"Culture":"en","OptionsScreenCloseButton":"Close",…,"EnglishOnly":"only in English"}. The
    // other three packs hold only the close-button text, and "plain" has no Culture at all, so
    // every other key exists only in English.
    WriteLanguage("english", std::string(R"({"Culture":"en",)") + MenuTexts + R"(,")" + EnglishOnlyKey +
                                 R"(":"only in English"})");
    WriteLanguage("czech", R"({"Culture":"cs","OptionsScreenCloseButton":"Zavrit"})");
    WriteLanguage("russian", R"({"Culture":"ru","OptionsScreenCloseButton":"Zakryt"})");
    WriteLanguage("plain", R"({"OptionsScreenCloseButton":"Close plain"})");
    WriteThemeFile(Folder / "data/themes/default.wth");
    // These are the sounds under the names the menus play. Each is written through the sound
    // folder into "data/sounds/".
    for (const char* sound : {"Menu/Click.ogg", "Menu/Enter.ogg", "Menu/Edge.ogg", "Menu/Logo.ogg"}) WriteSound(sound);
    Speech = std::make_unique<wembric::RecordingSpeechScope>();
}

void ShellTest::TearDown() {
    // The game goes first, while the speech scope, the environment and the folder it may still use
    // are all alive. The sound folder goes last because Folder comes from it.
    StopGame();
    Speech.reset();
    wembric::Utils::ResetForTests();
    Environment.reset();
    sounds_.reset();
}

void ShellTest::StartGame() {
    // Initialize runs on the new object before Globals::Game is pointed at it.
    TheGame = std::make_unique<Game1>();
    TheGame->Initialize();
    Globals::Game = TheGame.get();
}

void ShellTest::StopGame() {
    // Some tests call this themselves, for example once per pass of the logo check loop, and
    // TearDown calls it again afterwards. It therefore also runs on a game that is already
    // stopped.
    wembric::SoundManagerRecorderRegistry::ResetForTests();
    DataStorage::ResetForTests();
    TheGame.reset();
    Game1::InstanceLock.reset();
    Globals::ResetForTests();
    wembric::MenuScreen::SetDefaultSoundManager(nullptr);
    wembric::AudioForm::DefaultSoundManager.reset();
    wembric::ThemePool::Reset();
    wembric::LanguagePack::Reset();
    wembric::NumberNotation::Reset();
    GameMode::Current = nullptr;
    // Without this, sounds recorded before a restart would still show up in the first TakePlayed
    // after it.
    Played.clear();
}

void ShellTest::Frame(float ms) { wembric::testing::StepFrame(*TheGame, ms); }

// Frame is handed in as the step to run between the press and the release, so the game sees the
// key over real frames.
void ShellTest::Tap(wembric::WbKeys key) { wembric::testing::TapKey(*Windows, key, {}, [this] { Frame(); }); }

void ShellTest::RecordMenuSounds() { wembric::testing::RecordPlays(*Globals::MenuSounds(), Played); }

std::vector<std::string> ShellTest::TakeTexts() {
    // The texts are copied before Clear, so the next call returns only what is spoken after this
    // one.
    auto texts = Speech->Texts();
    Speech->Clear();
    return texts;
}

// std::exchange returns the collected names and leaves Played empty in one step.
std::vector<std::string> ShellTest::TakePlayed() { return std::exchange(Played, {}); }

void ShellTest::WriteLanguage(const std::string& name, const std::string& json) {
    fs::create_directories(Folder / "data/languages");
    // trunc lets a test rewrite a pack that SetUp already wrote, replacing it instead of appending
    // to it.
    std::ofstream(Folder / "data/languages" / (name + ".lng"), std::ios::trunc) << json;
}

void ShellTest::WriteSound(const std::string& name) { sounds_->WriteSound(name); }

}  // namespace vantorel::testing
