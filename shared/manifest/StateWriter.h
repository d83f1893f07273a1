// StateWriter: makes install manifest files that State::Load accepts. The program itself never
// writes a manifest; the data tools and the tests do. Maps are written with their keys in the
// fixed order as fixstr, integers in their shortest MessagePack form, strings as str, hashes as
// bin and absent values as nil.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/manifest/State.h"

namespace tarnovia {

class StateWriter {
public:
    using Bytes = std::vector<uint8_t>;

    // The MessagePack body of the state (everything after the 64-byte header).
    static Bytes EncodeBody(const State& state);
    // The whole file: integrity value, the given header field, then the body.
    static Bytes Write(const State& state, const State::Digest& headerData);
};

}  // namespace tarnovia
