// The sound device layer: an output that pulls interleaved float stereo frames from a callback on
// the device's own thread. The SDL2 back end lives in Sdl2AudioDevice.cpp; nothing outside
// framework/platform includes SDL headers.
#pragma once

#include <functional>
#include <memory>

namespace wembric::platform {

// Fills `frames` interleaved stereo frames (2 * frames floats); runs on the device's thread and
// must neither block nor allocate.
using AudioCallback = std::function<void(float* out, int frames)>;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Frames per second the device plays.
    virtual int SampleRate() const = 0;
    // Frames the device asks for in one callback.
    virtual int BufferFrames() const = 0;
    // Starts calling the callback; closing the device (the destructor) stops it and waits for it.
    virtual void Start() = 0;
};

// Opens the default sound device as float stereo at the given rate; null when no device opens.
std::unique_ptr<AudioDevice> OpenAudioDevice(int sampleRate, int bufferFrames, AudioCallback callback);

}  // namespace wembric::platform
