// Reading of the install manifest: the integrity check over the whole file, then the MessagePack
// body through one reader per map (StateFormatter, StateObjectFormatter) that takes the keys in any
// order, skips unknown ones and keeps the last of a repeated key.
#include "shared/manifest/State.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

#include <msgpack.hpp>

#include "VantorelSettings.h"

namespace tarnovia {

using wembric::Version;

namespace {

using ObjectList = std::vector<std::optional<StateObject>>;

// Every reading failure after the integrity check ends here, so callers see one exception type for
// a bad body.
[[noreturn]] void FormatError(const std::string& message) {
    throw StateFormatException(message);
}

// The view points into the unpacked data held by the object handle, so it is only compared and
// never kept.
std::string_view KeyOf(const msgpack::object& key) {
    if (key.type != msgpack::type::STR) FormatError("a map key is not a string");
    return std::string_view(key.via.str.ptr, key.via.str.size);
}

// Non-negative numbers arrive as POSITIVE_INTEGER and negative ones as NEGATIVE_INTEGER, and each
// branch checks its own end of the int32 range. For example, 3000000000 passes the type test but
// fails the bound and falls to the out-of-range error, while -5 is returned.
int32_t ReadInt32(const msgpack::object& value, std::string_view key) {
    if (value.type == msgpack::type::POSITIVE_INTEGER) {
        if (value.via.u64 <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return static_cast<int32_t>(value.via.u64);
        }
    } else if (value.type == msgpack::type::NEGATIVE_INTEGER) {
        if (value.via.i64 >= std::numeric_limits<int32_t>::min()) return static_cast<int32_t>(value.via.i64);
    } else {
        FormatError("\"" + std::string(key) + "\" is not an integer");
    }
    FormatError("\"" + std::string(key) + "\" is out of the 32-bit range");
}

// Nil reads as absent rather than failing; any kind other than a string is a format error.
std::optional<std::string> ReadString(const msgpack::object& value, std::string_view key) {
    if (value.type == msgpack::type::NIL) return std::nullopt;
    if (value.type != msgpack::type::STR) FormatError("\"" + std::string(key) + "\" is not a string");
    return std::string(value.via.str.ptr, value.via.str.size);
}

// A nil version stays absent, but a string that Version::TryParse rejects fails the whole load.
std::optional<Version> ReadVersion(const msgpack::object& value, std::string_view key) {
    auto text = ReadString(value, key);
    if (!text) return std::nullopt;
    auto version = Version::TryParse(*text);
    if (!version) FormatError("\"" + *text + "\" is not a version");
    return version;
}

std::optional<std::vector<uint8_t>> ReadBytes(const msgpack::object& value, std::string_view key) {
    if (value.type == msgpack::type::NIL) return std::nullopt;
    if (value.type != msgpack::type::BIN) FormatError("\"" + std::string(key) + "\" is not a byte string");
    const auto* begin = reinterpret_cast<const uint8_t*>(value.via.bin.ptr);
    return std::vector<uint8_t>(begin, begin + value.via.bin.size);
}

// Declared ahead because a state object's children are read by ReadObjects, which reads each child
// with StateObjectFormatter.
std::optional<ObjectList> ReadObjects(const msgpack::object& value, std::string_view key);

// The reader of one StateObject map (or nil).
struct StateObjectFormatter {
    // Each known key overwrites its field, so a repeated key keeps its last value. Any other key
    // is skipped, and a missing key leaves the field's default.
    static std::optional<StateObject> Deserialize(const msgpack::object& value) {
        if (value.type == msgpack::type::NIL) return std::nullopt;
        if (value.type != msgpack::type::MAP) FormatError("a state object is not a map");
        StateObject object;
        for (const auto& entry : std::span(value.via.map.ptr, value.via.map.size)) {
            std::string_view key = KeyOf(entry.key);
            if (key == "type") {
                object.type = ReadInt32(entry.val, key);
            } else if (key == "name") {
                object.name = ReadString(entry.val, key);
            } else if (key == "size") {
                object.size = ReadInt32(entry.val, key);
            } else if (key == "hash") {
                object.hash = ReadBytes(entry.val, key);
            } else if (key == "objects") {
                object.objects = ReadObjects(entry.val, key);
            }
        }
        return object;
    }
};

// A nil list stays absent. Each element is read on its own, so a nil element becomes an absent
// entry rather than an error.
std::optional<ObjectList> ReadObjects(const msgpack::object& value, std::string_view key) {
    if (value.type == msgpack::type::NIL) return std::nullopt;
    if (value.type != msgpack::type::ARRAY) FormatError("\"" + std::string(key) + "\" is not an array");
    ObjectList objects;
    objects.reserve(value.via.array.size);
    for (const auto& element : std::span(value.via.array.ptr, value.via.array.size)) {
        objects.push_back(StateObjectFormatter::Deserialize(element));
    }
    return objects;
}

// The reader of the State map.
struct StateFormatter {
    static State Deserialize(const msgpack::object& value) {
        // Unlike a nil state object, a nil body is an error, because Decode and Load must return a
        // State.
        if (value.type == msgpack::type::NIL) FormatError("the manifest holds no state");
        if (value.type != msgpack::type::MAP) FormatError("the manifest's state is not a map");
        State state;
        for (const auto& entry : std::span(value.via.map.ptr, value.via.map.size)) {
            std::string_view key = KeyOf(entry.key);
            if (key == "state_file_version") {
                state.state_file_version = ReadInt32(entry.val, key);
            } else if (key == "game_version") {
                state.game_version = ReadVersion(entry.val, key);
            } else if (key == "state_file_path") {
                state.state_file_path = ReadString(entry.val, key);
            } else if (key == "objects") {
                state.objects = ReadObjects(entry.val, key);
            }
        }
        return state;
    }
};

// Every element of a collection takes at least one byte, so no honest body declares more elements
// than it has bytes; the limit keeps a damaged count from reserving memory it never fills.
msgpack::object_handle Unpack(std::span<const uint8_t> body) {
    // With a 100-byte body, no array, map, string, byte string or extension may declare more than
    // 100 elements or bytes.
    std::size_t bound = body.size();
    msgpack::unpack_limit limit(bound, bound, bound, bound, bound);
    std::size_t offset = 0;
    try {
        return msgpack::unpack(reinterpret_cast<const char*>(body.data()), body.size(), offset, nullptr,
                               nullptr, limit);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it is rethrown here before the handler
        // below would report running out of memory as a format error.
        throw;
    } catch (const std::exception& failure) {
        FormatError(std::string("the manifest's body is not valid MessagePack: ") + failure.what());
    }
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        // The stream need not set errno; when it is 0, the error is reported as a missing file.
        int error = errno != 0 ? errno : ENOENT;
        throw std::filesystem::filesystem_error("cannot read the install manifest", path,
                                                std::error_code(error, std::generic_category()));
    }
    // The extra parentheses make this a vector built from the stream rather than a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and failbit as usual, so only badbit marks a failed read.
    if (stream.bad()) {
        throw std::filesystem::filesystem_error("cannot read the install manifest", path,
                                                std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

}  // namespace

// The constant is hashed after the file's bytes, so the value cannot be reproduced without it. An
// OpenSSL failure, or a digest of any length other than 32, throws instead of returning a partial
// value.
State::Digest State::ComputeChecksum(std::span<const uint8_t> fromHeaderField) {
    std::string_view constant = vantorel::settings::ManifestIntegrityConstant;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Digest digest{};
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), fromHeaderField.data(), fromHeaderField.size()) != 1 ||
        EVP_DigestUpdate(context.get(), constant.data(), constant.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return digest;
}

bool State::Verify(std::span<const uint8_t> file) {
    // A file shorter than the integrity value cannot hold one. A file of exactly 32 bytes is
    // hashed over an empty range, so only the constant counts.
    if (file.size() < ChecksumSize) return false;
    Digest digest = ComputeChecksum(file.subspan(ChecksumSize));
    // Constant time: how long the comparison takes tells nothing of where the values differ.
    return CRYPTO_memcmp(file.data(), digest.data(), ChecksumSize) == 0;
}

State State::Decode(std::span<const uint8_t> body) {
    // The handle owns the memory the msgpack objects point into. The readers copy every string and
    // byte string out, so the returned State outlives the handle.
    msgpack::object_handle handle = Unpack(body);
    return StateFormatter::Deserialize(handle.get());
}

State State::Load(const std::filesystem::path& path) {
    std::vector<uint8_t> file = ReadWholeFile(path);
    // Nothing is decoded until the integrity value matches, so any file that fails the check
    // throws CorruptedStateException.
    if (!Verify(file)) throw CorruptedStateException();
    std::span<const uint8_t> bytes(file);
    // std::min keeps subspan in bounds for a file shorter than the header; such a file yields an
    // empty body, which Unpack rejects.
    State state = Decode(bytes.subspan(std::min(bytes.size(), HeaderSize)));
    // The header bytes are copied only after decoding has succeeded; a body that fails throws
    // before any of them are stored.
    std::copy_n(bytes.begin(), ChecksumSize, state.Checksum.begin());
    // A verified file of 32 to 63 bytes never gets here: its empty body fails as truncated.
    std::copy_n(bytes.begin() + ChecksumSize, ChecksumSize, state.HeaderData.begin());
    return state;
}

}  // namespace tarnovia
