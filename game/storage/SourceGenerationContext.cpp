// [SECTION] Parsed tree: the JSON value with numbers kept as their text, so a 32-bit float is read
//           from its decimal text and not through a double.
// [SECTION] Writer: compact output.
// [SECTION] Value forms: how each property type is written and read.
// [SECTION] Contracts: the stored properties of every record, in stored order.
// [SECTION] Entry points.
#include "game/storage/SourceGenerationContext.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/unicode/Utf8.h"

namespace vantorel {

using wembric::Version;

namespace {

// [SECTION] Parsed tree

struct Node {
    // Integer holds a number with no fraction or exponent, written back as decimal text; Float
    // holds the JSON's own text, such as "1.5e3".
    enum class Kind { Null, Bool, Integer, Float, String, Object, Array };
    explicit Node(Kind type = Kind::Null) : Type(type) {}
    Kind Type;
    bool Boolean = false;
    // A string's value, or a number's text as it stood in the JSON.
    std::string Text;
    // Members keep the order they have in the file, duplicates included, so ReadRecord applies a
    // repeated name twice and the last one wins.
    std::vector<std::pair<std::string, Node>> Members;
    std::vector<Node> Items;
};

// Every read and write error in this file leaves as a GameJsonException.
[[noreturn]] void Fail(const std::string& message) { throw GameJsonException(message); }

// Builds the tree from the reader's events and refuses nesting deeper than the limit.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Node Root;
    std::string Error;

    bool null() override { return Add(Node{}); }
    bool boolean(bool value) override {
        Node node{Node::Kind::Bool};
        node.Boolean = value;
        return Add(std::move(node));
    }
    // Integers are rebuilt from the parsed value, so -12 becomes the text "-12"; Form<int32_t>
    // later reads that text.
    bool number_integer(number_integer_t value) override { return Add(Number(Node::Kind::Integer, std::to_string(value))); }
    bool number_unsigned(number_unsigned_t value) override { return Add(Number(Node::Kind::Integer, std::to_string(value))); }
    // The parsed double is discarded; FloatingForm later reads the original text instead.
    bool number_float(number_float_t, const string_t& text) override { return Add(Number(Node::Kind::Float, text)); }
    bool string(string_t& value) override {
        Node node{Node::Kind::String};
        node.Text = std::move(value);
        return Add(std::move(node));
    }
    bool binary(binary_t&) override { return Reject("binary values are not JSON"); }
    bool start_object(std::size_t) override { return Open(Node::Kind::Object); }
    // The name is held until the next value arrives; Place then files that value under it in the
    // open object.
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Node::Kind::Array); }
    bool end_array() override { return Close(); }
    // The reader's own message, which includes where it stopped, becomes the exception text.
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& failure) override {
        return Reject(failure.what());
    }

private:
    // Pointers to the open containers, innermost last. Each pointer stays valid because a parent
    // gets no new member while one of its children is open.
    std::vector<Node*> open_;
    std::string key_;

    static Node Number(Node::Kind kind, std::string text) {
        Node node{kind};
        node.Text = std::move(text);
        return node;
    }

    // Places a value in the open container (or as the root) and returns where it now lives.
    Node* Place(Node&& node) {
        if (open_.empty()) {
            Root = std::move(node);
            return &Root;
        }
        Node& parent = *open_.back();
        if (parent.Type == Node::Kind::Array) return &parent.Items.emplace_back(std::move(node));
        // The key is moved out here; key() sets a fresh one before the next member arrives.
        return &parent.Members.emplace_back(std::move(key_), std::move(node)).second;
    }

    bool Add(Node&& node) {
        Place(std::move(node));
        return true;
    }

    bool Open(Node::Kind kind) {
        // With MaxDepth = n, n containers may be open at once; the start of an (n+1)th is refused
        // and parsing stops with that message.
        if (open_.size() >= static_cast<std::size_t>(SourceGenerationContext::MaxDepth)) {
            return Reject("the JSON nests deeper than " + std::to_string(SourceGenerationContext::MaxDepth));
        }
        // The container is placed in its parent first, and the address where it now lives is
        // pushed so that its members go into it.
        open_.push_back(Place(Node{kind}));
        return true;
    }

    bool Close() {
        // Ends arrive only after their matching start, so the stack is not empty here.
        open_.pop_back();
        return true;
    }

    bool Reject(const std::string& message) {
        Error = message;
        return false;
    }
};

Node ParseTree(std::string_view text) {
    // JSON has no place for a raw NUL, but the parser would take one for the end of the text and
    // never look at what follows it.
    if (text.find('\0') != std::string_view::npos) Fail("The JSON text holds a NUL byte");
    TreeBuilder builder;
    // sax_parse returns false either through Reject, which sets Error, or with no message; only
    // the second case gets this generic text.
    if (!nlohmann::json::sax_parse(text, &builder) && builder.Error.empty()) Fail("The JSON could not be read");
    if (!builder.Error.empty()) Fail(builder.Error);
    return std::move(builder.Root);
}

const char* KindName(Node::Kind kind) {
    switch (kind) {
        case Node::Kind::Null: return "null";
        case Node::Kind::Bool: return "a boolean";
        case Node::Kind::Integer:
        // Integer and Float share one name because a reader that wants a number accepts both.
        case Node::Kind::Float: return "a number";
        case Node::Kind::String: return "a string";
        case Node::Kind::Object: return "an object";
        case Node::Kind::Array: return "an array";
    }
    return "a value";
}

[[noreturn]] void WrongKind(const Node& node, const char* expected) {
    Fail(std::string("Expected ") + expected + " but found " + KindName(node.Type));
}

// [SECTION] Writer

class Writer {
public:
    std::string Text;

    // Nothing is escaped here, so only text that is already JSON goes through Raw.
    void Raw(std::string_view text) { Text += text; }

    // Text that is not UTF-8 (a file name taken as the file system gave it) is written with each
    // maximal invalid subpart as U+FFFD: the reader refuses such bytes, and the file must read back.
    void String(std::string_view value) {
        Text += '"';
        for (std::size_t i = 0; i < value.size();) {
            if (static_cast<unsigned char>(value[i]) < 0x80) {
                // ASCII goes through Escape. A byte from 0x80 starts a sequence that DecodeNext
                // reads at i, and Append writes the decoded character back as UTF-8; the loop
                // relies on DecodeNext moving i past the bytes it used.
                Escape(value[i++]);
            } else {
                wembric::utf8::Append(Text, wembric::utf8::DecodeNext(value, i));
            }
        }
        Text += '"';
    }

    template <class Number>
    void Floating(Number value) {
        // JSON has no spelling for NaN or infinity, so writing one throws rather than leaving a
        // file that cannot be read back.
        if (!std::isfinite(value)) Fail("A number that is not finite cannot be written");
        // "-0" would read back as the integer 0; a fraction keeps the sign.
        if (value == 0 && std::signbit(value)) {
            Text += "-0.0";
            return;
        }
        char buffer[64];
        // Without a format, to_chars gives the shortest text that reads back to the same value:
        // 20.0f becomes "20" and 0.1f becomes "0.1". "20" then reads as an Integer node, which
        // FloatingForm accepts.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        Text.append(buffer, result.ptr);
    }

private:
    void Escape(char c) {
        switch (c) {
            case '"': Text += "\\\""; return;
            case '\\': Text += "\\\\"; return;
            case '\n': Text += "\\n"; return;
            case '\r': Text += "\\r"; return;
            case '\t': Text += "\\t"; return;
            case '\b': Text += "\\b"; return;
            case '\f': Text += "\\f"; return;
            default: break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            Text += "\\u00";
            Text += hex[(c >> 4) & 0xF];
            Text += hex[c & 0xF];
            return;
        }
        Text += c;
    }
};

// [SECTION] Value forms

template <class V>
struct Form;

template <>
struct Form<bool> {
    static void Write(bool value, Writer& out) { out.Raw(value ? "true" : "false"); }
    static void Read(const Node& node, bool& value) {
        // Only JSON true and false are accepted; 0 or "true" fails.
        if (node.Type != Node::Kind::Bool) WrongKind(node, "true or false");
        value = node.Boolean;
    }
};

template <>
struct Form<int32_t> {
    static void Write(int32_t value, Writer& out) { out.Raw(std::to_string(value)); }
    static void Read(const Node& node, int32_t& value) {
        // A number with a fraction or exponent is refused here, even 5.0.
        if (node.Type != Node::Kind::Integer) WrongKind(node, "an integer");
        const char* end = node.Text.data() + node.Text.size();
        auto result = std::from_chars(node.Text.data(), end, value);
        // from_chars must use the whole text and fit it in 32 bits, so 2147483648 fails.
        if (result.ec != std::errc() || result.ptr != end) Fail("The integer " + node.Text + " is outside the 32-bit range");
    }
};

// Floats and doubles: any JSON number within the type's range; a magnitude below the smallest
// one reads as 0, a larger one than the greatest fails.
template <class Number>
struct FloatingForm {
    static void Write(Number value, Writer& out) { out.Floating(value); }
    static void Read(const Node& node, Number& value) {
        if (node.Type != Node::Kind::Integer && node.Type != Node::Kind::Float) WrongKind(node, "a number");
        const char* end = node.Text.data() + node.Text.size();
        Number parsed{};
        auto result = std::from_chars(node.Text.data(), end, parsed);
        // For a float, "1e-50" is out of range, strtod gives about 1e-50, which is below 1, so it
        // reads as 0 and "-1e-50" as -0. "1e50" is not tiny and fails.
        if (result.ec == std::errc::result_out_of_range && IsTiny(node.Text)) {
            parsed = node.Text.starts_with('-') ? -Number(0) : Number(0);
        } else if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) {
            Fail("The number " + node.Text + " is outside the range of its type");
        }
        value = parsed;
    }
    // Whether a number the type cannot hold is too small rather than too large.
    static bool IsTiny(const std::string& text) {
        // strtod reads the text as a double: a value too large comes back huge or infinite, one
        // too small comes back near 0, and comparing with 1 tells the two apart.
        double wide = std::strtod(text.c_str(), nullptr);
        return std::fabs(wide) < 1;
    }
};

template <>
struct Form<float> : FloatingForm<float> {};
template <>
struct Form<double> : FloatingForm<double> {};

// A null string keeps the constructor's value, so no option is ever left without a text.
template <>
struct Form<std::string> {
    static void Write(const std::string& value, Writer& out) { out.String(value); }
    static void Read(const Node& node, std::string& value) {
        if (node.Type == Node::Kind::Null) return;
        // A number, boolean, object or array in place of a string throws.
        if (node.Type != Node::Kind::String) WrongKind(node, "a string");
        value = node.Text;
    }
};

template <>
struct Form<std::optional<Version>> {
    static void Write(const std::optional<Version>& value, Writer& out) {
        if (value) {
            out.String(value->ToString());
        } else {
            out.Raw("null");
        }
    }
    static void Read(const Node& node, std::optional<Version>& value) {
        if (node.Type == Node::Kind::Null) {
            // Unlike a string, a null version clears the field, so LastSavedGameVersion becomes
            // unset.
            value.reset();
            return;
        }
        if (node.Type != Node::Kind::String) WrongKind(node, "a version string");
        // A string that TryParse rejects throws rather than leaving the field unset.
        value = Version::TryParse(node.Text);
        if (!value) Fail("\"" + node.Text + "\" is not a version");
    }
};

// Enumerations are their 32-bit numbers, named or not.
template <class Enumeration>
    requires std::is_enum_v<Enumeration>
struct Form<Enumeration> {
    static void Write(Enumeration value, Writer& out) { out.Raw(std::to_string(static_cast<int32_t>(value))); }
    static void Read(const Node& node, Enumeration& value) {
        int32_t number = 0;
        // The value is read as an int32, so a fraction or an out-of-range number fails. Any number
        // within range is kept, named or not; a slot kind of 9 stays until Repair.
        Form<int32_t>::Read(node, number);
        value = static_cast<Enumeration>(number);
    }
};

// [SECTION] Contracts

template <class Record>
struct Property {
    std::string_view Name;
    // The name as written, with its quotes and colon; made once.
    std::string EncodedName;
    // The lambdas made by Field hold only a member pointer, so one contract serves every record of
    // its type.
    std::function<void(const Record&, Writer&)> Write;
    std::function<void(Record&, const Node&)> Read;
};

template <class Record>
using Contract = std::vector<Property<Record>>;

template <class Record, class Value>
Property<Record> Field(std::string_view name, Value Record::*member) {
    // For example, "Coins" becomes "Coins": with its quotes and colon, ready to write before each
    // value.
    Writer encoded;
    encoded.String(name);
    encoded.Raw(":");
    return {name, std::move(encoded.Text),
            [member](const Record& record, Writer& out) { Form<Value>::Write(record.*member, out); },
            [member](Record& record, const Node& node) { Form<Value>::Read(node, record.*member); }};
}

template <class Record>
void WriteRecord(const Contract<Record>& contract, const std::type_identity_t<Record>& record, Writer& out) {
    out.Raw("{");
    bool first = true;
    for (const auto& property : contract) {
        // A skill comes out as {"Level":2,"Unlocked":true,"AchievementPointsSpent":4}.
        if (!first) out.Raw(",");
        first = false;
        out.Raw(property.EncodedName);
        property.Write(record, out);
    }
    out.Raw("}");
}

template <class Record>
void ReadRecord(const Contract<Record>& contract, const Node& node, std::type_identity_t<Record>& record) {
    if (node.Type != Node::Kind::Object) WrongKind(node, "an object");
    // Members the contract does not name are skipped, and absent ones keep the record's current
    // value. Names compare exactly, case included, by a linear search of the contract.
    for (const auto& [name, value] : node.Members) {
        for (const auto& property : contract) {
            if (property.Name == name) {
                property.Read(record, value);
                break;
            }
        }
    }
}

// These are declared before the concept so StoredRecord can find them. A type counts as stored
// when a pointer to it converts to one of these, so each skill subclass counts through Skill.
const Contract<StatItem>& ContractFor(const StatItem*);
const Contract<Skill>& ContractFor(const Skill*);
const Contract<StatisticsStorage>& ContractFor(const StatisticsStorage*);
const Contract<OptionsStorage>& ContractFor(const OptionsStorage*);
const Contract<GameDataStorage>& ContractFor(const GameDataStorage*);

template <class Value>
concept StoredRecord = requires(const Value* record) { ContractFor(record); };

// A nested record is read into a new object that then replaces the old one; null keeps the
// constructor's record, so a stored record is never missing.
template <StoredRecord Value>
struct Form<Value> {
    static void Write(const Value& value, Writer& out) { WriteRecord(ContractFor(&value), value, out); }
    static void Read(const Node& node, Value& value) {
        if (node.Type == Node::Kind::Null) return;
        // Reading into a fresh object means members missing from the file take the constructor's
        // values rather than the old ones, and a failure part-way leaves value untouched. For a
        // skill, the kind and tables come from the subclass constructor, and only the three stored
        // members are read.
        Value fresh;
        ReadRecord(ContractFor(&fresh), node, fresh);
        value = fresh;
    }
};

// A slot is made by its constructor from "Number" and gets "SkillName" afterwards.
template <>
struct Form<SkillSlot> {
    static void Write(const SkillSlot& slot, Writer& out) {
        out.Raw("{\"SkillName\":");
        Form<Skill::Names>::Write(slot.SkillName, out);
        out.Raw(",\"Number\":");
        Form<int32_t>::Write(slot.Number, out);
        out.Raw("}");
    }
    static SkillSlot Read(const Node& node) {
        if (node.Type != Node::Kind::Object) WrongKind(node, "a slot object");
        Skill::Names name = Skill::Names::None;
        // A slot without "Number" is built with number 0; Repair later renumbers every slot by its
        // position.
        int32_t number = 0;
        for (const auto& [key, value] : node.Members) {
            // Other keys are ignored, and a repeated key is read again, so the last one wins.
            if (key == "SkillName") Form<Skill::Names>::Read(value, name);
            if (key == "Number") Form<int32_t>::Read(value, number);
        }
        // ChargeTime and Charging keep the constructor's 0 and false.
        SkillSlot slot(number);
        slot.SkillName = name;
        return slot;
    }
};

// The slot array of any length; the game keeps the first ten, and a missing or null slot is a new
// empty one.
template <>
struct Form<std::array<SkillSlot, GameDataStorage::SlotCount>> {
    using Slots = std::array<SkillSlot, GameDataStorage::SlotCount>;
    static void Write(const Slots& slots, Writer& out) {
        out.Raw("[");
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i > 0) out.Raw(",");
            Form<SkillSlot>::Write(slots[i], out);
        }
        out.Raw("]");
    }
    static void Read(const Node& node, Slots& slots) {
        if (node.Type == Node::Kind::Null) return;
        if (node.Type != Node::Kind::Array) WrongKind(node, "an array of slots");
        // Starting from a new game's slots, numbered 1..10 and empty, lets missing entries stay as
        // a new game has them: a three-item array fills slots 1..3 and leaves 4..10 empty.
        Slots fresh = GameDataStorage().SkillSlots;
        for (std::size_t i = 0; i < node.Items.size(); ++i) {
            const Node& item = node.Items[i];
            if (item.Type == Node::Kind::Null) continue;
            // Items past the tenth are still read, so a malformed one fails the whole load, but
            // they are then dropped.
            SkillSlot slot = Form<SkillSlot>::Read(item);
            if (i < fresh.size()) fresh[i] = slot;
        }
        slots = fresh;
    }
};

const Contract<StatItem>& ContractFor(const StatItem*) {
    // Each contract is a function-local static, built once on first use.
    static const Contract<StatItem> contract{
        Field("RewardLevel", &StatItem::RewardLevel),
        Field("Value", &StatItem::Value),
    };
    return contract;
}

const Contract<Skill>& ContractFor(const Skill*) {
    static const Contract<Skill> contract{
        Field("Level", &Skill::Level),
        Field("Unlocked", &Skill::Unlocked),
        Field("AchievementPointsSpent", &Skill::AchievementPointsSpent),
    };
    return contract;
}

const Contract<StatisticsStorage>& ContractFor(const StatisticsStorage*) {
    using S = StatisticsStorage;
    static const Contract<S> contract{
        Field("BallCeilHits", &S::BallCeilHits),
        Field("BallFloorHits", &S::BallFloorHits),
        Field("BallsCaught", &S::BallsCaught),
        Field("BatHits", &S::BatHits),
        Field("DestroyedObjects", &S::DestroyedObjects),
        Field("MaximumPoints", &S::MaximumPoints),
        Field("ObjectHits", &S::ObjectHits),
        Field("PerfectHitsStreak", &S::PerfectHitsStreak),
        Field("StepsMade", &S::StepsMade),
        Field("TotalSkillsUsed", &S::TotalSkillsUsed),
        Field("TotalGamingTime", &S::TotalGamingTime),
        Field("TotalTime", &S::TotalTime),
        Field("TotalPoints", &S::TotalPoints),
    };
    return contract;
}

const Contract<OptionsStorage>& ContractFor(const OptionsStorage*) {
    using O = OptionsStorage;
    static const Contract<O> contract{
        Field("MusicVolume", &O::MusicVolume),
        Field("GameVolume", &O::GameVolume),
        Field("MaximumVolume", &O::MaximumVolume),
        Field("AllowPlayObjectNotifySounds", &O::AllowPlayObjectNotifySounds),
        Field("DesplayTitleHints", &O::DesplayTitleHints),
        Field("ShowResultMenu", &O::ShowResultMenu),
        Field("ShowRewardAvailableDialog", &O::ShowRewardAvailableDialog),
        Field("FirstLaunch", &O::FirstLaunch),
        Field("PauseWhenWindowLostFocus", &O::PauseWhenWindowLostFocus),
        Field("LanguagePackName", &O::LanguagePackName),
        Field("BallLoopSound", &O::BallLoopSound),
        Field("PanMode", &O::PanMode),
        Field("NumberNotationIndex", &O::NumberNotationIndex),
        Field("CheckForUpdatesOnStartup", &O::CheckForUpdatesOnStartup),
        Field("ShowUpdateCheckErrorOnStartup", &O::ShowUpdateCheckErrorOnStartup),
        Field("PrefereSapi", &O::PrefereSapi),
        Field("PlayBatHitSuccessSound", &O::PlayBatHitSuccessSound),
        Field("RecordGame", &O::RecordGame),
        Field("RecordingCancellation", &O::RecordingCancellation),
        Field("AutosaveRecording", &O::AutosaveRecording),
        Field("SaveCharacterView", &O::SaveCharacterView),
        Field("CharacterViewEnabled", &O::CharacterViewEnabled),
        Field("ObjectMapAnnounceObjectType", &O::ObjectMapAnnounceObjectType),
        Field("ObjectMapObjectMovingModeEnabled", &O::ObjectMapObjectMovingModeEnabled),
    };
    return contract;
}

const Contract<GameDataStorage>& ContractFor(const GameDataStorage*) {
    using G = GameDataStorage;
    // This order is the order written to the file; "objectSpawner" keeps the stored spelling with
    // its lower-case first letter.
    static const Contract<G> contract{
        Field("Coins", &G::Coins),
        Field("JumpFeatureUnlocked", &G::JumpFeatureUnlocked),
        Field("BallCatchFeatureUnlocked", &G::BallCatchFeatureUnlocked),
        Field("PowerRecoveringLevel", &G::PowerRecoveringLevel),
        Field("MinObjectIncreaseLevel", &G::MinObjectIncreaseLevel),
        Field("Stats", &G::Stats),
        Field("AchievementPoints", &G::AchievementPoints),
        Field("LeaderAuraLevel", &G::LeaderAuraLevel),
        Field("LeaderAuraPointsSpent", &G::LeaderAuraPointsSpent),
        Field("TimeAuraLevel", &G::TimeAuraLevel),
        Field("TimeAuraPointsSpent", &G::TimeAuraPointsSpent),
        Field("ShadowStrike", &G::ShadowStrike),
        Field("Immateriality", &G::Immateriality),
        Field("SuperElasticity", &G::SuperElasticity),
        Field("objectSpawner", &G::objectSpawner),
        Field("Magnetism", &G::Magnetism),
        Field("BallLeap", &G::BallLeap),
        Field("SkillSlots", &G::SkillSlots),
        Field("MineUnlocked", &G::MineUnlocked),
        Field("LastSavedGameVersion", &G::LastSavedGameVersion),
    };
    return contract;
}

// [SECTION] Entry points

template <class Record>
std::string WriteTop(const Record& record) {
    Writer out;
    WriteRecord(ContractFor(&record), record, out);
    return std::move(out.Text);
}

template <class Record>
std::unique_ptr<Record> ReadTop(std::string_view text) {
    Node root = ParseTree(text);
    // A document that is just null gives no record; any other non-object throws in ReadRecord.
    if (root.Type == Node::Kind::Null) return nullptr;
    // The record starts with constructor defaults, so members the file lacks keep them. Repair is
    // not called here.
    auto record = std::make_unique<Record>();
    ReadRecord(ContractFor(record.get()), root, *record);
    return record;
}

}  // namespace

// The output is compact JSON in contract order, with no whitespace between tokens.
std::string SourceGenerationContext::Write(const OptionsStorage& options) { return WriteTop(options); }

std::string SourceGenerationContext::Write(const GameDataStorage& gameData) { return WriteTop(gameData); }

std::unique_ptr<OptionsStorage> SourceGenerationContext::ReadOptions(std::string_view text) {
    return ReadTop<OptionsStorage>(text);
}

// This throws GameJsonException on malformed text, nesting that is too deep, a wrong value type or
// a number out of range.
std::unique_ptr<GameDataStorage> SourceGenerationContext::ReadGameData(std::string_view text) {
    return ReadTop<GameDataStorage>(text);
}

}  // namespace vantorel
