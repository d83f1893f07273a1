// A program folder for the tests of the statistics, skills and store: the current directory is a
// fresh temporary folder holding short sound files under every name the rules play and a
// language pack whose texts show their arguments; sound plays on an offline engine through fresh
// shared objects (Globals), speech is recorded and a new game data record is loaded. Header-only,
// so both the game and the shell tests can use it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entities/notation/NumberNotation.h"
#include "framework/speech/RecordingScreenReader.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "tests/support/audio/AudioTestSupport.h"

namespace vantorel::testing {

// Copying is deleted because each copy's destructor would reset the shared state again.
class RulesTestWorld {
public:
    RulesTestWorld() {
        // folder_ and texts_ are members, so the folder exists and the default texts are in place
        // before the body writes the sounds and the pack.
        for (const char* name : SoundNames) folder_.WriteSound(name);
        WritePack();
        // The relative name reaches folder_.Folder only while that folder is the current
        // directory.
        wembric::LanguagePack::Load("pack.lng");
        DataStorage::ResetForTests();
        // Only GameData is created; a test that needs Options sets them itself, as
        // GlobalsTest::SetUp does.
        DataStorage::GameData = std::make_unique<GameDataStorage>();
        // Reset last, so the shared objects are made anew on first use inside this world.
        Globals::ResetForTests();
    }

    // Resets the shared state the world touched, so the next test starts clean; NumberNotation is
    // reset too, so a notation chosen during a test does not carry over.
    ~RulesTestWorld() {
        Globals::ResetForTests();
        DataStorage::ResetForTests();
        wembric::LanguagePack::Reset();
        wembric::NumberNotation::Reset();
    }

    RulesTestWorld(const RulesTestWorld&) = delete;
    RulesTestWorld& operator=(const RulesTestWorld&) = delete;

    // Valid while the GameData made by the constructor is in place.
    GameDataStorage& Data() { return *DataStorage::GameData; }

    // Adds or replaces texts of the language pack and loads it again.
    void SetTexts(const std::map<std::string, std::string>& texts) {
        // Keys already present are replaced and the others are kept; texts_ keeps every change for
        // the rest of the world's life.
        for (const auto& [key, text] : texts) texts_[key] = text;
        WritePack();
        wembric::LanguagePack::Load("pack.lng");
    }

    // Spoken texts are read back from it, as with Texts() and LastText() in GlobalsTest.
    wembric::RecordingSpeechScope Speech;

private:
    // A file is written for each of these twelve names when the world is built.
    static constexpr const char* SoundNames[] = {
        "Menu/Error.ogg",          "Menu/StatReward.ogg",       "Menu/SkillUpgrade.ogg",
        "Menu/StoreBuy.ogg",       "Menu/Enter.ogg",            "Skills/ActivateCoolDown.ogg",
        "Skills/Activate.ogg",     "Skills/Recharged.ogg",      "Menu/StoreInfoOpen.ogg",
        "Menu/StoreInfoClose.ogg", "Menu/StoreInfoClick.ogg",   "Menu/StoreInfoEdge.ogg",
    };

    // Texts echo their arguments, so a test can see which values the rules passed.
    static std::map<std::string, std::string> DefaultTexts() {
        std::map<std::string, std::string> texts{
            {"StatRewardAvailable", "reward %1 ready"},
            {"StatRewardRequirements", "need %1 more at %2"},
            {"StatRewardError", "no reward"},
            {"StoreInfoTitle", "store info"},
            {"StoreInfoTitleWithHint", "store info with hint"},
            {"TimeString1", "%1 d %2 h %3 min %4 s"},
            {"TimeString2", "%1 h %2 min %3 s"},
            {"TimeString3", "%1 min %2 s"},
            {"TimeString4", "%1 s"},
            {"TimeStringIncorrect", "incorrect"},
            {"SkillsLevelInfo", "levels"},
            {"SkillSlotSelected", "selected %1"},
            {"SkillSlotRecharging", "recharging %1"},
            {"SkillSlotText", "slot %1 %2"},
            {"SkillsNoneNameFull", "empty"},
            {"AuraUpgradeButton", "upgrade %1"},
            {"StoreButtonUpgradeMaxed", "maxed"},
            {"StoreButtonUpgrade", "buy level for %1"},
            {"StoreButtonUnlock", "unlock for %1"},
            {"StoreButtonUnlockUnlocked", "unlocked"},
            {"StoreButtonUnlockObjectUnlocked", "object unlocked"},
            {"StoreButtonUnlockSkillUnlocked", "skill unlocked"},
            {"StoreButtonReset", "reset for %1"},
            {"StoreItemResetAchievementPointsQuestion", "really reset?"},
            {"YesOrNoScreenYes", "yes"},
            {"YesOrNoScreenNo", "no"},
            {"AuraLeaderText", "leader %1 bonus %2"},
            {"AuraTimeText", "time %1 plus %2"},
            {"StoreItemPowerRecoveringText", "PowerRecovering %1"},
            {"StoreItemMinObjectIncreaseText", "MinObjectIncrease %1"},
        };
        for (const char* stat : {"BallCeilHits", "BallFloorHits", "BallsCaught", "BatHits", "DestroyedObjects",
                                 "MaximumPoints", "ObjectHits", "PerfectHitsStreak", "StepsMade", "TotalSkillsUsed",
                                 "TotalGamingTime", "TotalTime", "TotalPoints"}) {
            // For example, StatItemTotalGamingTime becomes "TotalGamingTime %1; %2", which
            // GlobalsTest sees as "TotalGamingTime 2 min 0 s; need 3 min 0 s more at 0".
            texts[std::string("StatItem") + stat] = std::string(stat) + " %1; %2";
        }
        for (const char* skill : {"ShadowStrike", "Immateriality", "SuperElasticity", "ObjectSpawner", "Magnetism", "BallLeap"}) {
            std::string name = skill;
            // The shadow strike has two effect values, the others one.
            std::string values = name == "ShadowStrike" ? "v%2,%3 c%4" : "v%2 c%3";
            // For example, SkillsMagnetismText becomes "Magnetism L%1 v%2 c%3".
            texts["Skills" + name + "Text"] = name + " L%1 " + values;
            texts["Skills" + name + "LevelInfoText"] = "level %1 " + values;
            texts["Skills" + name + "Name"] = "short " + name;
            texts["Skills" + name + "NameFull"] = "full " + name;
            texts["StoreItemSkill" + name + "Info"] = "info " + name;
            texts["StoreItemSkill" + name + "Text"] = "Skill" + name;
        }
        for (const char* entry : {"JumpFeature", "BallCatchFeature", "MineObject", "ResetAchievementPoints",
                                  "PowerRecovering", "MinObjectIncrease"}) {
            texts[std::string("StoreItem") + entry + "Info"] = std::string("info ") + entry;
            // emplace leaves an existing key alone, so the "%1" texts of PowerRecovering and
            // MinObjectIncrease from the list above survive, while the Info texts are always
            // overwritten.
            texts.emplace(std::string("StoreItem") + entry + "Text", entry);
        }
        // Gives StoreBuyError1 to StoreBuyError8 the texts "error 1" to "error 8".
        for (int code = 1; code <= 8; ++code) texts["StoreBuyError" + std::to_string(code)] = "error " + std::to_string(code);
        return texts;
    }

    // Makes a text fit in a JSON string: CR and LF become \r and \n, and a quote or backslash gets
    // a backslash in front, so say "hi" becomes say \"hi\". Other characters pass unchanged.
    static std::string Escaped(const std::string& text) {
        std::string escaped;
        for (char c : text) {
            if (c == '\r') escaped += "\\r";
            else if (c == '\n') escaped += "\\n";
            else if (c == '"' || c == '\\') escaped += std::string("\\") + c;
            else escaped += c;
        }
        return escaped;
    }

    void WritePack() {
        // The pack's culture is fixed to en.
        std::string json = "{\"Culture\":\"en\"";
        // The map gives the keys in sorted order; each pair brings its own leading comma after the
        // Culture field, so no trailing comma appears.
        for (const auto& [key, text] : texts_) json += ",\"" + key + "\":\"" + Escaped(text) + "\"";
        // Binary mode keeps the bytes as written. The temporary stream closes at the end of the
        // statement, before the caller loads the pack.
        std::ofstream(folder_.Folder / "pack.lng", std::ios::binary) << json << "}";
    }

    // Declared before texts_, so it is built first and destroyed last, after the destructor body's
    // resets.
    wembric::testing::OfflineSoundFolder folder_{"vantorel-rules-", "sounds", true};
    // Starts with the defaults and collects every SetTexts change, since each write rebuilds the
    // whole pack from it.
    std::map<std::string, std::string> texts_ = DefaultTexts();
};

}  // namespace vantorel::testing
