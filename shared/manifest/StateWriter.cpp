/*
 * Encodes a manifest State as MessagePack and frames it as a file. EncodeBody writes a four-key
 * top map whose objects field recurses through PackObjects and PackObject to any depth of nesting,
 * writing nil for each absent optional value. Write puts a checksum slot and the caller's header
 * field in front of that body, then fills the slot with a checksum of everything after it.
 */
#include "shared/manifest/StateWriter.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <msgpack.hpp>

namespace tarnovia {

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackKey(Packer& packer, std::string_view key) {
    packer.pack_str(static_cast<uint32_t>(key.size()));
    packer.pack_str_body(key.data(), static_cast<uint32_t>(key.size()));
}

void PackString(Packer& packer, const std::optional<std::string>& text) {
    if (!text) {
        packer.pack_nil();
        return;
    }
    packer.pack_str(static_cast<uint32_t>(text->size()));
    packer.pack_str_body(text->data(), static_cast<uint32_t>(text->size()));
}

void PackBytes(Packer& packer, const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) {
        packer.pack_nil();
        return;
    }
    packer.pack_bin(static_cast<uint32_t>(bytes->size()));
    packer.pack_bin_body(reinterpret_cast<const char*>(bytes->data()), static_cast<uint32_t>(bytes->size()));
}

// Declared ahead because PackObject and PackObjects call each other for nested object lists.
void PackObjects(Packer& packer, const std::optional<std::vector<std::optional<StateObject>>>& objects);

void PackObject(Packer& packer, const std::optional<StateObject>& object) {
    if (!object) {
        packer.pack_nil();
        return;
    }
    // The map size must equal the five key and value pairs written below, so adding a field means
    // changing both.
    packer.pack_map(5);
    PackKey(packer, "type");
    packer.pack_int32(object->type);
    PackKey(packer, "name");
    PackString(packer, object->name);
    PackKey(packer, "size");
    packer.pack_int32(object->size);
    PackKey(packer, "hash");
    PackBytes(packer, object->hash);
    PackKey(packer, "objects");
    PackObjects(packer, object->objects);
}

void PackObjects(Packer& packer, const std::optional<std::vector<std::optional<StateObject>>>& objects) {
    if (!objects) {
        packer.pack_nil();
        return;
    }
    packer.pack_array(static_cast<uint32_t>(objects->size()));
    for (const auto& object : *objects) PackObject(packer, object);
}

}  // namespace

StateWriter::Bytes StateWriter::EncodeBody(const State& state) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(4);
    PackKey(packer, "state_file_version");
    packer.pack_int32(state.state_file_version);
    PackKey(packer, "game_version");
    // The version is written in its dotted text form, for example "1.2.3", or as nil when the
    // state has none.
    PackString(packer, state.game_version ? std::optional(state.game_version->ToString()) : std::nullopt);
    PackKey(packer, "state_file_path");
    PackString(packer, state.state_file_path);
    PackKey(packer, "objects");
    PackObjects(packer, state.objects);
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer.data());
    return Bytes(begin, begin + buffer.size());
}

StateWriter::Bytes StateWriter::Write(const State& state, const State::Digest& headerData) {
    // Starts with ChecksumSize zero bytes as a slot, so the header field and body land at their
    // final offsets before the checksum is taken.
    Bytes file(State::ChecksumSize);
    file.insert(file.end(), headerData.begin(), headerData.end());
    Bytes body = EncodeBody(state);
    file.insert(file.end(), body.begin(), body.end());
    // The checksum covers the header field and the body but not its own slot, so the placeholder
    // zeros never enter it.
    State::Digest checksum = State::ComputeChecksum(std::span<const uint8_t>(file).subspan(State::ChecksumSize));
    std::copy(checksum.begin(), checksum.end(), file.begin());
    return file;
}

}  // namespace tarnovia
