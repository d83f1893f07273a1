/*
 * Tests the JSON text that SourceGenerationContext writes and reads for the options and game data
 * records. The expected default texts are spelled out byte for byte, so a change in property
 * order, spelling or number format fails at once; other tests cover round trips, absent, unknown,
 * duplicate and null properties, how skill slots are filled, which value shapes make the whole
 * read throw GameJsonException, the nesting limit, and hostile strings and extreme numbers
 * surviving a write followed by a read.
 */
#include "game/storage/SourceGenerationContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {
namespace {

using wembric::Version;

// Names are compared exactly as spelled here, casing included, which is why musicvolume below is
// ignored; float volumes are written without a fraction when they are whole, as 20 rather than
// 20.0.
const std::string DefaultOptionsText =
    R"({"MusicVolume":20,"GameVolume":50,"MaximumVolume":100,"AllowPlayObjectNotifySounds":true,)"
    R"("DesplayTitleHints":true,"ShowResultMenu":true,"ShowRewardAvailableDialog":true,"FirstLaunch":true,)"
    R"("PauseWhenWindowLostFocus":true,"LanguagePackName":"","BallLoopSound":"BallLoop1.ogg","PanMode":0,)"
    R"("NumberNotationIndex":-1,"CheckForUpdatesOnStartup":true,"ShowUpdateCheckErrorOnStartup":true,)"
    R"("PrefereSapi":false,"PlayBatHitSuccessSound":false,"RecordGame":false,"RecordingCancellation":true,)"
    R"("AutosaveRecording":false,"SaveCharacterView":false,"CharacterViewEnabled":false,)"
    R"("ObjectMapAnnounceObjectType":true,"ObjectMapObjectMovingModeEnabled":false})";

// Spliced between raw literals by adjacent string literal concatenation: NEW_STAT stands for each
// of the thirteen stats below, NEW_SKILL for each of the six skills.
#define NEW_STAT R"({"RewardLevel":0,"Value":0})"
#define NEW_SKILL R"({"Level":1,"Unlocked":false,"AchievementPointsSpent":0})"

// A new record holds ten slots numbered 1 to 10, all with SkillName 0, and the version 0.0.0.
const std::string DefaultGameDataText =
    R"({"Coins":0,"JumpFeatureUnlocked":false,"BallCatchFeatureUnlocked":false,"PowerRecoveringLevel":0,)"
    R"("MinObjectIncreaseLevel":0,"Stats":{"BallCeilHits":)" NEW_STAT R"(,"BallFloorHits":)" NEW_STAT
    R"(,"BallsCaught":)" NEW_STAT R"(,"BatHits":)" NEW_STAT R"(,"DestroyedObjects":)" NEW_STAT
    R"(,"MaximumPoints":)" NEW_STAT R"(,"ObjectHits":)" NEW_STAT R"(,"PerfectHitsStreak":)" NEW_STAT
    R"(,"StepsMade":)" NEW_STAT R"(,"TotalSkillsUsed":)" NEW_STAT R"(,"TotalGamingTime":)" NEW_STAT
    R"(,"TotalTime":)" NEW_STAT R"(,"TotalPoints":)" NEW_STAT R"(},"AchievementPoints":0,)"
    R"("LeaderAuraLevel":0,"LeaderAuraPointsSpent":0,"TimeAuraLevel":0,"TimeAuraPointsSpent":0,)"
    R"("ShadowStrike":)" NEW_SKILL R"(,"Immateriality":)" NEW_SKILL R"(,"SuperElasticity":)" NEW_SKILL
    R"(,"objectSpawner":)" NEW_SKILL R"(,"Magnetism":)" NEW_SKILL R"(,"BallLeap":)" NEW_SKILL
    R"(,"SkillSlots":[{"SkillName":0,"Number":1},{"SkillName":0,"Number":2},{"SkillName":0,"Number":3},)"
    R"({"SkillName":0,"Number":4},{"SkillName":0,"Number":5},{"SkillName":0,"Number":6},)"
    R"({"SkillName":0,"Number":7},{"SkillName":0,"Number":8},{"SkillName":0,"Number":9},)"
    R"({"SkillName":0,"Number":10}],"MineUnlocked":false,"LastSavedGameVersion":"0.0.0"})";

// ReadGameData can hand back null (ReadOptions does for a bare null text); the helper turns that
// into a runtime_error so the test fails here instead of dereferencing it.
std::unique_ptr<GameDataStorage> ReadData(const std::string& text) {
    auto data = SourceGenerationContext::ReadGameData(text);
    if (!data) throw std::runtime_error("null record");
    return data;
}

TEST(SourceGenerationContextTest, WritesTheDefaultRecordsExactly) {
    EXPECT_EQ(SourceGenerationContext::Write(OptionsStorage()), DefaultOptionsText);
    EXPECT_EQ(SourceGenerationContext::Write(GameDataStorage()), DefaultGameDataText);
}

// Reading the written text and writing it again must give the same bytes; the slot's enum is
// written as its number, so BallLeap appears as SkillName 6.
TEST(SourceGenerationContextTest, AChangedRecordRoundTrips) {
    GameDataStorage data;
    data.Coins = -7;
    data.Stats.TotalTime.Value = 1234567.5;
    data.Stats.BallsCaught.RewardLevel = 3;
    data.objectSpawner.Level = 3;
    data.objectSpawner.Unlocked = true;
    data.SkillSlots[9].SkillName = Skill::Names::BallLeap;
    data.LastSavedGameVersion = Version(1, 2, 3);
    std::string text = SourceGenerationContext::Write(data);
    EXPECT_NE(text.find(R"("TotalTime":{"RewardLevel":0,"Value":1234567.5})"), std::string::npos);
    EXPECT_NE(text.find(R"({"SkillName":6,"Number":10})"), std::string::npos);
    auto read = ReadData(text);
    EXPECT_EQ(read->Coins, -7);
    EXPECT_EQ(read->objectSpawner.Level, 3);
    EXPECT_EQ(read->LastSavedGameVersion, Version(1, 2, 3));
    EXPECT_EQ(SourceGenerationContext::Write(*read), text);

    OptionsStorage options;
    options.MusicVolume = 0.1f;
    options.GameVolume = 37.5f;
    // The literal is split so that "ais" is not taken as further hex digits of the \xA7 escape;
    // the name also carries a quote, a backslash and a newline that the writer has to escape.
    options.LanguagePackName = "fran\xC3\xA7" "ais \"x\"\\\n";
    options.PanMode = wembric::Sound::PanMode::CustomFormula;
    std::string optionsText = SourceGenerationContext::Write(options);
    // 0.1f is written as 0.1, the shortest text that reads back to the same float, as the next
    // checks confirm.
    EXPECT_NE(optionsText.find(R"("MusicVolume":0.1,"GameVolume":37.5)"), std::string::npos);
    auto readOptions = SourceGenerationContext::ReadOptions(optionsText);
    EXPECT_EQ(readOptions->MusicVolume, 0.1f);
    EXPECT_EQ(readOptions->LanguagePackName, options.LanguagePackName);
    EXPECT_EQ(readOptions->PanMode, wembric::Sound::PanMode::CustomFormula);
}

// Absent properties keep their defaults, names match case-sensitively, unknown properties are
// skipped whatever they nest, and a repeated key keeps its last value (Coins ends at 12).
// PowerRecoveringPrice in the text is ignored, since it is read back from a method that depends on
// the level.
TEST(SourceGenerationContextTest, AbsentAndUnknownPropertiesAreHandledByName) {
    auto options = SourceGenerationContext::ReadOptions(R"({"MusicVolume":35})");
    EXPECT_EQ(options->MusicVolume, 35);
    EXPECT_EQ(options->GameVolume, 50);
    EXPECT_EQ(options->BallLoopSound, "BallLoop1.ogg");
    EXPECT_EQ(SourceGenerationContext::ReadOptions(R"({"musicvolume":35})")->MusicVolume, 20);

    auto data = ReadData(R"({"PowerRecoveringPrice":5,"Extra":{"a":[1,{"b":null}]},"Coins":9,"Coins":12})");
    EXPECT_EQ(data->Coins, 12);
    EXPECT_EQ(data->PowerRecoveringLevel, 0);
    EXPECT_EQ(data->PowerRecoveringPrice(), 25);
}

// A nested record that appears only in part keeps defaults for the rest (RewardLevel stays 0
// beside Value 12), and a null nested record leaves its default in place, so Magnetism keeps level
// 1.
TEST(SourceGenerationContextTest, NestedRecordsKeepTheirDefaultsWhenAbsent) {
    auto data = ReadData(R"({"Stats":{"TotalPoints":{"Value":12}},"Magnetism":null,"Stats2":1})");
    EXPECT_EQ(data->Stats.TotalPoints.Value, 12);
    EXPECT_EQ(data->Stats.TotalPoints.RewardLevel, 0);
    EXPECT_EQ(data->Stats.BallCeilHits.Value, 0);
    EXPECT_EQ(data->Magnetism.Level, 1);
    EXPECT_EQ(ReadData("{}")->Stats.TotalTime.Value, 0);
}

// Array entries fill slots by position: an entry without Number gets 0 rather than the slot's
// default, a null entry leaves the default slot (number 3), and slots beyond the array keep
// theirs. Entries past the tenth are dropped, so slot 10 takes the tenth entry.
TEST(SourceGenerationContextTest, SlotsAreBuiltFromNumberThenGetTheirSkill) {
    auto data = ReadData(R"({"SkillSlots":[{"SkillName":3},{"Number":7,"SkillName":2},null]})");
    EXPECT_EQ(data->SkillSlots[0].SkillName, Skill::Names::SuperElasticity);
    EXPECT_EQ(data->SkillSlots[0].Number, 0);
    EXPECT_EQ(data->SkillSlots[1].SkillName, Skill::Names::Immateriality);
    EXPECT_EQ(data->SkillSlots[1].Number, 7);
    EXPECT_EQ(data->SkillSlots[2].Number, 3);
    EXPECT_EQ(data->SkillSlots[9].Number, 10);
    EXPECT_EQ(data->SkillSlots[9].SkillName, Skill::Names::None);

    std::string twelve = R"({"SkillSlots":[)";
    for (int i = 1; i <= 12; ++i) twelve += (i > 1 ? "," : "") + std::string(R"({"SkillName":1,"Number":)") + std::to_string(i) + "}";
    auto many = ReadData(twelve + "]}");
    EXPECT_EQ(many->SkillSlots[9].Number, 10);
    EXPECT_EQ(many->SkillSlots[9].SkillName, Skill::Names::ShadowStrike);
}

TEST(SourceGenerationContextTest, ValuesOfTheRightKindRead) {
    EXPECT_EQ(ReadData(R"({"Coins":0})")->Coins, 0);
    EXPECT_EQ(ReadData(R"({"Coins":-2147483648})")->Coins, INT32_MIN);
    EXPECT_EQ(static_cast<int>(SourceGenerationContext::ReadOptions(R"({"PanMode":7})")->PanMode), 7);
    EXPECT_EQ(ReadData(R"({"LastSavedGameVersion":"1.2"})")->LastSavedGameVersion, Version(1, 2));
    EXPECT_EQ(ReadData(R"({"LastSavedGameVersion":"1.2.3.4"})")->LastSavedGameVersion, Version(1, 2, 3, 4));
    EXPECT_FALSE(ReadData(R"({"LastSavedGameVersion":null})")->LastSavedGameVersion.has_value());
    EXPECT_EQ(SourceGenerationContext::ReadOptions(R"({"MusicVolume":1e-50})")->MusicVolume, 0);
    EXPECT_EQ(SourceGenerationContext::ReadOptions(R"({"GameVolume":7})")->GameVolume, 7);
    EXPECT_EQ(SourceGenerationContext::ReadOptions(R"({"LanguagePackName":null})")->LanguagePackName, "");
    EXPECT_EQ(SourceGenerationContext::ReadOptions(R"({"BallLoopSound":"\u0042all.ogg"})")->BallLoopSound, "Ball.ogg");
    EXPECT_EQ(ReadData(R"({"Stats":{"StepsMade":{"Value":2.5E3}}})")->Stats.StepsMade.Value, 2500);
    EXPECT_EQ(SourceGenerationContext::ReadOptions("  null \n"), nullptr);
}

// Any one bad value fails the whole read: wrong kinds, floats or integers out of range, fractions
// or exponents where an int32 is stored, null for a number, trailing commas, comments, NaN, a
// non-object top level, trailing or missing text, and an empty text. The two strings built with
// explicit lengths keep the NUL byte and what follows it, which a C-string constructor would drop.
TEST(SourceGenerationContextTest, TextsOfTheWrongShapeFailTheWholeRead) {
    const std::string failures[] = {
        R"({"PanMode":"Normal"})",
        R"({"MusicVolume":"20"})",
        R"({"MusicVolume":1e39})",
        R"({"MusicVolume":null})",
        R"({"FirstLaunch":1})",
        R"({"LanguagePackName":5})",
        R"({"NumberNotationIndex":1.5})",
        R"({"NumberNotationIndex":3000000000})",
        R"({"NumberNotationIndex":1e2})",
        R"({"MusicVolume":20,})",
        R"({"MusicVolume":20 /* comment */})",
        R"({"MusicVolume":NaN})",
        R"([])",
        R"("text")",
        R"({} {})",
        R"({"MusicVolume":20)",
        "",
        std::string("{\"MusicVolume\":20}\0{\"MusicVolume\":", 34),
        std::string("{}\0", 3),
    };
    for (const auto& text : failures) {
        EXPECT_THROW(SourceGenerationContext::ReadOptions(text), GameJsonException) << text;
    }
    // Unlike 1.2, a one-part version fails, as do padded or numeric versions; an eleventh slot
    // entry is still type-checked even though only ten slots are filled.
    const std::string dataFailures[] = {
        R"({"Coins":1.5})",
        R"({"Coins":3000000000})",
        R"({"Coins":null})",
        R"({"LastSavedGameVersion":" 1.2.3"})",
        R"({"LastSavedGameVersion":5})",
        R"({"LastSavedGameVersion":"1"})",
        R"({"Stats":[]})",
        R"({"Stats":{"BallCeilHits":{"Value":"1"}}})",
        R"({"SkillSlots":{}})",
        R"({"SkillSlots":[1]})",
        R"({"SkillSlots":[{},{},{},{},{},{},{},{},{},{},{"SkillName":"x"}]})",
        R"({"ShadowStrike":{"Level":true}})",
    };
    for (const auto& text : dataFailures) {
        EXPECT_THROW(SourceGenerationContext::ReadGameData(text), GameJsonException) << text;
    }
}

// nested(d) wraps d - 1 arrays inside the outer object, d levels in all; nested(3) is {"x":[[]]},
// so 64 levels read and 65 throw.
TEST(SourceGenerationContextTest, NestingIsLimitedTo64) {
    auto nested = [](int depth) {
        std::string text = R"({"x":)";
        for (int i = 1; i < depth; ++i) text += "[";
        for (int i = 1; i < depth; ++i) text += "]";
        return text + "}";
    };
    EXPECT_NO_THROW(SourceGenerationContext::ReadOptions(nested(64)));
    EXPECT_THROW(SourceGenerationContext::ReadOptions(nested(65)), GameJsonException);
}

// [SECTION] Everything written reads back

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Texts a player's files can bring into the options (a pack's file name is taken as it is), with
// what they read back as: valid text unchanged, each maximal invalid UTF-8 subpart as U+FFFD.
struct HostileText {
    // What the options hold when written; ReadBack is what a read of that text gives.
    std::string Stored;
    std::string ReadBack;
};

// Every C0 control and DEL must come back unchanged, so the writer escapes them and the reader
// undoes it; the long case repeats a six-byte unit 20000 times, 120000 bytes, to stress long
// strings. Cases with NUL bytes use explicit lengths so the bytes after them are kept.
std::vector<HostileText> HostileTexts() {
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
    controls += '\x7F';
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText += "\xC5\xBE\"\\x\xFF";
    std::string longRead;
    for (int i = 0; i < 20000; ++i) longRead += "\xC5\xBE\"\\x" + R;
    return {
        {"", ""},
        {controls, controls},
        {"\"quoted\" \\back\\ \\u0000 </script> {\"a\":1}", "\"quoted\" \\back\\ \\u0000 </script> {\"a\":1}"},
        {"\xC5\xBEluou\xC4\x8Dk\xC3\xBD \xF0\x9F\x98\x80 \xE2\x80\xA8\xE2\x80\xA9 \xEF\xBB\xBF" + R,
         "\xC5\xBEluou\xC4\x8Dk\xC3\xBD \xF0\x9F\x98\x80 \xE2\x80\xA8\xE2\x80\xA9 \xEF\xBB\xBF" + R},
        {"pack\x80name\xFF", "pack" + R + "name" + R},
        {"cut\xE2\x82", "cut" + R},
        {"\xF0\x9F\x98" "end", R + "end"},
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", R + R + R + R + R + R + R + R + R},
        {std::string("nul\0in\xE1\x80\0the middle", 19), std::string("nul\0in", 6) + R + std::string("\0the middle", 11)},
        {longText, longRead},
    };
}

// Every boolean is the opposite of its default and every number sits at a float or int32 limit, so
// any field the writer or reader skipped would change the rewritten text compared in the test.
OptionsStorage ExtremeOptions(const std::string& languagePack, const std::string& ballLoop) {
    OptionsStorage options;
    options.MusicVolume = std::numeric_limits<float>::max();
    options.GameVolume = -std::numeric_limits<float>::max();
    options.MaximumVolume = std::numeric_limits<float>::denorm_min();
    options.AllowPlayObjectNotifySounds = false;
    options.DesplayTitleHints = false;
    options.ShowResultMenu = false;
    options.ShowRewardAvailableDialog = false;
    options.FirstLaunch = false;
    options.PauseWhenWindowLostFocus = false;
    options.LanguagePackName = languagePack;
    options.BallLoopSound = ballLoop;
    options.PanMode = static_cast<wembric::Sound::PanMode>(std::numeric_limits<int32_t>::min());
    options.NumberNotationIndex = std::numeric_limits<int32_t>::max();
    options.CheckForUpdatesOnStartup = false;
    options.ShowUpdateCheckErrorOnStartup = false;
    options.PrefereSapi = true;
    options.PlayBatHitSuccessSound = true;
    options.RecordGame = true;
    options.RecordingCancellation = false;
    options.AutosaveRecording = true;
    options.SaveCharacterView = true;
    options.CharacterViewEnabled = true;
    options.ObjectMapAnnounceObjectType = false;
    options.ObjectMapObjectMovingModeEnabled = true;
    return options;
}

// Stats take RewardLevel from the list at their index and Value five places further on, wrapping
// round, so each stat pairs two different doubles; skill fields and slot fields cycle through the
// four integer limits, and slot skill numbers need not name a skill.
GameDataStorage ExtremeGameData() {
    constexpr int32_t Low = std::numeric_limits<int32_t>::min();
    constexpr int32_t High = std::numeric_limits<int32_t>::max();
    const double doubles[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                              -0.0, 1e-300, 9007199254740993.0, 0.1, -123456789.125, 3e300,
                              -std::numeric_limits<double>::denorm_min(), 1.0 / 3, 2.5e-308};
    GameDataStorage data;
    data.Coins = Low;
    data.JumpFeatureUnlocked = true;
    data.BallCatchFeatureUnlocked = true;
    data.PowerRecoveringLevel = High;
    data.MinObjectIncreaseLevel = Low;
    data.AchievementPoints = High;
    data.LeaderAuraLevel = Low;
    data.LeaderAuraPointsSpent = High;
    data.TimeAuraLevel = High;
    data.TimeAuraPointsSpent = Low;
    std::size_t next = 0;
    for (StatItem* item : data.Stats.ToArray()) {
        item->RewardLevel = doubles[next % std::size(doubles)];
        item->Value = doubles[(next + 5) % std::size(doubles)];
        ++next;
    }
    int32_t numbers[] = {Low, High, 0, -1};
    next = 0;
    for (Skill* skill : data.Skills()) {
        skill->Level = numbers[next % 4];
        skill->Unlocked = next % 2 == 0;
        skill->AchievementPointsSpent = numbers[(next + 1) % 4];
        ++next;
    }
    for (std::size_t i = 0; i < data.SkillSlots.size(); ++i) {
        data.SkillSlots[i].SkillName = static_cast<Skill::Names>(numbers[i % 4]);
        data.SkillSlots[i].Number = numbers[(i + 1) % 4];
    }
    data.MineUnlocked = true;
    data.LastSavedGameVersion = Version(High, 0, High, High);
    return data;
}

// Comparing the rewritten text with that of options built from ReadBack checks every other field
// in one step, for each hostile text in turn.
TEST(SourceGenerationContextTest, OptionsWithHostileTextsAndExtremeNumbersReadBackTheSame) {
    for (const auto& text : HostileTexts()) {
        OptionsStorage written = ExtremeOptions(text.Stored, text.Stored + "/x.ogg");
        auto read = SourceGenerationContext::ReadOptions(SourceGenerationContext::Write(written));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->LanguagePackName, text.ReadBack);
        EXPECT_EQ(read->BallLoopSound, text.ReadBack + "/x.ogg");
        OptionsStorage expected = ExtremeOptions(text.ReadBack, text.ReadBack + "/x.ogg");
        EXPECT_EQ(SourceGenerationContext::Write(*read), SourceGenerationContext::Write(expected));
    }
    auto read = SourceGenerationContext::ReadOptions(SourceGenerationContext::Write(ExtremeOptions("", "")));
    EXPECT_EQ(read->MusicVolume, std::numeric_limits<float>::max());
    EXPECT_EQ(read->GameVolume, -std::numeric_limits<float>::max());
    EXPECT_EQ(read->MaximumVolume, std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(read->PanMode, static_cast<wembric::Sound::PanMode>(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(read->NumberNotationIndex, std::numeric_limits<int32_t>::max());
}

// The rewritten text must equal the first one, and each field is also compared one by one so a
// failure names its index.
TEST(SourceGenerationContextTest, GameDataWithExtremeNumbersReadsBackTheSame) {
    const GameDataStorage written = ExtremeGameData();
    const std::string text = SourceGenerationContext::Write(written);
    auto read = ReadData(text);
    EXPECT_EQ(SourceGenerationContext::Write(*read), text);
    auto writtenStats = written.Stats.ToArray();
    auto readStats = read->Stats.ToArray();
    for (std::size_t i = 0; i < readStats.size(); ++i) {
        // Needed because -0.0 equals 0.0 under ==, so only signbit shows whether the sign
        // survived.
        EXPECT_EQ(std::signbit(readStats[i]->RewardLevel), std::signbit(writtenStats[i]->RewardLevel)) << i;
        EXPECT_EQ(readStats[i]->RewardLevel, writtenStats[i]->RewardLevel) << i;
        EXPECT_EQ(readStats[i]->Value, writtenStats[i]->Value) << i;
    }
    auto writtenSkills = written.Skills();
    auto readSkills = read->Skills();
    for (std::size_t i = 0; i < readSkills.size(); ++i) {
        EXPECT_EQ(readSkills[i]->Level, writtenSkills[i]->Level) << i;
        EXPECT_EQ(readSkills[i]->Unlocked, writtenSkills[i]->Unlocked) << i;
        EXPECT_EQ(readSkills[i]->AchievementPointsSpent, writtenSkills[i]->AchievementPointsSpent) << i;
    }
    for (std::size_t i = 0; i < read->SkillSlots.size(); ++i) {
        EXPECT_EQ(read->SkillSlots[i].SkillName, written.SkillSlots[i].SkillName) << i;
        EXPECT_EQ(read->SkillSlots[i].Number, written.SkillSlots[i].Number) << i;
    }
    EXPECT_EQ(read->Coins, written.Coins);
    EXPECT_EQ(read->MinObjectIncreaseLevel, written.MinObjectIncreaseLevel);
    EXPECT_EQ(read->TimeAuraLevel, written.TimeAuraLevel);
    EXPECT_EQ(read->LastSavedGameVersion, written.LastSavedGameVersion);

    GameDataStorage shortVersion;
    // A two-part version and an empty optional must both round-trip as they were.
    for (auto version : {std::optional<Version>(Version(0, 7)), std::optional<Version>()}) {
        shortVersion.LastSavedGameVersion = version;
        EXPECT_EQ(ReadData(SourceGenerationContext::Write(shortVersion))->LastSavedGameVersion, version);
    }
}

// NaN and infinity have no JSON form, so Write throws instead of producing text that could not be
// read back.
TEST(SourceGenerationContextTest, NumbersThatAreNotFiniteCannotBeWritten) {
    OptionsStorage options;
    options.GameVolume = std::nanf("");
    EXPECT_THROW(SourceGenerationContext::Write(options), GameJsonException);
    GameDataStorage data;
    data.Stats.TotalTime.Value = INFINITY;
    EXPECT_THROW(SourceGenerationContext::Write(data), GameJsonException);
}

}  // namespace
}  // namespace vantorel
