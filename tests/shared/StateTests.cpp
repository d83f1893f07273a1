// The install manifest: files made by StateWriter read back whole; any changed byte fails the
// integrity check; bodies in other key orders, with extra keys, wrong kinds of values, numbers out
// of range and damaged or truncated MessagePack give the documented outcomes.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "ComparisonProbe.h"
#include "VantorelSettings.h"
#include "shared/manifest/State.h"
#include "shared/manifest/StateWriter.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Packer = msgpack::packer<msgpack::sbuffer>;

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and separate tests from sharing a
        // folder.
        folder_ = fs::temp_directory_path() / ("state-tests-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Save(const Bytes& bytes) {
        fs::path path = folder_ / "state.dat";
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    State LoadBytes(const Bytes& bytes) { return State::Load(Save(bytes)); }

    fs::path folder_;
};

// The header field is Digest-sized (32 bytes, as the offsets below use) and filled with 0xA0 to
// 0xBF. Each byte is distinct, so a shifted or misplaced header would not compare equal.
State::Digest HeaderField() {
    State::Digest header{};
    for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(0xA0 + i);
    return header;
}

// A header (with a matching integrity value) in front of a body written by hand.
Bytes Sealed(const Bytes& body) {
    // The file layout is integrity value, then header field, then body. The integrity bytes start
    // as zeros and are overwritten once the rest is known.
    Bytes file(State::ChecksumSize);
    State::Digest header = HeaderField();
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), body.begin(), body.end());
    // The integrity value covers everything after itself, which is the header field plus the body.
    State::Digest digest = State::ComputeChecksum(std::span<const uint8_t>(file).subspan(State::ChecksumSize));
    std::copy(digest.begin(), digest.end(), file.begin());
    return file;
}

Bytes Packed(const std::function<void(Packer&)>& write) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    write(packer);
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer.data());
    return Bytes(begin, begin + buffer.size());
}

void Key(Packer& packer, const std::string& key) { packer.pack(key); }

// The sample covers a hash containing 0x00 and 0xFF, a negative size, a null entry in a child
// list, and a folder with no children and no size.
State SampleState() {
    StateObject file;
    file.type = 1;
    file.name = "Click.ogg";
    file.size = 70000;
    file.hash = Bytes{0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
    StateObject empty;
    empty.type = 0;
    empty.name = "lib";
    StateObject folder;
    folder.type = 0;
    folder.name = "sounds";
    folder.size = -200;
    folder.objects = std::vector<std::optional<StateObject>>{file, std::nullopt};
    State state;
    state.state_file_version = 1;
    state.game_version = wembric::Version(1, 2, 3);
    state.state_file_path = "data/state.dat";
    state.objects = std::vector<std::optional<StateObject>>{folder, empty};
    return state;
}

// An independent one-shot SHA-256 from OpenSSL, used to check the writer's integrity value without
// going through State.
Bytes Sha256(const Bytes& bytes) {
    Bytes digest(32);
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

TEST_F(StateTest, WrittenManifestLoadsBackWithItsHeader) {
    State written = SampleState();
    Bytes file = StateWriter::Write(written, HeaderField());

    State loaded = LoadBytes(file);

    // The checksum and header exist only on the loaded side, so they are copied over and
    // operator== then compares every other field.
    written.Checksum = loaded.Checksum;
    written.HeaderData = HeaderField();
    EXPECT_EQ(loaded, written);
    EXPECT_TRUE(std::equal(loaded.Checksum.begin(), loaded.Checksum.end(), file.begin()));
    EXPECT_EQ(loaded.game_version->ToString(), "1.2.3");
}

TEST_F(StateTest, IntegrityValueIsSha256OfTheRestAndTheConstant) {
    Bytes file = StateWriter::Write(SampleState(), HeaderField());
    std::string constant = vantorel::settings::ManifestIntegrityConstant;
    ASSERT_EQ(constant.size(), 60u);

    // The covered bytes are everything after the 32-byte integrity value, followed by the 60-byte
    // constant.
    Bytes covered(file.begin() + 32, file.end());
    covered.insert(covered.end(), constant.begin(), constant.end());

    EXPECT_EQ(Bytes(file.begin(), file.begin() + 32), Sha256(covered));
    EXPECT_TRUE(State::Verify(file));
}

TEST_F(StateTest, AnyChangedByteFailsTheIntegrityCheck) {
    Bytes file = StateWriter::Write(SampleState(), HeaderField());
    for (std::size_t i = 0; i < file.size(); ++i) {
        Bytes damaged = file;
        // Flipping the low bit at every offset reaches the integrity value and the header as well
        // as the body.
        damaged[i] ^= 0x01;
        EXPECT_FALSE(State::Verify(damaged)) << "byte " << i;
        EXPECT_THROW(LoadBytes(damaged), CorruptedStateException) << "byte " << i;
    }
}

TEST_F(StateTest, TheIntegrityValueIsComparedInConstantTime) {
    const Bytes file = StateWriter::Write(SampleState(), HeaderField());
    // Damage to the first or the last byte of the stored value, or none.
    for (std::optional<std::size_t> damaged : {std::optional<std::size_t>(0), std::optional<std::size_t>(31),
                                               std::optional<std::size_t>()}) {
        SCOPED_TRACE(damaged ? std::to_string(*damaged) : "none");
        Bytes bytes = file;
        // Flipping the high bit of byte 0 makes the values differ at the first byte, and byte 31
        // at the last. In both cases the comparison must still cover the full length.
        if (damaged) bytes[*damaged] ^= 0x80;
        // Clearing here leaves only the calls made by this Verify in the record.
        testing::ClearConstantTimeComparisons();

        EXPECT_EQ(State::Verify(bytes), !damaged);

        // All 32 bytes went through the constant-time comparison, however early they differ.
        auto calls = testing::ConstantTimeComparisons();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Length, State::ChecksumSize);
        // The argument order is not fixed, so the test only requires that one side is the stored
        // value at the start of this buffer.
        EXPECT_TRUE(calls[0].A == bytes.data() || calls[0].B == bytes.data());
    }
}

TEST_F(StateTest, ShortAndCutFilesFail) {
    Bytes file = StateWriter::Write(SampleState(), HeaderField());
    // The body starts after 64 bytes: 32 for the integrity value and 32 for the header field.
    Bytes body(file.begin() + 64, file.end());
    Bytes header(file.begin() + 32, file.begin() + 64);

    struct Case {
        const char* what;
        Bytes bytes;
        bool corrupted;  // CorruptedStateException, else StateFormatException
    };
    std::vector<Case> cases = {
        {"empty file", {}, true},
        {"31 bytes", Bytes(file.begin(), file.begin() + 31), true},
        {"cut without a new integrity value", Bytes(file.begin(), file.end() - 1), true},
        {"sealed header field only", Sealed({}), false},
        {"sealed 40 bytes", [&] {
             // These 8 header bytes are sealed correctly, so the integrity check passes and the
             // short header must fail as a format error instead.
             Bytes part(header.begin(), header.begin() + 8);
             Bytes sealed(32);
             sealed.insert(sealed.end(), part.begin(), part.end());
             auto digest = State::ComputeChecksum(std::span<const uint8_t>(sealed).subspan(32));
             std::copy(digest.begin(), digest.end(), sealed.begin());
             return sealed;
         }(), false},
        {"sealed truncated body", Sealed(Bytes(body.begin(), body.end() - 3)), false},
    };
    // Files shorter than the 32-byte value, or with a stale value, fail the integrity check.
    // Correctly sealed files that are too short or cut fail during reading.
    for (const auto& testCase : cases) {
        if (testCase.corrupted) {
            EXPECT_THROW(LoadBytes(testCase.bytes), CorruptedStateException) << testCase.what;
        } else {
            EXPECT_THROW(LoadBytes(testCase.bytes), StateFormatException) << testCase.what;
        }
    }
}

TEST_F(StateTest, MissingFileFailsWithTheFileSystemError) {
    // A missing file raises the file-system error itself, not CorruptedStateException.
    EXPECT_THROW(State::Load(folder_ / "absent.dat"), fs::filesystem_error);
}

TEST_F(StateTest, KeysInAnyOrderAndUnknownKeysRead) {
    Bytes body = Packed([](Packer& p) {
        // The map has five entries, one of which ("extra") is unknown and must be skipped along
        // with its nested map and array.
        p.pack_map(5);
        Key(p, "objects");
        p.pack_array(1);
        p.pack_map(2);
        Key(p, "size");
        // The value 5 fits a positive fixint, but the reader must also accept it in the 8-byte
        // uint64 form.
        p.pack_uint64(5);  // a wide form of a small value
        Key(p, "name");
        // A fixstr holds at most 31 bytes, so a 40-byte name uses the str 8 form.
        p.pack(std::string(40, 'n'));  // str 8
        Key(p, "extra");
        p.pack_map(1);
        Key(p, "inner");
        p.pack_array(2);
        p.pack_double(1.5);
        p.pack_nil();
        Key(p, "state_file_path");
        // A nil path reads back as absent, not as an empty string.
        p.pack_nil();
        Key(p, "game_version");
        p.pack("1.2");
        Key(p, "state_file_version");
        // This is the last key, after all the others, and a negative version read from the int8
        // form.
        p.pack_int8(-7);
    });

    State state = LoadBytes(Sealed(body));

    EXPECT_EQ(state.state_file_version, -7);
    ASSERT_TRUE(state.game_version);
    EXPECT_EQ(state.game_version->ToString(), "1.2");
    EXPECT_EQ(state.game_version->Build(), wembric::Version::Absent);
    EXPECT_FALSE(state.state_file_path);
    ASSERT_TRUE(state.objects);
    ASSERT_EQ(state.objects->size(), 1u);
    const StateObject& object = *state.objects->at(0);
    EXPECT_EQ(object.size, 5);
    EXPECT_EQ(object.name, std::string(40, 'n'));
    // A missing type reads as 0, while a missing hash and a missing child list stay absent.
    EXPECT_EQ(object.type, 0);
    EXPECT_FALSE(object.hash);
    EXPECT_FALSE(object.objects);
    EXPECT_EQ(state.HeaderData, HeaderField());
}

TEST_F(StateTest, RepeatedKeyKeepsTheLastValue) {
    Bytes body = Packed([](Packer& p) {
        p.pack_map(2);
        Key(p, "game_version");
        p.pack("1.0");
        Key(p, "game_version");
        // The second "game_version" entry, nil, replaces the first, so the version ends up absent.
        p.pack_nil();
    });

    EXPECT_FALSE(LoadBytes(Sealed(body)).game_version);
}

// A State map whose one entry is the given key with the value the writer packs.
Bytes StateWith(const std::string& key, const std::function<void(Packer&)>& value) {
    // The map holds one entry, so every other State field stays absent.
    return Packed([&](Packer& p) {
        p.pack_map(1);
        Key(p, key);
        value(p);
    });
}

// A State whose objects hold one StateObject with the given key and value.
Bytes ObjectWith(const std::string& key, const std::function<void(Packer&)>& value) {
    // The object list holds one single-entry map, so one bad StateObject field is tested on its
    // own.
    return StateWith("objects", [&](Packer& p) {
        p.pack_array(1);
        p.pack_map(1);
        Key(p, key);
        value(p);
    });
}

TEST_F(StateTest, BadBodiesFailAsFormatErrors) {
    struct Case {
        const char* what;
        Bytes body;
    };
    std::vector<Case> cases = {
        {"nil body", Packed([](Packer& p) { p.pack_nil(); })},
        {"body is an array", Packed([](Packer& p) { p.pack_array(0); })},
        {"malformed MessagePack", Bytes{0xC1}},
        {"map count beyond the body", Bytes{0xDF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"non-string key", Packed([](Packer& p) {
             p.pack_map(1);
             p.pack_int(1);
             p.pack_int(2);
         })},
        {"version 1.2.3.4.5", StateWith("game_version", [](Packer& p) { p.pack("1.2.3.4.5"); })},
        {"version x", StateWith("game_version", [](Packer& p) { p.pack("x"); })},
        {"version as a number", StateWith("game_version", [](Packer& p) { p.pack_int(1); })},
        {"state_file_version as a string", StateWith("state_file_version", [](Packer& p) { p.pack("1"); })},
        {"state_file_version as a float", StateWith("state_file_version", [](Packer& p) { p.pack_double(1.5); })},
        {"state_file_path as bin", StateWith("state_file_path", [](Packer& p) { p.pack_bin(0); })},
        {"objects as a map", StateWith("objects", [](Packer& p) { p.pack_map(0); })},
        {"object as a string", StateWith("objects", [](Packer& p) {
             p.pack_array(1);
             p.pack("file");
         })},
        {"size 4,000,000,000", ObjectWith("size", [](Packer& p) { p.pack_uint32(4000000000u); })},
        {"type below the 32-bit range", ObjectWith("type", [](Packer& p) { p.pack_int64(-2147483649LL); })},
        {"name as a number", ObjectWith("name", [](Packer& p) { p.pack_int(3); })},
        {"hash as a string", ObjectWith("hash", [](Packer& p) { p.pack("abc"); })},
        {"children as a string", ObjectWith("objects", [](Packer& p) { p.pack("x"); })},
    };
    for (const auto& testCase : cases) {
        EXPECT_THROW(LoadBytes(Sealed(testCase.body)), StateFormatException) << testCase.what;
    }
}

TEST_F(StateTest, IntegerLimitsOfTheRangeRead) {
    Bytes body = ObjectWith("size", [](Packer& p) { p.pack_uint32(2147483647u); });
    EXPECT_EQ(LoadBytes(Sealed(body)).objects->at(0)->size, 2147483647);
    // The int32 minimum is sent in the wide int64 form and must still read back exactly.
    body = ObjectWith("type", [](Packer& p) { p.pack_int64(-2147483648LL); });
    EXPECT_EQ(LoadBytes(Sealed(body)).objects->at(0)->type, -2147483648LL);
}

TEST_F(StateTest, WriterUsesTheShortestForms) {
    struct Case {
        int32_t value;
        Bytes encoding;
    };
    std::vector<Case> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0xCC, 0x80}},
        {255, {0xCC, 0xFF}},
        {256, {0xCD, 0x01, 0x00}},
        {65535, {0xCD, 0xFF, 0xFF}},
        {65536, {0xCE, 0x00, 0x01, 0x00, 0x00}},
        {-1, {0xFF}},
        {-32, {0xE0}},
        {-33, {0xD0, 0xDF}},
        {-128, {0xD0, 0x80}},
        {-129, {0xD1, 0xFF, 0x7F}},
        {-32768, {0xD1, 0x80, 0x00}},
        {-32769, {0xD2, 0xFF, 0xFF, 0x7F, 0xFF}},
    };
    for (const auto& testCase : cases) {
        State state;
        state.state_file_version = testCase.value;
        // 0x84 is a fixmap of four entries, and 0xB2 is a fixstr of 18 bytes, the length of
        // "state_file_version".
        Bytes expected = {0x84, 0xB2};
        std::string key = "state_file_version";
        expected.insert(expected.end(), key.begin(), key.end());
        expected.insert(expected.end(), testCase.encoding.begin(), testCase.encoding.end());
        for (std::string rest : {"game_version", "state_file_path", "objects"}) {
            // Each absent field keeps its key, which is a fixstr (for example "game_version" is 12
            // bytes, so 0xAC), followed by nil 0xC0.
            expected.push_back(static_cast<uint8_t>(0xA0 | rest.size()));
            expected.insert(expected.end(), rest.begin(), rest.end());
            expected.push_back(0xC0);
        }
        EXPECT_EQ(StateWriter::EncodeBody(state), expected) << testCase.value;
    }
}

TEST_F(StateTest, WriterPutsObjectKeysInOrderAndHashesAsBin) {
    StateObject object;
    object.type = 1;
    object.name = "a";
    object.size = 2;
    object.hash = Bytes{0xAB};
    State state;
    state.objects = std::vector<std::optional<StateObject>>{object};

    Bytes body = StateWriter::EncodeBody(state);

    // 0x85 is a fixmap of five entries. The hash uses bin 8 (0xC4) with length 1, not a string,
    // and the absent children are written as nil.
    Bytes expectedObject = {0x85, 0xA4, 't', 'y', 'p', 'e', 0x01, 0xA4, 'n', 'a', 'm', 'e', 0xA1, 'a',
                            0xA4, 's', 'i', 'z', 'e', 0x02, 0xA4, 'h', 'a', 's', 'h', 0xC4, 0x01, 0xAB,
                            0xA7, 'o', 'b', 'j', 'e', 'c', 't', 's', 0xC0};
    // The single object ends the body, because "objects" is the last key. Its bytes plus the one
    // array header byte before them form the tail.
    Bytes tail(body.end() - static_cast<std::ptrdiff_t>(expectedObject.size()) - 1, body.end());
    // 0x91 is a fixarray of one entry, which is the objects list holding this object.
    expectedObject.insert(expectedObject.begin(), 0x91);
    EXPECT_EQ(tail, expectedObject);
}

}  // namespace
}  // namespace tarnovia
