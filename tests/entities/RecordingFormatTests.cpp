// The recording file format: number spellings, event lines as replay reads them, and what Load
// accepts, rejects and refuses as damaged.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "RecordingTestSupport.h"
#include "entities/recording/RecordingFormat.h"
#include "entities/recording/RecordingNumbers.h"
#include "entities/recording/RecordingPlayer.h"

namespace wembric::testing {
namespace {

// [SECTION] Numbers

TEST(RecordingNumbersTest, DecimalsHaveOneSpellingOnEveryMachine) {
    // A float and the one text it must be written as.
    struct Case {
        float Value;
        const char* Text;
    };
    // Each value gets digits enough to read back as the same float, such as 0.33333334 for one
    // third; 123456789 is written 123456790 because a float cannot hold it. Exponent form, with a
    // sign and at least two digits, starts below 0.0001 and at 1e9, and negative zero keeps its
    // sign.
    const Case cases[] = {
        {0.0f, "0"},           {-0.0f, "-0"},        {12.5f, "12.5"},         {0.5f, "0.5"},
        {100.0f, "100"},       {-2.0f, "-2"},        {0.1f, "0.1"},           {1.0f / 3.0f, "0.33333334"},
        {0.0001f, "0.0001"},   {0.00001f, "1E-05"},  {123456789.0f, "123456790"}, {1e9f, "1E+09"},
        {-1.5e-7f, "-1.5E-07"}, {3.4028235e38f, "3.4028235E+38"}, {1.4e-45f, "1E-45"},
        {NAN, "NaN"},          {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
    };
    // The failure message shows the expected text.
    for (const auto& c : cases) EXPECT_EQ(RecordingNumbers::FormatDecimal(c.Value), c.Text) << c.Text;
}

TEST(RecordingNumbersTest, EveryFiniteDecimalReadsBackAsTheSameFloat) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Random 32-bit patterns taken as floats cover subnormals and both signs; the non-finite
        // ones are skipped because ParseDecimal rejects NaN and Infinity.
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        auto back = RecordingNumbers::ParseDecimal(RecordingNumbers::FormatDecimal(value));
        ASSERT_TRUE(back.has_value()) << RecordingNumbers::FormatDecimal(value);
        // memcmp compares the bits, so 0 and -0 count as different, which EXPECT_EQ on floats
        // would not.
        EXPECT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << RecordingNumbers::FormatDecimal(value);
    }
}

TEST(RecordingNumbersTest, DecimalsAreReadStrictly) {
    struct Case {
        const char* Text;
        std::optional<float> Value;
    };
    // Surrounding whitespace, a leading sign, a bare leading or trailing point and lowercase e are
    // accepted, and commas are dropped after a first digit, so "12,5." reads as 125. A leading
    // comma, NaN, Infinity, hex, inner spaces, an incomplete exponent and anything beyond float
    // range, like 1e39, are refused.
    const Case cases[] = {
        {"12.5", 12.5f},  {" 12.5\t", 12.5f}, {"1,000.5", 1000.5f}, {"+3", 3.0f},   {"-2", -2.0f},
        {"1E-05", 1e-5f}, {"1e5", 1e5f},      {".5", 0.5f},         {"5.", 5.0f},   {"-0", -0.0f},
        {"", {}},         {" ", {}},          {"abc", {}},          {"1.2.3", {}},  {",5", {}},
        {"1e", {}},       {"1e+", {}},        {"NaN", {}},          {"Infinity", {}}, {"1e39", {}},
        {"12,5.", 125.0f}, {"0x10", {}},      {"1 2", {}},          {"-", {}},      {"5|", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordingNumbers::ParseDecimal(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(RecordingNumbersTest, IntegersAreReadStrictlyWithinTheirType) {
    // Integers allow spaces around them and a sign, reach exactly their type's bounds, and refuse
    // one past them.
    EXPECT_EQ(RecordingNumbers::ParseInt32(" 42 "), 42);
    EXPECT_EQ(RecordingNumbers::ParseInt32("-7"), -7);
    EXPECT_EQ(RecordingNumbers::ParseInt32("+7"), 7);
    EXPECT_EQ(RecordingNumbers::ParseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(RecordingNumbers::ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(RecordingNumbers::ParseInt64("2147483648"), 2147483648LL);
    EXPECT_EQ(RecordingNumbers::ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(RecordingNumbers::ParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(RecordingNumbers::ParseUInt32("4294967295"), 4294967295u);
    // The unsigned reader takes -0 as 0 but refuses -1.
    EXPECT_EQ(RecordingNumbers::ParseUInt32("-0"), 0u);
    EXPECT_EQ(RecordingNumbers::ParseUInt32("-1"), std::nullopt);
    // Decimals, exponents, doubled signs, a lone sign, inner spaces and a non-ASCII digit are all
    // refused.
    for (const char* bad : {"", "4.0", "1 2", "x", "--1", "+", "1e3", "١"}) {
        EXPECT_EQ(RecordingNumbers::ParseInt64(bad), std::nullopt) << bad;
    }
}

// [SECTION] Event lines

TEST(RecordingFormatTest, OnlyEventLinesAreReadAsEvents) {
    // A line and the time it should yield, or none if it is not an event line.
    struct Case {
        const char* Line;
        std::optional<int64_t> Time;
    };
    // An event line is 0, optional spaces, a colon, a readable time and then parts after a bar; a
    // negative time is accepted. Mark, Info, Dict and slot lines, a line with no parts, a prefix
    // other than 0, a malformed time and a time too large for the reader are all refused.
    const Case cases[] = {
        {"0:812|o:0", 812},       {"0 :812|o:0", 812}, {"0:6000|A", 6000},  {"0:-5|m:1", -5},
        {"c:0|d:7|e:0|f|j:4986", {}}, {"Mark:5001", {}}, {"Info:0|100:50:3:0:5:0:3:100:0:0", {}},
        {"EndMark", {}},          {"Dict", {}},        {"0:Menu/Music.ogg", {}}, {"EndDict", {}},
        {"0:812", {}},            {":812|o:0", {}},    {"1:812|o:0", {}},   {"0:8x|o:0", {}},
        {"0:12:5|o:0", {}},       {"", {}},            {"0:99999999999999|o:0", {}},
    };
    for (const auto& c : cases) {
        auto line = RecordingFormat::ReadEventLine(c.Line);
        // Presence must match before Time is read.
        ASSERT_EQ(line.has_value(), c.Time.has_value()) << c.Line;
        if (line) {
            EXPECT_EQ(line->Time, *c.Time) << c.Line;
        }
    }
}

// Splits a line's parts at bars and reads them as one event, the way replay does after the time
// prefix.
std::optional<RecordedEvent> EventOf(const std::string& parts) {
    auto pieces = RecordingFormat::Split(parts, '|');
    return RecordingFormat::ReadEvent(pieces);
}

TEST(RecordingFormatTest, EventsTakeRequiredArgumentsAndDefaults) {
    auto play = EventOf("c:2|d:42|e:3");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->Key, 'c');
    EXPECT_EQ(play->Manager, 2);
    EXPECT_EQ(play->Id, 42);
    EXPECT_EQ(play->File, 3);
    EXPECT_FALSE(play->Looping);
    EXPECT_EQ(play->Pan, 0.0f);
    EXPECT_EQ(play->Pitch, 100.0f);
    EXPECT_EQ(play->Volume, 100.0f);
    // Arguments that are not given take their defaults: not looping, pan 0, pitch and volume 100,
    // offset 0.
    EXPECT_EQ(play->Offset, 0);

    auto full = EventOf("k:0|d:8|e:1|a:12.7|b:-3.9|f|g:-10|h:90|i:80|j:4986|l");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->WholeX, 12);
    // Coordinates are kept whole by truncating toward zero: 12.7 becomes 12 and -3.9 becomes -3.
    EXPECT_EQ(full->WholeY, -3);
    EXPECT_TRUE(full->Looping);
    // f and l are flags that take no value.
    EXPECT_TRUE(full->IgnoreBehindPitchDecrease);
    EXPECT_EQ(full->Pan, -10.0f);
    EXPECT_EQ(full->Pitch, 90.0f);
    EXPECT_EQ(full->Volume, 80.0f);
    EXPECT_EQ(full->Offset, 4986);

    // Unreadable optional arguments take their defaults; an offset is unsigned and fits a play call.
    auto lenient = EventOf("c:0|d:1|e:0|g:left|j:-4");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->Pan, 0.0f);
    EXPECT_EQ(lenient->Offset, 0);
    // Even the largest 32-bit unsigned offset falls back to 0.
    EXPECT_EQ(EventOf("c:0|d:1|e:0|j:4294967295")->Offset, 0);

    EXPECT_EQ(EventOf("x:0|d:3|y:7")->WholeValue, 7);
    // The value under key 2 is read as a decimal, so group commas are dropped.
    EXPECT_EQ(EventOf("1:0|2:1,000.5")->Value, 1000.5f);
    // A part with no colon is an event with only its key.
    EXPECT_EQ(EventOf("A")->Key, 'A');
    // An unknown key is an event that does nothing.
    EXPECT_EQ(EventOf("Z:0|d:1")->Key, 'Z');
}

TEST(RecordingFormatTest, DamagedEventsAreSkipped) {
    for (const char* parts : {
             "c:0|d:1",                 // Play without its file
             "c:x|d:1|e:0",             // unreadable manager
             "c|d:1|e:0",               // no manager
             "c:0|d:1|e:0|d:2",         // an argument key twice
             "c:0|d:1|e:0||f",          // an empty part
             "k:0|d:1|e:0|a:1e20|b:0",  // a coordinate no play call can take
             "k:0|d:1|e:0|a:1",         // Play2D without y
             "1:0|2:NaN",               // a value that is not finite
             "1:0",                     // a setting without its value
             "4:0|2:1.5",               // an integer setting with a decimal
             "9:0|a:1",                 // a listener without y
             "p:0|a:1|b:2",             // a slot event without its Id
             "x:0|d:1",                 // a pause status without Paused
             "z:0",                     // DestroySlot without its Id
             "",                        // nothing at all
         }) {
        // Any failure in a required argument, a duplicated key, an empty part or a value that
        // cannot be played makes ReadEvent return no event at all, while optional arguments only
        // fall back to their defaults.
        EXPECT_FALSE(EventOf(parts).has_value()) << parts;
    }
}

TEST(RecordingFormatTest, LinesAreSplitAtCarriageReturnLineFeedOnly) {
    auto lines = RecordingFormat::SplitLines("a\r\nb\nc\r\n\r\nEndDict");
    ASSERT_EQ(lines.size(), 4u);
    // Only CRLF ends a line, so a bare LF stays inside "b\nc"; an empty line between two CRLFs is
    // kept, and the last line needs no ending.
    EXPECT_EQ(lines[1], "b\nc");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "EndDict");
}

// [SECTION] Loading

// A small, valid recording in the layout a recorder writes.
std::string ValidText() {
    // Event lines come first, ending with the A line at 6000 that gives the end time; then two
    // marks, each with Info lines and slot lines up to EndMark; then the Dict of sound indices and
    // file names.
    return "0:15|c:0|d:7|e:0|f\r\n"
           "0:950|k:0|d:8|e:1|a:3|b:-2|i:80\r\n"
           "0 :1200|o:0\r\n"
           "0:4100|z:0|d:8\r\n"
           "0:6000|A\r\n"
           "Mark:0\r\n"
           "Info:0|100:50:3:0:5:0:3:100:0:0\r\n"
           "EndMark\r\n"
           "Mark:5001\r\n"
           "Info:0|100:50:3:0:5:0:3:100:0:0\r\n"
           "c:0|d:7|e:0|f|j:4986\r\n"
           "EndMark\r\n"
           "Dict\r\n"
           "0:Loop.wav\r\n"
           "1:Hit.wav\r\n"
           "EndDict";
}

// Replaces only the first match and records a failure when from is absent, so a case built on
// changed text is reported rather than passing silently.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

class RecordingLoadTest : public RecordingTest {
protected:
    // Loads the text through a file; the player's result.
    bool LoadText(const std::string& text) {
        WriteRecording(PathOf("test.wrc"), text);
        // Returns Load's result, so tests can tell a rejected recording from a loaded one.
        return Player.Load(PathOf("test.wrc"));
    }

    void LoadBytes(const std::vector<uint8_t>& bytes) {
        // Raw bytes go to the file as they are, so damaged containers reach Load unchanged.
        std::ofstream(PathOf("test.wrc"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The result is ignored because every caller expects a throw.
        Player.Load(PathOf("test.wrc"));
    }

    // One player is reused across loads within a test.
    RecordingPlayer Player;
};

TEST_F(RecordingLoadTest, AValidRecordingLoadsItsEndMarksAndDictionary) {
    ASSERT_TRUE(LoadText(ValidText()));
    EXPECT_TRUE(Player.IsLoaded());
    // The end time is the time of the A line.
    EXPECT_EQ(Player.EndTime(), 6000);
    ASSERT_EQ(Player.Marks().size(), 2u);
    const RecordingMark& first = Player.Marks()[0];
    EXPECT_EQ(first.Time, 0);
    EXPECT_TRUE(first.SlotLines.empty());
    // The first event line is later than the mark.
    EXPECT_EQ(first.FirstEventLine, 0);
    const RecordingMark& second = Player.Marks()[1];
    EXPECT_EQ(second.Time, 5001);
    ASSERT_EQ(second.SlotLines.size(), 1u);
    // Slot lines are kept as raw text.
    EXPECT_EQ(second.SlotLines[0], "c:0|d:7|e:0|f|j:4986");
    // Among the event lines at 15, 950, 1200, 4100 and 6000, the first one later than 5001 is
    // number 4.
    EXPECT_EQ(second.FirstEventLine, 4);
    ASSERT_EQ(second.Infos.size(), 1u);
    const SoundManagerInfo& info = second.Infos[0];
    EXPECT_EQ(info.Capacity, 100);
    EXPECT_EQ(info.MaxDistance, 50.0f);
    EXPECT_EQ(info.SlotCleanFreaquency, 3);
    EXPECT_EQ(info.Volume, 100.0f);
    // Values are read by position: the first is Capacity, the second MaxDistance, the third
    // SlotCleanFreaquency and the eighth Volume.
    EXPECT_EQ(Player.SoundFiles(), (std::map<int32_t, std::string>{{0, "Loop.wav"}, {1, "Hit.wav"}}));
}

TEST_F(RecordingLoadTest, EventsOfAMarksMillisecondBelongToItsSnapshot) {
    std::string text = Replace(ValidText(), "0:15|c:0|d:7|e:0|f", "0:0|c:0|d:7|e:0|f\r\n0 :0|o:0");
    ASSERT_TRUE(LoadText(text));
    // Lines at the mark's own time 0 count as part of its snapshot, so the first event line after
    // it is number 2, the 950 line.
    EXPECT_EQ(Player.Marks()[0].FirstEventLine, 2);
}

TEST_F(RecordingLoadTest, InfoLinesGoToTheirManagersPlace) {
    // Each Info line is inserted at its manager number, which may not exceed the count so far. The
    // second Info:0 goes in front, so capacity 9 ends up first and 7 second; the fourth value is
    // SoundPanMode, and the ninth and tenth are the listener position.
    std::string text = Replace(ValidText(), "Info:0|100:50:3:0:5:0:3:100:0:0\r\nEndMark\r\nMark:5001",
                               "Info:0|7:50:3:0:5:0:3:100:0:0\r\nInfo:0|9:12.5:3:1:5:0:2:80:1.5:-2\r\n"
                               "EndMark\r\nMark:5001");
    ASSERT_TRUE(LoadText(text));
    const auto& infos = Player.Marks()[0].Infos;
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Capacity, 9);
    EXPECT_EQ(infos[0].MaxDistance, 12.5f);
    EXPECT_EQ(infos[0].SoundPanMode, 1);
    EXPECT_EQ(infos[0].ListenerX, 1.5f);
    EXPECT_EQ(infos[0].ListenerY, -2.0f);
    EXPECT_EQ(infos[1].Capacity, 7);
}

TEST_F(RecordingLoadTest, RecordingsThatCannotBePlayedAreRejected) {
    // A file beside the sound folder, reachable only by leaving it.
    std::string outside = Folder.filename().string() + "-outside.wav";
    // The file sits in the parent of the sound folder.
    WriteTestWav((Folder.parent_path() / outside).string(), 100);
    struct Case {
        const char* Name;
        std::string Text;
    };
    // Every case reads without error but cannot be played, so Load returns false instead of
    // throwing. The cases are: an end time of 0, no end line, events naming a file the dictionary
    // lacks, no dictionary, no mark, a missing file, or a path that is outside the folder, rooted,
    // or a folder.
    const Case cases[] = {
        {"end time 0", Replace(ValidText(), "0:6000|A", "0:0|A")},
        {"no end line", Replace(ValidText(), "0:6000|A\r\n", "")},
        {"no dictionary entry", Replace(ValidText(), "0:Loop.wav\r\n1:Hit.wav\r\n", "")},
        {"no dictionary", Replace(ValidText(), "\r\nDict\r\n0:Loop.wav\r\n1:Hit.wav\r\nEndDict", "")},
        {"no mark", Replace(Replace(ValidText(), "Mark:0\r\nInfo:0|100:50:3:0:5:0:3:100:0:0\r\nEndMark\r\n", ""),
                            "Mark:5001\r\nInfo:0|100:50:3:0:5:0:3:100:0:0\r\nc:0|d:7|e:0|f|j:4986\r\nEndMark\r\n",
                            "")},
        {"a missing sound", Replace(ValidText(), "1:Hit.wav", "1:Missing.wav")},
        {"a sound outside the folder", Replace(ValidText(), "1:Hit.wav", "1:../" + outside)},
        {"a rooted sound", Replace(ValidText(), "1:Hit.wav", "1:" + PathOf("Hit.wav"))},
        {"a folder as sound", Replace(ValidText(), "1:Hit.wav", "1:.")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadText(c.Text)) << c.Name;
        EXPECT_FALSE(Player.IsLoaded()) << c.Name;
        EXPECT_TRUE(Player.Marks().empty()) << c.Name;
        EXPECT_TRUE(Player.SoundFiles().empty()) << c.Name;
        // A rejected load leaves the player empty, keeping nothing of what it read.
        EXPECT_EQ(Player.EndTime(), 0) << c.Name;
    }
    // Removes the file written outside the folder.
    std::filesystem::remove(Folder.parent_path() / outside);
}

TEST_F(RecordingLoadTest, DamagedContentIsAFormatError) {
    struct Case {
        const char* Name;
        std::string Text;
    };
    const std::string info = "Info:0|100:50:3:0:5:0:3:100:0:0\r\nEndMark\r\nMark:5001";
    // The first mark's Info line replaced by another.
    auto withInfo = [&](const std::string& line) {
        return Replace(ValidText(), info, line + "\r\nEndMark\r\nMark:5001");
    };
    // These throw RecordingFormatException. The cases are: unreadable numbers; an Info line with
    // one part or fewer than ten values; a manager number that is unreadable, negative or past the
    // count so far; a capacity of 0 or too large; a repeated dictionary index; a mark with no
    // event line after its time; an EndMark without a Mark; and a line over the length limit.
    const Case cases[] = {
        {"end time unreadable", Replace(ValidText(), "0:6000|A", "0:60x|A")},
        {"end line without time", Replace(ValidText(), "0:6000|A", "0|A")},
        {"mark without time", Replace(ValidText(), "Mark:5001", "Mark")},
        {"mark time unreadable", Replace(ValidText(), "Mark:5001", "Mark:soon")},
        {"info with one part", withInfo("Info:0")},
        {"info with nine values", withInfo("Info:0|100:50:3:0:5:0:3:100:0")},
        {"info value unreadable", withInfo("Info:0|100:far:3:0:5:0:3:100:0:0")},
        {"info manager unreadable", withInfo("Info:x|100:50:3:0:5:0:3:100:0:0")},
        {"info manager ahead", withInfo("Info:1|100:50:3:0:5:0:3:100:0:0")},
        {"info manager negative", withInfo("Info:-1|100:50:3:0:5:0:3:100:0:0")},
        {"info capacity 0", withInfo("Info:0|0:50:3:0:5:0:3:100:0:0")},
        {"info capacity huge", withInfo("Info:0|2000000000:50:3:0:5:0:3:100:0:0")},
        {"dictionary index unreadable", Replace(ValidText(), "1:Hit.wav", "one:Hit.wav")},
        {"dictionary index twice", Replace(ValidText(), "1:Hit.wav", "0:Hit.wav")},
        {"mark after every event", Replace(ValidText(), "Mark:5001", "Mark:6000")},
        {"end mark without mark", Replace(ValidText(), "0:4100|z:0|d:8", "EndMark")},
        {"a line too long", Replace(ValidText(), "0 :1200|o:0", "0:1200|o:0|" + std::string(70000, 'q'))},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(LoadText(c.Text), RecordingFormatException) << c.Name;
        // A throwing load also leaves the player not loaded.
        EXPECT_FALSE(Player.IsLoaded()) << c.Name;
    }
}

TEST_F(RecordingLoadTest, TooManyManagersInAMarkIsAFormatError) {
    std::string infos;
    // Manager numbers run from 0 through MaxManagers, each appended at the end, which makes one
    // more manager than the limit.
    for (int n = 0; n <= RecordingLimits::MaxManagers; ++n) {
        infos += "Info:" + std::to_string(n) + "|1:50:3:0:5:0:3:100:0:0\r\n";
    }
    EXPECT_THROW(LoadText(Replace(ValidText(), "Info:0|100:50:3:0:5:0:3:100:0:0\r\nEndMark\r\nMark:5001",
                                  infos + "EndMark\r\nMark:5001")),
                 RecordingFormatException);
}

TEST_F(RecordingLoadTest, DamagedContainersAreFormatErrors) {
    auto valid = RecordingFormat::Compress(ValidText());
    std::vector<uint8_t> truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2));
    std::vector<uint8_t> trailing = valid;
    trailing.push_back(0);
    std::vector<uint8_t> garbage(600);
    std::mt19937 random(7);
    for (auto& byte : garbage) byte = static_cast<uint8_t>(random());
    // Output from Compress cut to half its size, the same output with a trailing zero byte, and
    // random bytes must each fail as a container.
    for (const auto* bytes : {&truncated, &trailing, &garbage}) {
        EXPECT_THROW(LoadBytes(*bytes), RecordingFormatException);
        EXPECT_FALSE(Player.IsLoaded());
    }
    // An empty file and an absent path throw rather than returning false.
    EXPECT_THROW(LoadBytes({}), RecordingFormatException);
    EXPECT_THROW(Player.Load(PathOf("absent.wrc")), RecordingFormatException);
    // A folder cannot be read as a recording.
    EXPECT_THROW(Player.Load(Folder.string()), RecordingFormatException);
}

TEST_F(RecordingLoadTest, ADecompressionBombIsRefusedAtTheLimit) {
    // Well over the text limit, compressed fast: a few hundred kilobytes on disk.
    std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
    // The lowest quality setting keeps compression of the large input fast.
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, 1);
    // A 1 MiB chunk of one repeated byte, which compresses to very little.
    std::vector<uint8_t> chunk(1 << 20, 'a');
    std::vector<uint8_t> bytes;
    // Feeds one buffer to the encoder and collects its output in 64 KiB pieces until the input is
    // used up, no output is pending and, when finishing, the stream is complete.
    auto pump = [&](BrotliEncoderOperation operation, const uint8_t* data, std::size_t size) {
        std::size_t availableIn = size;
        do {
            uint8_t out[1 << 16];
            std::size_t availableOut = sizeof out;
            uint8_t* nextOut = out;
            ASSERT_TRUE(BrotliEncoderCompressStream(encoder.get(), operation, &availableIn, &data, &availableOut,
                                                    &nextOut, nullptr));
            bytes.insert(bytes.end(), out, nextOut);
        } while (availableIn > 0 || BrotliEncoderHasMoreOutput(encoder.get()) ||
                 (operation == BROTLI_OPERATION_FINISH && !BrotliEncoderIsFinished(encoder.get())));
    };
    // Chunks are written while the total is still at or below MaxTextBytes, so the text
    // decompresses to more than the limit.
    for (std::size_t written = 0; written <= RecordingLimits::MaxTextBytes; written += chunk.size()) {
        pump(BROTLI_OPERATION_PROCESS, chunk.data(), chunk.size());
    }
    pump(BROTLI_OPERATION_FINISH, nullptr, 0);
    // The file itself is under MaxFileBytes, so only the limit on decompressed text can refuse it.
    ASSERT_LT(bytes.size(), RecordingLimits::MaxFileBytes);
    EXPECT_THROW(LoadBytes(bytes), RecordingFormatException);
}

TEST_F(RecordingLoadTest, ALaterLoadKeepsNothingOfTheEarlierOne) {
    ASSERT_TRUE(LoadText(ValidText()));
    EXPECT_THROW(LoadText(Replace(ValidText(), "Mark:5001", "Mark:6000")), RecordingFormatException);
    EXPECT_FALSE(Player.IsLoaded());
    EXPECT_TRUE(Player.Marks().empty());
    // A failed load after a good one clears the earlier marks and end time.
    EXPECT_EQ(Player.EndTime(), 0);
}

}  // namespace
}  // namespace wembric::testing
