/*
 * Checks how the key map is written to JSON and strictly read back, how stored shortcuts are
 * merged into a default map, and how name lookups behave. It also checks the factory's session
 * rules and messages, and the shortcut rules of a single action. Maps are built through
 * KeyMapFactory inside BuildMap, read with KeyMap::TryParse, and compared as the text lines that
 * Describe gives. Tests that fire events drive the static Keyboard arrays, through StepFrame or by
 * hand, and call KeyMap::UpdateModifierState before KeyBlock::Update. Each of them resets the
 * keyboard and modifier state at the end, so no held key carries into the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KeyTestSupport.h"
#include "framework/keys/KeyMapExceptions.h"

namespace wembric::testing {
namespace {

using K = WbKeys;
namespace M = KeyModifiers;
// Down actions report Pressed on every frame their shortcut is held, which the frame loops below
// count on; Press is the method a stored map comes back with.
constexpr auto Press = KeyPressCheckMethod::CheckPress;
constexpr auto Down = KeyPressCheckMethod::CheckDown;

// Shortcut texts of every action of a block, "Name: a, b".
std::vector<std::string> Describe(const KeyBlock& block) {
    // One line per action, in the order the block lists them; an action without shortcuts gives
    // just "Name:", which the merge expectations rely on.
    std::vector<std::string> lines;
    for (const auto& [name, action] : block.KeyActions()) {
        std::string line = name + ":";
        // Each shortcut adds a space and its ToString text, so Ctrl with key A reads "ctrl+A" and
        // a Ctrl-only shortcut reads "ctrl".
        for (const auto& shortcut : action->KeyShortcuts()) line += " " + shortcut->ToString();
        lines.push_back(line);
    }
    return lines;
}

// Runs build inside a fresh creation session; StartNewCreation must come first, since adding
// blocks or taking the result before it throws, as the misuse cases show.
std::shared_ptr<KeyMap> BuildMap(const std::function<void(KeyMapFactory&)>& build) {
    KeyMapFactory factory;
    factory.StartNewCreation();
    build(factory);
    return factory.GetResult();
}

// [SECTION] JSON

TEST(KeyMapJson, WritesTheStoredFormExactly) {
    auto map = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Game");
        f.AddKeyActionToLastBlock("Jump", Press, {Shortcut(0, K::SPACE)});
    });
    // A zero flag word is left out and only "Key" is written, with two-space indentation and no
    // trailing newline; SPACE is stored as 44.
    EXPECT_EQ(map->ToString(),
              "{\n"
              "  \"KeyBlocks\": {\n"
              "    \"Game\": {\n"
              "      \"KeyActions\": {\n"
              "        \"Jump\": {\n"
              "          \"KeyShortcuts\": [\n"
              "            {\n"
              "              \"Key\": 44\n"
              "            }\n"
              "          ]\n"
              "        }\n"
              "      }\n"
              "    }\n"
              "  }\n"
              "}");
}

TEST(KeyMapJson, WritesFlagsModifierOnlyShortcutsAndEmptyActions) {
    auto map = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Menu");
        // The shortcut with key UNKNOWN is the Ctrl-only one: it is written with "OnlyModifiers":
        // true in place of "Key", while Ctrl shows as flags 1024.
        f.AddKeyActionToLastBlock("Copy", Down, {Shortcut(M::Ctrl, K::A), Shortcut(M::Ctrl, K::UNKNOWN)});
        // An action with no shortcuts still writes an empty list, and a block with no actions
        // writes an empty object, so neither is lost on saving.
        f.AddKeyActionToLastBlock("Nothing", Press, {});
        f.AddKeyBlock("Empty");
    });
    EXPECT_EQ(map->ToString(),
              "{\n"
              "  \"KeyBlocks\": {\n"
              "    \"Menu\": {\n"
              "      \"KeyActions\": {\n"
              "        \"Copy\": {\n"
              "          \"KeyShortcuts\": [\n"
              "            {\n"
              "              \"ShortcutFlags\": 1024,\n"
              "              \"Key\": 4\n"
              "            },\n"
              "            {\n"
              "              \"ShortcutFlags\": 1024,\n"
              "              \"OnlyModifiers\": true\n"
              "            }\n"
              "          ]\n"
              "        },\n"
              "        \"Nothing\": {\n"
              "          \"KeyShortcuts\": []\n"
              "        }\n"
              "      }\n"
              "    },\n"
              "    \"Empty\": {\n"
              "      \"KeyActions\": {}\n"
              "    }\n"
              "  }\n"
              "}");
    // Reading the written text and writing it again must give the same text, and the map that is
    // read must hold the same actions and shortcuts.
    auto read = KeyMap::TryParse(map->ToString());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ToString(), map->ToString());
    EXPECT_EQ(Describe(read->GetBlock("Menu")), (std::vector<std::string>{"Copy: ctrl+A ctrl", "Nothing:"}));
    // The written form has no press method, so Copy, built with Down, reads back as Press.
    EXPECT_EQ(read->GetBlock("Menu").GetAction("Copy").PressCheckMethod(), Press);
}

// One input for TryParse, its test name, and whether reading should succeed.
struct ParseCase {
    const char* Name;
    std::string Text;
    bool Read;
};

class KeyMapParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyMapParse, ReadsOnlyWellFormedMaps) {
    auto map = KeyMap::TryParse(GetParam().Text);
    EXPECT_EQ(map.has_value(), GetParam().Read);
}

// Reading is strict: it refuses comments, trailing commas, null in any place, a non-object root, a
// key given as text, a number for a boolean flag and a key of 2^32. Text after an embedded NUL is
// refused too, because the explicit length 19 keeps the NUL and the 16 characters after it in the
// string. A map with no KeyBlocks, or with unknown members at any level, is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapParse,
    ::testing::Values(
        ParseCase{"EmptyText", "", false},
        ParseCase{"Comment", "{\"KeyBlocks\": {} // mine\n}", false},
        ParseCase{"BlockComment", "/* keys */ {\"KeyBlocks\": {}}", false},
        ParseCase{"TrailingComma", R"({"KeyBlocks": {"Game": {"KeyActions": {}},}})", false},
        ParseCase{"NullLiteral", "null", false},
        ParseCase{"NullBlock", R"({"KeyBlocks": {"Game": null}})", false},
        ParseCase{"NullAction", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": null}}}})", false},
        ParseCase{"NullShortcut", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": {"KeyShortcuts": [null]}}}}})", false},
        ParseCase{"NullBlocks", R"({"KeyBlocks": null})", false},
        ParseCase{"NullShortcutList", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": {"KeyShortcuts": null}}}}})", false},
        ParseCase{"Array", "[]", false},
        ParseCase{"TextKey", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": {"KeyShortcuts": [{"Key": "44"}]}}}}})", false},
        ParseCase{"NumberFlag", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": {"KeyShortcuts": [{"Key": 44, "OnlyModifiers": 1}]}}}}})", false},
        ParseCase{"HugeKey", R"({"KeyBlocks": {"Game": {"KeyActions": {"Jump": {"KeyShortcuts": [{"Key": 4294967296}]}}}}})", false},
        ParseCase{"TextAfterANul", std::string("{}\0{\"KeyBlocks\": 1}", 19), false},
        ParseCase{"NoBlocks", "{}", true},
        ParseCase{"UnknownMembers",
                  R"({"Version": 2, "KeyBlocks": {"Game": {"Hint": "x", "KeyActions": {"Jump": {"PressCheckMethod": 1,)"
                  R"( "KeyShortcuts": [{"Key": 44, "Length": 1, "Extra": {"a": [1]}}]}}}}})",
                  true}),
    [](const auto& info) { return info.param.Name; });

// Member names match only with exact case: "keyblocks", "keyShortcuts" and "key" are skipped like
// any unknown member, so only Game is read and Jump keeps just its Key 44 (space), not Key 5.
TEST(KeyMapParse, UnknownMembersAreSkippedAndNamesAreCaseSensitive) {
    auto map = KeyMap::TryParse(
        R"({"keyblocks": {"Lost": {}}, "KeyBlocks": {"Game": {"Hint": 1, "KeyActions": {"Jump": {"keyShortcuts": [{"Key": 5}], "KeyShortcuts": [{"Key": 44, "key": 5}]}}}}})");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->KeyBlocks().size(), 1u);
    EXPECT_EQ(Describe(map->GetBlock("Game")), (std::vector<std::string>{"Jump: space"}));
}

// Of the seven stored entries four are kept. A Key beats an OnlyModifiers flag, so the first entry
// becomes plain A, and flags without a key become a modifier-only shortcut. The entry with key
// 225, the empty object and the lone OnlyModifiers flag are dropped. Both equal space entries stay
// when reading.
TEST(KeyMapParse, StoredShortcutsAreNormalised) {
    auto map = KeyMap::TryParse(R"({"KeyBlocks": {"Game": {"KeyActions": {"A": {"KeyShortcuts": [
        {"Key": 4, "OnlyModifiers": true},
        {"ShortcutFlags": 1024},
        {"ShortcutFlags": 1024, "Key": 225},
        {},
        {"OnlyModifiers": true},
        {"Key": 44},
        {"Key": 44}
    ]}}}}})");
    ASSERT_TRUE(map.has_value());
    const auto& shortcuts = map->GetBlock("Game").GetAction("A").KeyShortcuts();
    ASSERT_EQ(shortcuts.size(), 4u);
    EXPECT_EQ(shortcuts[0]->Key, K::A);
    EXPECT_FALSE(shortcuts[0]->OnlyModifiers);
    EXPECT_EQ(shortcuts[1]->ShortcutFlags, M::Ctrl);
    EXPECT_TRUE(shortcuts[1]->OnlyModifiers);
    EXPECT_EQ(shortcuts[2]->Key, K::SPACE);
    EXPECT_EQ(shortcuts[3]->Key, K::SPACE);
}

// Keys outside the keyboard's state arrays and flags beyond the known bits come from hand-edited
// files: such keys must never fire and never read outside the arrays; such flags keep only their
// modifier bits, so with every key held the shortcuts of all twelve fire like any other.
TEST(KeyMapParse, OutOfRangeStoredKeysNeverFireAndFlagsKeepTheirModifierBits) {
    auto defaults = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Game");
        f.AddKeyActionToLastBlock("Far", Down, {Shortcut(0, K::F)});
        f.AddKeyActionToLastBlock("Negative", Press, {Shortcut(0, K::G)});
        f.AddKeyActionToLastBlock("Flags", Down, {Shortcut(0, K::H)});
        f.AddKeyActionToLastBlock("AllFlags", Down, {Shortcut(0, K::J)});
    });
    // Keys 100000 and -3 lie outside the state arrays; flags 2147483647 and -1 carry bits above
    // 0xFFF that reading strips, leaving 0xFFF with key A and 0xFFF alone.
    auto user = KeyMap::TryParse(R"({"KeyBlocks": {"Game": {"KeyActions": {
        "Far": {"KeyShortcuts": [{"Key": 100000}]},
        "Negative": {"KeyShortcuts": [{"Key": -3}]},
        "Flags": {"KeyShortcuts": [{"ShortcutFlags": 2147483647, "Key": 4}]},
        "AllFlags": {"KeyShortcuts": [{"ShortcutFlags": -1}]}}}}})");
    ASSERT_TRUE(user.has_value());
    // Merge puts the stored shortcuts in place of each default, so Far and Negative hold only
    // their out-of-range keys and no longer F or G, which would otherwise fire with every key
    // held.
    defaults->Merge(*user);
    KeyBlock& block = defaults->GetBlock("Game");
    EventLog log(block);
    Keyboard::Reset();
    Keyboard::PreviousState.fill(false);
    for (int frame = 0; frame < 3; ++frame) {
        // From the second frame on, both arrays have every key held, so only Down shortcuts keep
        // firing; the log must show the same two events on every frame.
        Keyboard::PreviousState = Keyboard::CurrentState;
        Keyboard::CurrentState.fill(true);
        // Modifier state is taken from the arrays before the block checks its shortcuts, the same
        // order StepFrame keeps.
        KeyMap::UpdateModifierState();
        block.Update();
        EXPECT_EQ(log.Take(), "Flags+ AllFlags+") << frame;
    }
    // The keyboard arrays and modifier state are static and shared by all tests, so both are put
    // back to rest here.
    Keyboard::Reset();
    KeyMap::UpdateModifierState();
}

// Bits above the twelve modifier bits mean nothing and are dropped on reading: a shortcut made of
// such bits alone is no shortcut at all.
TEST(KeyMapParse, StoredFlagsKeepOnlyTheModifierBits) {
    // Worked flags: -2147483648 is bit 31 alone and masks to 0, leaving no shortcut; -2147482624
    // is bit 31 plus 1024 and keeps Ctrl; -1 keeps all twelve bits, 0xFFF, and with no key becomes
    // modifier-only; 4104 is 0x1008, which keeps 0x8, LeftShift.
    auto map = KeyMap::TryParse(R"({"KeyBlocks": {"Game": {"KeyActions": {
        "Lone": {"KeyShortcuts": [{"ShortcutFlags": -2147483648}]},
        "HighWithCtrl": {"KeyShortcuts": [{"ShortcutFlags": -2147482624, "Key": 4}]},
        "AllBits": {"KeyShortcuts": [{"ShortcutFlags": -1}]},
        "Above": {"KeyShortcuts": [{"ShortcutFlags": 4104, "Key": 5}]}}}}})");
    ASSERT_TRUE(map.has_value());
    const KeyBlock& block = map->GetBlock("Game");
    EXPECT_TRUE(block.GetAction("Lone").KeyShortcuts().empty());
    ASSERT_EQ(block.GetAction("HighWithCtrl").KeyShortcuts().size(), 1u);
    EXPECT_EQ(block.GetAction("HighWithCtrl").KeyShortcuts()[0]->ShortcutFlags, M::Ctrl);
    ASSERT_EQ(block.GetAction("AllBits").KeyShortcuts().size(), 1u);
    EXPECT_EQ(block.GetAction("AllBits").KeyShortcuts()[0]->ShortcutFlags, 0xFFF);
    EXPECT_TRUE(block.GetAction("AllBits").KeyShortcuts()[0]->OnlyModifiers);
    ASSERT_EQ(block.GetAction("Above").KeyShortcuts().size(), 1u);
    EXPECT_EQ(block.GetAction("Above").KeyShortcuts()[0]->ShortcutFlags, M::LeftShift);
}

TEST(KeyMapParse, AFlagAboveTheModifierBitsNeverFiresWithNoKeyHeld) {
    auto defaults = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Game");
        f.AddKeyActionToLastBlock("Jump", Press, {Shortcut(0, K::SPACE)});
    });
    // The stored Jump shortcut masks to nothing and is dropped, so Jump's stored list is empty and
    // merging clears its space.
    auto user = KeyMap::TryParse(R"({"KeyBlocks": {"Game": {"KeyActions": {
        "Jump": {"KeyShortcuts": [{"ShortcutFlags": -2147483648}]}}}}})");
    ASSERT_TRUE(user.has_value());
    defaults->Merge(*user);
    KeyBlock& block = defaults->GetBlock("Game");
    EventLog log(block);
    Keyboard::Reset();
    for (int frame = 0; frame < 4; ++frame) {
        // An empty list releases every key in each frame.
        StepFrame(block, {});
        EXPECT_EQ(log.Take(), "") << frame;
    }
    Keyboard::Reset();
    KeyMap::UpdateModifierState();
}

// [SECTION] Merge

struct MergeCase {
    const char* Name;
    std::function<void(KeyMapFactory&)> Defaults;
    std::string Stored;
    // Result is the value Merge is expected to return, and Merged lists the Describe lines of the
    // Game block afterwards.
    bool Result;
    std::vector<std::string> Merged;
};

class KeyMapMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(KeyMapMerge, TakesStoredShortcutsIntoTheDefaults) {
    const auto& c = GetParam();
    // Defaults are built fresh for every case, since Merge changes the map it is called on.
    auto defaults = BuildMap(c.Defaults);
    auto stored = KeyMap::TryParse(c.Stored);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(defaults->Merge(*stored), c.Result);
    EXPECT_EQ(Describe(defaults->GetBlock("Game")), c.Merged);
}

// Wraps action members in a map with a single Game block, the only block the merge cases read
// back.
std::string StoredGame(const std::string& actions) {
    return R"({"KeyBlocks": {"Game": {"KeyActions": {)" + actions + "}}}}";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapMerge,
    ::testing::Values(
        MergeCase{"AbsentActionLosesTheShortcutTheUserMoved",
                  [](KeyMapFactory& f) {
                      f.AddKeyBlock("Game");
                      f.AddKeyActionToLastBlock("Jump", Press, {Shortcut(0, K::SPACE)});
                      // Fire's stored space replaces its F, and Jump, absent from the store, loses
                      // space to Fire and is left empty; Merge returns true.
                      f.AddKeyActionToLastBlock("Fire", Press, {Shortcut(0, K::F)});
                  },
                  StoredGame(R"("Fire": {"KeyShortcuts": [{"Key": 44}]})"), true, {"Jump:", "Fire: space"}},
        MergeCase{"EarlierActionKeepsASharedShortcut",
                  [](KeyMapFactory& f) {
                      f.AddKeyBlock("Game");
                      f.AddKeyActionToLastBlock("A1", Press, {Shortcut(0, K::Q)});
                      // Both stored actions name key 27, shown as X; A1 comes first in the block
                      // and keeps it, A2 is left empty, and Merge returns false.
                      f.AddKeyActionToLastBlock("A2", Press, {Shortcut(0, K::W)});
                  },
                  StoredGame(R"("A1": {"KeyShortcuts": [{"Key": 27}]}, "A2": {"KeyShortcuts": [{"Key": 27}]})"), false,
                  {"A1: X", "A2:"}},
        MergeCase{"NewDefaultActionKeepsItsShortcuts",
                  [](KeyMapFactory& f) {
                      f.AddKeyBlock("Game");
                      f.AddKeyActionToLastBlock("Throw", Press, {Shortcut(0, K::T)});
                      f.AddKeyActionToLastBlock("Catch", Press, {Shortcut(0, K::C)});
                      // Throw takes both stored shortcuts, and Catch's two equal entries become
                      // one. Retired exists only in the store and is not added. Dash, not stored,
                      // keeps shift+D while its V is gone, and Merge returns true.
                      f.AddKeyActionToLastBlock("Dash", Press, {Shortcut(M::Shift, K::D), Shortcut(0, K::V)});
                  },
                  StoredGame(R"("Throw": {"KeyShortcuts": [{"Key": 23}, {"ShortcutFlags": 1024, "Key": 23}]},)"
                             R"( "Catch": {"KeyShortcuts": [{"Key": 6}, {"Key": 6}]}, "Retired": {"KeyShortcuts": [{"Key": 25}]})"),
                  true, {"Throw: T ctrl+T", "Catch: C", "Dash: shift+D"}},
        MergeCase{"UserMayClearAnAction",
                  [](KeyMapFactory& f) {
                      f.AddKeyBlock("Game");
                      // An empty stored list is honoured: Pause loses Escape and P, and Merge
                      // returns false.
                      f.AddKeyActionToLastBlock("Pause", Press, {Shortcut(0, K::ESCAPE), Shortcut(0, K::P)});
                  },
                  StoredGame(R"("Pause": {"KeyShortcuts": []})"), false, {"Pause:"}}),
    [](const auto& info) { return info.param.Name; });

TEST(KeyMapMerge, BlocksOnlyOneSideHasAreLeftAlone) {
    auto defaults = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Game");
        f.AddKeyActionToLastBlock("Jump", Press, {Shortcut(0, K::SPACE)});
        f.AddKeyBlock("Map");
        f.AddKeyActionToLastBlock("Look", Press, {Shortcut(0, K::L)});
    });
    // Only Map is on both sides, so only its Look changes, to key 5, shown as B; Old is not added,
    // Game keeps its defaults, and Merge returns false.
    auto stored = KeyMap::TryParse(R"({"KeyBlocks": {"Old": {"KeyActions": {"Look": {"KeyShortcuts": [{"Key": 4}]}}},)"
                                   R"( "Map": {"KeyActions": {"Look": {"KeyShortcuts": [{"Key": 5}]}}}}})");
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(defaults->Merge(*stored));
    EXPECT_EQ(Describe(defaults->GetBlock("Game")), (std::vector<std::string>{"Jump: space"}));
    EXPECT_EQ(Describe(defaults->GetBlock("Map")), (std::vector<std::string>{"Look: B"}));
    EXPECT_EQ(defaults->KeyBlocks().size(), 2u);
}

TEST(KeyMapMerge, MergedShortcutsTakeTheDefaultMethodAndFire) {
    auto defaults = BuildMap([](KeyMapFactory& f) {
        f.AddKeyBlock("Game");
        f.AddKeyActionToLastBlock("Walk", Down, {Shortcut(0, K::RIGHT)});
    });
    auto stored = KeyMap::TryParse(StoredGame(R"("Walk": {"KeyShortcuts": [{"Key": 7}]})"));
    ASSERT_TRUE(stored.has_value());
    defaults->Merge(*stored);
    KeyBlock& block = defaults->GetBlock("Game");
    // A merged shortcut takes the press method of the default action and points back at it, so it
    // fires like a built one.
    const KeyShortcut& shortcut = *block.GetAction("Walk").KeyShortcuts()[0];
    EXPECT_EQ(shortcut.PressCheckMethod, Down);
    EXPECT_EQ(shortcut.Action, &block.GetAction("Walk"));
    EventLog log(block);
    Keyboard::Reset();
    // D is held two frames and Down reports Pressed on both; moving to RIGHT, the old default no
    // longer bound, releases D and logs only Released.
    StepFrame(block, {K::D});
    StepFrame(block, {K::D});
    EXPECT_EQ(log.Take(), "Walk+ Walk+");
    StepFrame(block, {K::RIGHT});
    EXPECT_EQ(log.Take(), "Walk-");
    Keyboard::Reset();
    KeyMap::UpdateModifierState();
}

// [SECTION] Lookups and the factory

TEST(KeyMapLookup, MissingNamesFailWithTheirMessages) {
    // Each lookup throws its own exception type, with a message naming the missing block or
    // action.
    auto map = BuildMap([](KeyMapFactory& f) { f.AddKeyBlock("Game"); });
    try {
        map->GetBlock("Menu");
        ADD_FAILURE();
    } catch (const KeyNotFoundException& failure) {
        EXPECT_STREQ(failure.what(), "Key block 'Menu' not found");
    }
    try {
        map->GetBlock("Game").GetAction("Jump");
        ADD_FAILURE();
    } catch (const KeyActionNotFoundException& failure) {
        EXPECT_STREQ(failure.what(), "Key action 'Jump' not found");
    }
}

struct MisuseCase {
    const char* Name;
    std::function<void(KeyMapFactory&)> Misuse;
    // Compared to what() in full.
    std::string Message;
};

class KeyMapFactoryMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(KeyMapFactoryMisuse, ThrowsTheSystemMessage) {
    KeyMapFactory factory;
    // The misuse must throw KeyMapFactoryException; if it returns, the case fails, and any other
    // exception type escapes the catch.
    try {
        GetParam().Misuse(factory);
        ADD_FAILURE() << "no failure";
    } catch (const KeyMapFactoryException& failure) {
        EXPECT_EQ(failure.what(), GetParam().Message);
    }
}

void AddGame(KeyMapFactory& f) {
    f.AddKeyBlock("Game");
    f.AddKeyActionToLastBlock("Jump", Press, {Shortcut(0, K::SPACE)});
}

// Opens a creation session holding Game with Jump on space, so each case below meets its rule on a
// filled map.
void Open(KeyMapFactory& f) {
    f.StartNewCreation();
    AddGame(f);
}

// Every factory call made before StartNewCreation or StartEditing throws, and so does a second
// start. A null map is refused even while a session is open. Names and shortcuts already in the
// block are refused. The static shortcut builders refuse a modifier key as the main key, even with
// flags, and a shortcut with no modifier and no key, even inside a list.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapFactoryMisuse,
    ::testing::Values(
        MisuseCase{"NewTwice", [](auto& f) { f.StartNewCreation(); f.StartNewCreation(); },
                   "Creation or edit session already started"},
        MisuseCase{"EditWhileOpen", [](auto& f) { f.StartNewCreation(); f.StartEditing(std::make_shared<KeyMap>()); },
                   "Creation or edit session already started"},
        MisuseCase{"EditNullFirst", [](auto& f) { f.StartNewCreation(); f.StartEditing(nullptr); },
                   "Can't edit null key map"},
        MisuseCase{"BlockBeforeStart", [](auto& f) { f.AddKeyBlock("Game"); },
                   "Call 'StartNewCreation()' method before adding any key block"},
        MisuseCase{"BlockTwice", [](auto& f) { Open(f); f.AddKeyBlock("Game"); },
                   "Key block with name 'Game' is already exists"},
        MisuseCase{"ActionBeforeStart", [](auto& f) { f.AddKeyActionToBlock("Game", "Jump", Press, {}); },
                   "Call 'StartNewCreation()' method before adding any key action to block"},
        MisuseCase{"ActionToLastBeforeStart", [](auto& f) { f.AddKeyActionToLastBlock("Jump", Press, {}); },
                   "Call 'StartNewCreation()' method before adding any key action to block"},
        MisuseCase{"ShortcutBeforeStart", [](auto& f) { f.AddKeyShortcutToAction("Game", "Jump", Shortcut(0, K::A)); },
                   "Call 'StartNewCreation()' method before adding any key action to block"},
        MisuseCase{"ActionToMissingBlock", [](auto& f) { Open(f); f.AddKeyActionToBlock("Menu", "Up", Press, {}); },
                   "Key block with name 'Menu does not exists"},
        MisuseCase{"ActionTwice", [](auto& f) { Open(f); f.AddKeyActionToBlock("Game", "Jump", Press, {}); },
                   "Key action with name 'Jump' is already exists in key block 'Game'"},
        MisuseCase{"ActionWithUsedShortcut",
                   [](auto& f) { Open(f); f.AddKeyActionToBlock("Game", "Hop", Press, {Shortcut(0, K::A), Shortcut(0, K::SPACE)}); },
                   "Game: key shortcut duplicates are not allowed"},
        MisuseCase{"ActionToNoLastBlock", [](auto& f) { f.StartNewCreation(); f.AddKeyActionToLastBlock("Jump", Press, {}); },
                   "Add at least one key block before calling 'AddKeyActionToLastBlock()' method"},
        MisuseCase{"EditedMapHasNoLastBlock",
                   [](auto& f) {
                       auto map = std::make_shared<KeyMap>();
                       // A block added to the map directly, not through the factory, is not the
                       // factory's last block, so adding to the last block still throws.
                       map->AddBlock("Game");
                       f.StartEditing(map);
                       f.AddKeyActionToLastBlock("Jump", Press, {});
                   },
                   "Add at least one key block before calling 'AddKeyActionToLastBlock()' method"},
        MisuseCase{"ShortcutToMissingBlock", [](auto& f) { Open(f); f.AddKeyShortcutToAction("Menu", "Jump", Shortcut(0, K::A)); },
                   "Key block with name 'Menu does not exists"},
        MisuseCase{"ShortcutToMissingAction", [](auto& f) { Open(f); f.AddKeyShortcutToAction("Game", "Hop", Shortcut(0, K::A)); },
                   "Key action with name 'Hop' is not exists in key block 'Game'"},
        MisuseCase{"ShortcutUsedInBlock",
                   [](auto& f) {
                       Open(f);
                       f.AddKeyActionToLastBlock("Hop", Press, {});
                       // Space already belongs to Jump, so giving it to Hop in the same block
                       // throws, with the action's name in the message.
                       f.AddKeyShortcutToAction("Game", "Hop", Shortcut(0, K::SPACE));
                   },
                   "Hop: key shortcut duplicates are not allowed"},
        MisuseCase{"ResultBeforeStart", [](auto& f) { f.GetResult(); },
                   "Call 'StartNewCreation()' method before getting any result"},
        MisuseCase{"ModifierKeyEvenWithFlags",
                   [](auto&) { KeyMapFactory::CreateShortcut(Alt::Unused, Win::Unused, Ctrl::Any, Shift::Unused, K::LSHIFT); },
                   "modifier key is not allowed"},
        MisuseCase{"RightGuiKey", [](auto&) { KeyMapFactory::CreateShortcut(Alt::Unused, Win::Unused, Ctrl::Unused, Shift::Unused, K::RGUI); },
                   "modifier key is not allowed"},
        MisuseCase{"EmptyShortcut",
                   [](auto&) { KeyMapFactory::CreateShortcut(Alt::Unused, Win::Unused, Ctrl::Unused, Shift::Unused, K::UNKNOWN); },
                   "Creating empty ke shortcuts is not allowed"},
        MisuseCase{"EmptyShortcutInAList",
                   [](auto&) { KeyMapFactory::CreateShortcuts({{Alt::Left, Win::Unused, Ctrl::Unused, Shift::Unused, K::A}, {}}); },
                   "Creating empty ke shortcuts is not allowed"}),
    [](const auto& info) { return info.param.Name; });

TEST(KeyMapFactoryShortcuts, MapEachDefinitionToItsBit) {
    struct Case {
        KeyMapFactory::ShortcutDefinition Definition;
        int32_t Flags;
        bool OnlyModifiers;
    };
    // Alt, Win, Ctrl and Shift each have a Left, Right and Any bit: the Left ones fill 0xF, the
    // Right ones 0xF0 and the Any ones 0xF00. Key UNKNOWN makes a shortcut modifier-only, and F5
    // with no modifiers gives flag 0.
    const std::vector<Case> cases{
        {{Alt::Left, Win::Unused, Ctrl::Unused, Shift::Unused, K::UNKNOWN}, 0x1, true},
        {{Alt::Right, Win::Right, Ctrl::Right, Shift::Right, K::A}, 0xF0, false},
        {{Alt::Any, Win::Any, Ctrl::Any, Shift::Any, K::A}, 0xF00, false},
        {{Alt::Unused, Win::Left, Ctrl::Left, Shift::Left, K::SPACE}, 0xE, false},
        {{Alt::Unused, Win::Unused, Ctrl::Unused, Shift::Unused, K::F5}, 0, false},
    };
    std::vector<KeyMapFactory::ShortcutDefinition> definitions;
    for (const auto& c : cases) definitions.push_back(c.Definition);
    auto shortcuts = KeyMapFactory::CreateShortcuts(definitions);
    ASSERT_EQ(shortcuts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(shortcuts[i].ShortcutFlags, cases[i].Flags) << i;
        EXPECT_EQ(shortcuts[i].Key, cases[i].Definition.Key) << i;
        EXPECT_EQ(shortcuts[i].OnlyModifiers, cases[i].OnlyModifiers) << i;
        // Built shortcuts belong to no action until one takes them.
        EXPECT_EQ(shortcuts[i].Action, nullptr);
    }
}

TEST(KeyMapFactoryEditing, ChangesTheMapInPlace) {
    auto map = BuildMap(AddGame);
    KeyMapFactory editor;
    editor.StartEditing(map);
    // Editing works on the given map itself, so GetResult returns the same pointer; a Left Alt
    // with no key is shown as "l-alt".
    editor.AddKeyShortcutToAction("Game", "Jump", Shortcut(M::LeftAlt, K::UNKNOWN));
    editor.AddKeyBlock("Menu");
    // Two equal shortcuts in one new action's list are both kept; only shortcuts held by other
    // actions in the block are refused.
    editor.AddKeyActionToLastBlock("Up", Press, {Shortcut(0, K::UP), Shortcut(0, K::UP)});
    EXPECT_EQ(editor.GetResult(), map);
    EXPECT_EQ(Describe(map->GetBlock("Game")), (std::vector<std::string>{"Jump: space l-alt"}));
    EXPECT_EQ(Describe(map->GetBlock("Menu")), (std::vector<std::string>{"Up: up up"}));
}

TEST(KeyActionShortcuts, AddingRefusesEqualShortcutsAndCopiesTheMethod) {
    KeyAction action;
    action.SetPressCheckMethod(Down);
    EXPECT_TRUE(action.AddShortcut(Shortcut(0, K::A)));
    EXPECT_FALSE(action.AddShortcut(Shortcut(0, K::A)));
    // AddShortcuts refuses the whole list when any entry is already present: B is not kept
    // although it was new, so the count stays at one.
    EXPECT_FALSE(action.AddShortcuts({Shortcut(0, K::B), Shortcut(0, K::A)}));
    EXPECT_EQ(action.KeyShortcuts().size(), 1u);
    // Ctrl+B differs from B by its flags, so both are added.
    EXPECT_TRUE(action.AddShortcuts({Shortcut(0, K::B), Shortcut(M::Ctrl, K::B)}));
    ASSERT_EQ(action.KeyShortcuts().size(), 3u);
    // Added shortcuts take the action's method and point back at it, and a later
    // SetPressCheckMethod reaches the shortcuts already held.
    EXPECT_EQ(action.KeyShortcuts()[2]->PressCheckMethod, Down);
    EXPECT_EQ(action.KeyShortcuts()[2]->Action, &action);
    action.SetPressCheckMethod(Press);
    EXPECT_EQ(action.KeyShortcuts()[0]->PressCheckMethod, Press);
    // Removal finds a shortcut by equal value and reports false once nothing matches.
    EXPECT_TRUE(action.RemoveShortcut(Shortcut(0, K::B)));
    EXPECT_FALSE(action.RemoveShortcut(Shortcut(0, K::B)));
    EXPECT_TRUE(action.Contains(Shortcut(M::Ctrl, K::B)));
    action.ClearShortcuts();
    EXPECT_TRUE(action.KeyShortcuts().empty());
}

}  // namespace
}  // namespace wembric::testing
