// The game as the player meets it after the logo: the shipped English and Russian language packs,
// a silent sound under every name the game ships, options with English chosen and title hints off,
// then Game1's start-up and its main menu (game data loaded, menu music playing). Every sound played
// on the menu sounds is recorded with its pitch.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "framework/menus/MenuScreen.h"
#include "framework/screens/Screen.h"
#include "framework/sound/SoundManager.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"

namespace vantorel::testing {

class GameMenusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path assets = fs::path(__FILE__).parent_path() / ".." / ".." / "assets";
        for (const char* pack : {"english.lng", "russian.lng"}) {
            fs::copy_file(assets / "languages" / pack, Folder / "data/languages" / pack,
                          fs::copy_options::overwrite_existing);
        }
        for (const auto& entry : fs::recursive_directory_iterator(assets / "sounds")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            WriteSound(fs::relative(entry.path(), assets / "sounds").replace_extension(".ogg").string());
        }
        DataStorage::Options = std::make_unique<OptionsStorage>();
        DataStorage::Options->LanguagePackName = "english";
        DataStorage::Options->DesplayTitleHints = false;
        DataStorage::Options->FirstLaunch = false;
        DataStorage::Options->CheckForUpdatesOnStartup = false;
        DataStorage::SaveOptions();
        DataStorage::ResetForTests();
        StartGame();
        RecordMenuSounds();
        TheGame->OpenMainMenu();
    }

    // Presses a key and returns what was spoken.
    std::vector<std::string> Say(wembric::WbKeys key) {
        TakeTexts();
        Tap(key);
        return TakeTexts();
    }
    // Steps 10 ms frames until the condition holds; fails after `limitMs` of them.
    void RunUntil(const std::function<bool()>& condition, double limitMs = 20000) {
        for (double ms = 0; !condition(); ms += 10) {
            ASSERT_LT(ms, limitMs) << "the condition did not come true in time";
            Frame();
        }
    }
    std::shared_ptr<wembric::Screen> Top() { return TheGame->Screens.Top(); }
    template <class T>
    std::shared_ptr<T> TopAs() {
        return std::dynamic_pointer_cast<T>(Top());
    }
    static std::vector<std::string> TextsOf(const wembric::MenuScreen& menu) {
        std::vector<std::string> texts;
        for (const auto& item : menu.Items) texts.push_back(item->Text);
        return texts;
    }
};

}  // namespace vantorel::testing
