// A timestamped writer for SDL's sound device, loaded into a program with LD_PRELOAD: it wraps the
// program's audio callback, and after every period the callback fills it writes the moment the
// period was handed to the device (CLOCK_MONOTONIC nanoseconds, the steady clock of C++) and the
// period's samples to the file or named pipe that DEVICE_STAMP_FILE names. The measurement
// programs read it to find when a sound reached the device; the program itself is unchanged.
//
// Record: uint64 nanoseconds, uint32 byte count, then the bytes (float stereo, as the program
// opened the device). Only SDL_OpenAudioDevice with a callback and float samples is stamped.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

struct Stamped {
    SDL_AudioCallback Callback = nullptr;
    void* Userdata = nullptr;
    int Fd = -1;
};

// One device is stamped: the programs measured open one.
Stamped stamped;

void WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t wrote = ::write(fd, at, size);
        if (wrote <= 0) return;
        at += wrote;
        size -= static_cast<size_t>(wrote);
    }
}

void SDLCALL StampedCallback(void*, Uint8* stream, int length) {
    stamped.Callback(stamped.Userdata, stream, length);
    auto now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    auto bytes = static_cast<uint32_t>(length);
    WriteAll(stamped.Fd, &now, sizeof now);
    WriteAll(stamped.Fd, &bytes, sizeof bytes);
    WriteAll(stamped.Fd, stream, bytes);
}

}  // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                  SDL_AudioSpec* obtained, int allowed_changes) {
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    const char* path = std::getenv("DEVICE_STAMP_FILE");
    if (!path || iscapture || !desired || !desired->callback || desired->format != AUDIO_F32SYS || stamped.Callback) {
        return real(device, iscapture, desired, obtained, allowed_changes);
    }
    stamped.Fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (stamped.Fd < 0) return real(device, iscapture, desired, obtained, allowed_changes);
    stamped.Callback = desired->callback;
    stamped.Userdata = desired->userdata;
    SDL_AudioSpec wrapped = *desired;
    wrapped.callback = StampedCallback;
    return real(device, iscapture, &wrapped, obtained, allowed_changes);
}
