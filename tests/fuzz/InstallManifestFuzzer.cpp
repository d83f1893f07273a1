// The install manifest "data/state.dat" as start-up and the updater load it. The input is a whole
// manifest; its integrity value is first checked as it stands, then set right for the rest of the
// file, so that every input also reaches the MessagePack body. A manifest that does not load is
// refused with CorruptedStateException or StateFormatException; anything else is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "shared/manifest/State.h"

using tarnovia::State;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> file(data, data + size);
    State::Verify(file);
    if (file.size() >= State::ChecksumSize) {
        State::Digest checksum = State::ComputeChecksum(std::span(file).subspan(State::ChecksumSize));
        std::copy(checksum.begin(), checksum.end(), file.begin());
    }
    const auto path = wembric::fuzzing::ScratchFolder() / "state.dat";
    wembric::fuzzing::WriteFile(path, file);
    try {
        State state = State::Load(path);
        // Start-up takes the game's version for the window title.
        if (state.game_version) state.game_version->ToString();
    } catch (const tarnovia::CorruptedStateException&) {
    } catch (const tarnovia::StateFormatException&) {
    }
    return 0;
}
