// SDL2 back end of the sound device layer. The device is opened as float stereo at the asked rate
// with no changes allowed, so SDL converts to whatever the hardware plays.
#include <SDL.h>

#include <utility>

#include "framework/platform/AudioDevice.h"

namespace wembric::platform {
namespace {

class Sdl2AudioDevice final : public AudioDevice {
public:
    explicit Sdl2AudioDevice(AudioCallback callback) : callback_(std::move(callback)) {}

    ~Sdl2AudioDevice() override {
        // SDL_Quit may already have closed every device (the run loop quits SDL before it releases
        // the engine); the audio subsystem is then no longer initialised.
        if (device_ != 0 && SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool Open(int sampleRate, int bufferFrames) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = static_cast<Uint16>(bufferFrames);
        wanted.callback = &Sdl2AudioDevice::Pull;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        sampleRate_ = sampleRate;
        bufferFrames_ = obtained.samples;
        return true;
    }

    int SampleRate() const override { return sampleRate_; }
    int BufferFrames() const override { return bufferFrames_; }
    void Start() override { SDL_PauseAudioDevice(device_, 0); }

private:
    static void SDLCALL Pull(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<Sdl2AudioDevice*>(userdata);
        int frames = length / static_cast<int>(2 * sizeof(float));
        self->callback_(reinterpret_cast<float*>(stream), frames);
    }

    AudioCallback callback_;
    SDL_AudioDeviceID device_ = 0;
    int sampleRate_ = 0;
    int bufferFrames_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(int sampleRate, int bufferFrames, AudioCallback callback) {
    auto device = std::make_unique<Sdl2AudioDevice>(std::move(callback));
    if (!device->Open(sampleRate, bufferFrames)) return nullptr;
    return device;
}

}  // namespace wembric::platform
