// Wembric's own audio engine: streams over in-memory Ogg Vorbis or WAV bytes, played on channels
// that belong to channel groups, mixed to interleaved float stereo.
//
// Every call is safe from any thread and answers at once: it changes the engine's tables under one
// lock and sends the change as a command to the mixer, which takes it at the start of its next
// block. With the Device output the mixer runs on the sound device's own thread, a period (256
// frames, 5.3 ms at 48 kHz) at a time, so a play is heard one period after the call and a stalled
// caller leaves no gap; that thread never waits for the callers' lock and never decodes (a decoder
// thread decodes ahead of it). Objects are named by generation-checked handles: a call on a channel
// that ended, a released stream or a released group answers EngineResult::InvalidHandle and changes
// nothing.
//
// Outputs: the sound device (falls back to Null when none opens), Null (no device; time advances by
// the clock at each Update, so sounds end and positions move), Offline (time advances only by
// RenderOffline, which returns an exact number of frames: deterministic, for tests and benchmarks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/AudioDevice.h"

namespace wembric::engine {

enum class EngineResult {
    Ok,
    InvalidHandle,    // null or stale handle: the object ended or was released
    InvalidParam,     // a value that is not finite, negative or otherwise out of range; nothing changed
    InvalidPosition,  // a position at or past the end of the stream
    FormatError,      // bytes that are not a supported WAV or Ogg Vorbis stream
    NoFreeChannels,   // SystemSettings::MaxChannels channels are playing already
    NoFreeGroups,     // System::MaxChannelGroups groups exist already
    NotInitialized,   // before Init or after Release
    WrongOutput,      // RenderOffline on a system whose output is not Offline
};

// A short English name of the result, for logs and test messages.
const char* ToString(EngineResult result);

// A value naming one engine object. Generation 0 is the null handle; a handle whose object ended
// keeps its values but no longer matches the object's slot.
template <typename Tag>
struct Handle {
    uint32_t Index = 0;
    uint32_t Generation = 0;

    // True for the default-constructed handle, which names nothing.
    bool IsNull() const { return Generation == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

struct StreamTag;
struct ChannelTag;
struct ChannelGroupTag;
using Stream = Handle<StreamTag>;              // decoded bytes of one sound file
using Channel = Handle<ChannelTag>;            // one playback of a stream
using ChannelGroup = Handle<ChannelGroupTag>;  // a volume shared by its channels

enum class OutputKind {
    Device,   // the default sound device; Null when it cannot be opened
    Null,     // no sound; time advances by SystemSettings::Clock
    Offline,  // no sound; time advances only by RenderOffline
};

enum class LoopMode {
    Off,     // the channel ends at the end of its stream
    Normal,  // the channel goes on from the start when it reaches the end
};

// Opens a sound device pulling interleaved float stereo; null when no device opens.
using DeviceOpener = std::function<std::unique_ptr<platform::AudioDevice>(
    int sampleRate, int bufferFrames, platform::AudioCallback callback)>;

struct SystemSettings {
    OutputKind Output = OutputKind::Device;
    int SampleRate = 48000;         // output frames per second (8000 .. 384000)
    int MaxChannels = 4095;         // channels that may exist at once (1 .. 65536)
    int DeviceBufferFrames = 256;   // frames the device asks for at a time: its period (1 .. 32768)
    // Monotonic nanoseconds for the Null output and for noticing a device that stopped pulling;
    // the steady clock when empty.
    std::function<uint64_t()> Clock;
    // How the Device output opens its device; platform::OpenAudioDevice when empty.
    DeviceOpener OpenDevice;
};

class System {
public:
    // Channel groups that may exist at once, the master group included.
    static constexpr int MaxChannelGroups = 4096;

    // Makes a system with the given settings; nothing plays until Init.
    static std::unique_ptr<System> Create(SystemSettings settings = {});
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Opens the output (Device falls back to Null when no device opens) and starts the clock.
    EngineResult Init();
    // The run loop's once-a-frame call. Null: mixes the time elapsed on the clock (at most one
    // second per call). Device: takes the mixer's reports; a device that has pulled nothing for
    // several periods (a second at least), since its last period or since its start, is taken for
    // stopped, and each call then mixes the time since the last one, at most two periods (and
    // 20 ms) of it, until it pulls again. Offline: takes the mixer's reports.
    EngineResult Update();
    // Closes the output and ends every channel, stream and group; later calls answer NotInitialized.
    EngineResult Release();
    // The output in use after Init (Device may have become Null).
    OutputKind GetOutput() const;
    int GetSampleRate() const;
    // Renders exactly `frames` frames of the Offline output: 2 * frames interleaved floats (L, R).
    EngineResult RenderOffline(uint32_t frames, std::vector<float>& out);
    // Channels that exist (playing or paused).
    int GetChannelsPlaying() const;

    // Opens a stream over the bytes of a WAV (PCM 8/16-bit) or Ogg Vorbis file, mono or stereo.
    // The bytes are shared, not copied, and kept alive by the stream.
    EngineResult CreateStream(std::shared_ptr<const std::vector<uint8_t>> bytes, Stream& out);
    // Ends the stream's channel and frees the stream.
    EngineResult ReleaseStream(Stream stream);
    // The stream's length in milliseconds (0 on failure).
    EngineResult GetLength(Stream stream, uint32_t& milliseconds) const;

    // Starts the stream from its beginning on a new channel in the group (null: master). A stream
    // plays on one channel at a time: its earlier channel ends. New channels have volume 1, pan 0,
    // pitch 1 and LoopMode::Off.
    EngineResult PlaySound(Stream stream, ChannelGroup group, bool paused, Channel& out);
    // Gain of the channel: 0 or more, finite, no upper limit (the final mix is clamped).
    EngineResult SetVolume(Channel channel, float gain);
    // -1 (left) .. 1 (right), clamped: constant power for mono streams, balance for stereo ones.
    // Replaces the levels of SetMixLevelsOutput.
    EngineResult SetPan(Channel channel, float pan);
    // Direct output levels for the left and right speakers (0 or more, finite); replaces SetPan.
    EngineResult SetMixLevelsOutput(Channel channel, float frontLeft, float frontRight);
    // Playback rate factor, 1 normal, 2 twice as fast and an octave up (above 64 plays as 64); 0 or
    // below is refused.
    EngineResult SetPitch(Channel channel, float pitch);
    // Pauses or resumes without losing the position.
    EngineResult SetPaused(Channel channel, bool paused);
    // The pause state (false on failure).
    EngineResult GetPaused(Channel channel, bool& paused) const;
    // Ends the channel; its handle becomes stale.
    EngineResult Stop(Channel channel);
    EngineResult SetMode(Channel channel, LoopMode mode);
    // The loop mode (LoopMode::Off on failure).
    EngineResult GetMode(Channel channel, LoopMode& mode) const;
    // Moves to a position in milliseconds; a position at or past the end answers InvalidPosition.
    EngineResult SetPosition(Channel channel, uint32_t milliseconds);
    // The position in milliseconds (0 on failure).
    EngineResult GetPosition(Channel channel, uint32_t& milliseconds) const;
    // True while the channel exists, paused or not (false on failure, which is an ended channel).
    EngineResult IsPlaying(Channel channel, bool& playing) const;
    // Moves the channel into a group (null: master).
    EngineResult SetChannelGroup(Channel channel, ChannelGroup group);

    // Makes a group under the master group, volume 1 (NoFreeGroups beyond MaxChannelGroups).
    EngineResult CreateChannelGroup(const std::string& name, ChannelGroup& out);
    // The master group: every group and channel passes through it; it cannot be released.
    ChannelGroup GetMasterChannelGroup() const;
    // Gain of every channel of the group: 0 or more, finite, no upper limit.
    EngineResult SetVolume(ChannelGroup group, float gain);
    // Frees the group; its channels move to the master group and keep playing.
    EngineResult ReleaseChannelGroup(ChannelGroup group);

private:
    class Impl;
    explicit System(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace wembric::engine
