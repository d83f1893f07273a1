// The key configuration as the game loads it at start: "userData/keyConfig.json" read, merged into
// the default bindings and written back; then every block of the merged map checks its shortcuts
// over four frames: nothing held, every key and modifier going down, all of them held, all
// released. A configuration that cannot be read is ignored, so no input may make the load fail.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "framework/input/Keyboard.h"
#include "framework/keys/KeyMap.h"
#include "game/storage/DataStorage.h"

using vantorel::DataStorage;
using wembric::KeyMap;
using wembric::Keyboard;

namespace {

// Every modifier bit: both sides and either side of Alt, Win, Ctrl and Shift.
constexpr int32_t AllModifiers = 0xFFF;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wembric::fuzzing::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    wembric::fuzzing::WriteFile(DataStorage::KeyConfigPath, wembric::fuzzing::Bytes(data, size));
    DataStorage::LoadKeyConfig();
    for (const auto& [name, block] : DataStorage::KeyMaps->KeyBlocks()) {
        for (const auto& [actionName, action] : block->KeyActions()) {
            for (const auto& shortcut : action->KeyShortcuts()) shortcut->ToString();
        }
        for (bool down : {false, true, true, false}) {
            Keyboard::PreviousState = Keyboard::CurrentState;
            Keyboard::CurrentState.fill(down);
            KeyMap::ModifierState = down ? AllModifiers : 0;
            block->Update();
        }
        block->Reset();
    }
    Keyboard::Reset();
    KeyMap::ModifierState = 0;
    KeyMap::TryParse(DataStorage::KeyMaps->ToString());
    return 0;
}
