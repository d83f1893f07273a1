// A mark of a recording: the snapshot of every recorded sound manager at one moment, from which
// replay can start (the first mark, and the marks a seek jumps to).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wembric {

// The settings of one recorded manager, in the order of its Info line.
struct SoundManagerInfo {
    int32_t Capacity = 0;
    float MaxDistance = 0;
    float PanStep = 0;
    int32_t SoundPanMode = 0;  // a Sound::PanMode value
    float VolumeStep = 0;
    float BehindPitchDecrease = 0;
    int32_t SlotCleanFreaquency = 0;
    float Volume = 0;
    float ListenerX = 0;
    float ListenerY = 0;
};

struct RecordingMark {
    // Recording time of the snapshot, in ms.
    int64_t Time = 0;
    // One per recorded manager, in manager order.
    std::vector<SoundManagerInfo> Infos;
    // The Play and Play2D lines of the sounds playing at the mark (empty for a mark without slots);
    // views into the text of the recording that holds the mark.
    std::vector<std::string_view> SlotLines;
    // Index of the first line whose time is later than the mark: replay from the mark starts there.
    int32_t FirstEventLine = 0;
};

}  // namespace wembric
