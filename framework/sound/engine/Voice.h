// One channel as the mixer sees it, and its mixing: linear-interpolation resampling of the
// stream's frames at the channel's rate, scaled by the channel's left and right gains.
#pragma once

#include <cstdint>

#include "framework/sound/engine/AudioEngine.h"
#include "framework/sound/engine/PcmSource.h"

namespace wembric::engine {

// What a channel's calls set: the controlling side keeps them and sends them to the mixer whole.
struct VoiceParams {
    uint32_t Group = 0;                  // place of its channel group
    float Volume = 1.0f;
    float LevelLeft = 1.0f;              // from the pan or the mix levels, whichever came last
    float LevelRight = 1.0f;
    uint64_t Step = 0;                   // source frames per output frame, 32.32 fixed point
    bool Paused = false;
    LoopMode Mode = LoopMode::Off;
};

struct Voice {
    enum class State : uint8_t {
        Empty,    // no channel in this place
        Playing,  // mixed (unless paused)
        Ended,    // reached its end; the controlling side has not been told yet
    };

    State Now = State::Empty;
    uint32_t Generation = 0;             // of the channel's handle
    PcmSource* Source = nullptr;         // kept alive by the controlling side while the voice plays
    VoiceParams Params;
    int64_t Position = 0;                // source frame
    uint32_t Fraction = 0;               // between Position and the next frame, 0.32 fixed point
    float AppliedLeft = 0.0f;            // gains at the end of the last block, for smooth changes
    float AppliedRight = 0.0f;
    bool Started = false;                // a block has been mixed since the voice began
};

// The source step for a pitch on an output of the given rate.
uint64_t StepFor(const PcmSource& source, float pitch, int outputRate);
// Left and right levels of a pan: constant power for a mono source, balance for a stereo one.
void PanLevels(int sourceChannels, float pan, float& left, float& right);

// Adds `frames` frames of the voice, times `scale` (its groups' gain), to the interleaved stereo
// `out`; false when the voice reached its end (and should be ended). With `ahead`, the voice reads
// only frames decoded already (Ready) and waits where it is when the next ones are not.
bool MixVoice(Voice& voice, float scale, float* out, int frames, bool ahead);

}  // namespace wembric::engine
