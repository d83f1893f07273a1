// The engine's system: its object tables, its outputs and the mix that feeds them. One lock guards
// everything; the sound device's thread never takes it, it only reads the ring of mixed frames.
#include "framework/sound/engine/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "framework/sound/engine/PcmSource.h"
#include "framework/sound/engine/SampleRing.h"
#include "framework/sound/engine/SlotPool.h"
#include "framework/sound/engine/Voice.h"

namespace wembric::engine {

const char* ToString(EngineResult result) {
    switch (result) {
        case EngineResult::Ok: return "ok";
        case EngineResult::InvalidHandle: return "invalid handle";
        case EngineResult::InvalidParam: return "invalid parameter";
        case EngineResult::InvalidPosition: return "invalid position";
        case EngineResult::FormatError: return "unsupported format";
        case EngineResult::NoFreeChannels: return "no free channels";
        case EngineResult::NotInitialized: return "not initialized";
        case EngineResult::WrongOutput: return "wrong output";
    }
    return "unknown";
}

namespace {

constexpr int MinSampleRate = 8000;
constexpr int MaxSampleRate = 384000;
constexpr float MaxPitch = 64.0f;
constexpr uint64_t NanosPerSecond = 1'000'000'000;
// Frames mixed at a time: gain changes ramp across one block.
constexpr int BlockFrames = 256;
// Frames mixed into the scratch buffer before they go to the device ring.
constexpr int ScratchFrames = 4096;
// The device ring holds at least this many frames: twice the queue of the largest device buffer.
constexpr size_t MinRingFrames = 65536;

struct StreamEntry {
    std::shared_ptr<PcmSource> Source;
    const void* BytesKey = nullptr;  // the bytes' address, the key of sources shared by streams
    Channel Playing;
};

struct GroupEntry {
    std::string Name;
    float Volume = 1.0f;
};

bool IsGain(float value) { return std::isfinite(value) && value >= 0.0f; }

uint64_t SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Frames of `rate` in `nanos` nanoseconds, without overflow for any uptime.
uint64_t FramesIn(uint64_t nanos, int rate) {
    auto r = static_cast<uint64_t>(rate);
    return nanos / NanosPerSecond * r + nanos % NanosPerSecond * r / NanosPerSecond;
}

}  // namespace

class System::Impl {
public:
    enum class State { Created, Running, Released };

    explicit Impl(SystemSettings settings) : Settings(std::move(settings)) {
        if (!Settings.Clock) Settings.Clock = SteadyNanoseconds;
        if (!Settings.OpenDevice) Settings.OpenDevice = platform::OpenAudioDevice;
        Output = Settings.Output;
        Master = Groups.Add(GroupEntry{"master", 1.0f});
    }

    bool ValidSettings() const {
        return Settings.SampleRate >= MinSampleRate && Settings.SampleRate <= MaxSampleRate &&
               Settings.MaxChannels > 0 && Settings.DeviceBufferFrames > 0 && Settings.DeviceBufferFrames <= 32768 &&
               Settings.QueueMilliseconds >= 0 && Settings.QueueMilliseconds <= 1000;
    }

    // Opens the device and its ring; without a device the output becomes Null.
    void OpenDevice() {
        size_t queue = static_cast<size_t>(Settings.QueueMilliseconds) * static_cast<size_t>(Settings.SampleRate) / 1000;
        size_t ringFrames = std::max(2 * queue, MinRingFrames);
        Ring = std::make_unique<SampleRing>(ringFrames);
        SampleRing* ring = Ring.get();
        Device = Settings.OpenDevice(Settings.SampleRate, Settings.DeviceBufferFrames, [ring](float* out, int frames) {
            size_t got = ring->Read(out, static_cast<size_t>(frames));
            std::fill(out + 2 * got, out + 2 * static_cast<size_t>(frames), 0.0f);
        });
        if (!Device) {
            Ring.reset();
            Output = OutputKind::Null;
            return;
        }
        // The device may ask for more at a time than it was asked to: the queue covers two requests.
        QueueFrames = std::min(std::max(queue, 2 * static_cast<size_t>(Device->BufferFrames())), ringFrames);
    }

    // Ends a channel: its place is freed and its stream no longer names it.
    void EndVoice(Channel channel) {
        Voice* voice = Voices.Find(channel);
        if (!voice) return;
        if (StreamEntry* stream = Streams.Find(voice->Owner); stream && stream->Playing == channel) {
            stream->Playing = {};
        }
        Voices.Remove(channel);
    }

    // The gain the voice's group and the master group add.
    float GroupScale(uint32_t group) {
        float master = Groups.At(Master.Index)->Volume;
        if (group == Master.Index) return master;
        GroupEntry* entry = Groups.At(group);
        return entry ? entry->Volume * master : master;
    }

    // Mixes the next `frames` frames of every channel into `out`, clamped to full scale.
    void Render(float* out, size_t frames) {
        std::fill(out, out + 2 * frames, 0.0f);
        for (size_t done = 0; done < frames; done += BlockFrames) {
            int block = static_cast<int>(std::min<size_t>(BlockFrames, frames - done));
            MixBlock(out + 2 * done, block);
        }
        for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::fmin(1.0f, std::fmax(-1.0f, out[i]));
    }

    void MixBlock(float* out, int frames) {
        for (uint32_t index = 0; index < Voices.Places(); ++index) {
            Voice* voice = Voices.At(index);
            if (!voice || voice->Paused) continue;
            if (!MixVoice(*voice, GroupScale(voice->Group), out, frames)) EndVoice(Voices.HandleAt(index));
        }
    }

    // Mixes `frames` frames whose samples nobody hears (the Null output).
    void Discard(uint64_t frames) {
        Scratch.resize(2 * ScratchFrames);
        while (frames > 0) {
            size_t now = static_cast<size_t>(std::min<uint64_t>(frames, ScratchFrames));
            Render(Scratch.data(), now);
            frames -= now;
        }
    }

    void UpdateNull() {
        uint64_t now = Settings.Clock();
        uint64_t due = FramesIn(now > ClockStart ? now - ClockStart : 0, Settings.SampleRate);
        uint64_t oneSecond = static_cast<uint64_t>(Settings.SampleRate);
        if (due > FramesDone + oneSecond) FramesDone = due - oneSecond;
        if (due <= FramesDone) return;
        Discard(due - FramesDone);
        FramesDone = due;
    }

    void UpdateDevice() {
        size_t queued = Ring->Queued();
        if (queued >= QueueFrames) return;
        Scratch.resize(2 * ScratchFrames);
        size_t wanted = QueueFrames - queued;
        while (wanted > 0) {
            size_t now = std::min<size_t>(wanted, ScratchFrames);
            Render(Scratch.data(), now);
            Ring->Write(Scratch.data(), now);
            wanted -= now;
        }
    }

    // Runs `action` on the channel's voice under the lock, or answers why it cannot.
    template <typename Action>
    EngineResult WithVoice(Channel channel, Action action) {
        std::lock_guard lock(Mutex);
        if (State != State::Running) return EngineResult::NotInitialized;
        Voice* voice = Voices.Find(channel);
        if (!voice) return EngineResult::InvalidHandle;
        return action(*voice);
    }

    mutable std::mutex Mutex;
    SystemSettings Settings;
    State State = State::Created;
    OutputKind Output;
    SlotPool<StreamEntry, StreamTag> Streams;
    SlotPool<Voice, ChannelTag> Voices;
    SlotPool<GroupEntry, ChannelGroupTag> Groups;
    ChannelGroup Master;
    // Sources that keep all their frames, shared by every stream over the same bytes.
    std::unordered_map<const void*, std::weak_ptr<PcmSource>> SharedSources;
    std::unique_ptr<SampleRing> Ring;
    std::unique_ptr<platform::AudioDevice> Device;
    size_t QueueFrames = 0;
    uint64_t ClockStart = 0;
    uint64_t FramesDone = 0;
    std::vector<float> Scratch;
};

std::unique_ptr<System> System::Create(SystemSettings settings) {
    return std::unique_ptr<System>(new System(std::make_unique<Impl>(std::move(settings))));
}

System::System(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

System::~System() { Release(); }

EngineResult System::Init() {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State == Impl::State::Released) return EngineResult::NotInitialized;
    if (impl_->State == Impl::State::Running) return EngineResult::Ok;
    if (!impl_->ValidSettings()) return EngineResult::InvalidParam;
    if (impl_->Output == OutputKind::Device) impl_->OpenDevice();
    impl_->ClockStart = impl_->Settings.Clock();
    impl_->State = Impl::State::Running;
    if (impl_->Device) impl_->Device->Start();
    return EngineResult::Ok;
}

EngineResult System::Update() {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (impl_->Output == OutputKind::Device) impl_->UpdateDevice();
    if (impl_->Output == OutputKind::Null) impl_->UpdateNull();
    return EngineResult::Ok;
}

EngineResult System::Release() {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State == Impl::State::Released) return EngineResult::NotInitialized;
    // Closing the device waits for its callback, which reads the ring: the ring goes after it.
    impl_->Device.reset();
    impl_->Ring.reset();
    impl_->Voices.Clear();
    impl_->Streams.Clear();
    impl_->Groups.Clear();
    impl_->SharedSources.clear();
    impl_->State = Impl::State::Released;
    return EngineResult::Ok;
}

OutputKind System::GetOutput() const {
    std::lock_guard lock(impl_->Mutex);
    return impl_->Output;
}

int System::GetSampleRate() const { return impl_->Settings.SampleRate; }

EngineResult System::RenderOffline(uint32_t frames, std::vector<float>& out) {
    std::lock_guard lock(impl_->Mutex);
    out.clear();
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (impl_->Output != OutputKind::Offline) return EngineResult::WrongOutput;
    out.resize(2 * static_cast<size_t>(frames));
    impl_->Render(out.data(), frames);
    return EngineResult::Ok;
}

int System::GetChannelsPlaying() const {
    std::lock_guard lock(impl_->Mutex);
    return static_cast<int>(impl_->Voices.Count());
}

EngineResult System::CreateStream(std::shared_ptr<const std::vector<uint8_t>> bytes, Stream& out) {
    std::lock_guard lock(impl_->Mutex);
    out = {};
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (!bytes) return EngineResult::InvalidParam;
    const void* key = bytes.get();
    std::shared_ptr<PcmSource> source;
    if (auto found = impl_->SharedSources.find(key); found != impl_->SharedSources.end()) {
        source = found->second.lock();
    }
    if (!source) {
        source = PcmSource::Open(std::move(bytes));
        if (!source) return EngineResult::FormatError;
        if (source->KeepsAll()) impl_->SharedSources[key] = source;
    }
    out = impl_->Streams.Add(StreamEntry{std::move(source), key, {}});
    return EngineResult::Ok;
}

EngineResult System::ReleaseStream(Stream stream) {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    StreamEntry* entry = impl_->Streams.Find(stream);
    if (!entry) return EngineResult::InvalidHandle;
    const void* key = entry->BytesKey;
    impl_->EndVoice(entry->Playing);
    impl_->Streams.Remove(stream);
    // Both the stream and its channel let go of the source, so an unshared one is gone now.
    if (auto found = impl_->SharedSources.find(key); found != impl_->SharedSources.end() && found->second.expired()) {
        impl_->SharedSources.erase(found);
    }
    return EngineResult::Ok;
}

EngineResult System::GetLength(Stream stream, uint32_t& milliseconds) const {
    std::lock_guard lock(impl_->Mutex);
    milliseconds = 0;
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    const StreamEntry* entry = impl_->Streams.Find(stream);
    if (!entry) return EngineResult::InvalidHandle;
    const PcmSource& source = *entry->Source;
    milliseconds = static_cast<uint32_t>(source.Length() * 1000 / source.Rate());
    return EngineResult::Ok;
}

EngineResult System::PlaySound(Stream stream, ChannelGroup group, bool paused, Channel& out) {
    std::lock_guard lock(impl_->Mutex);
    out = {};
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    StreamEntry* entry = impl_->Streams.Find(stream);
    if (!entry) return EngineResult::InvalidHandle;
    if (group.IsNull()) group = impl_->Master;
    if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
    impl_->EndVoice(entry->Playing);
    if (impl_->Voices.Count() >= static_cast<size_t>(impl_->Settings.MaxChannels)) return EngineResult::NoFreeChannels;
    Voice voice;
    voice.Owner = stream;
    voice.Source = entry->Source;
    voice.Group = group.Index;
    voice.Paused = paused;
    voice.Step = StepFor(*voice.Source, voice.Pitch, impl_->Settings.SampleRate);
    PanLevels(voice.Source->Channels(), 0.0f, voice.LevelLeft, voice.LevelRight);
    out = impl_->Voices.Add(std::move(voice));
    entry->Playing = out;
    return EngineResult::Ok;
}

EngineResult System::SetVolume(Channel channel, float gain) {
    if (!IsGain(gain)) return EngineResult::InvalidParam;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        voice.Volume = gain;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPan(Channel channel, float pan) {
    if (!std::isfinite(pan)) return EngineResult::InvalidParam;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        PanLevels(voice.Source->Channels(), std::clamp(pan, -1.0f, 1.0f), voice.LevelLeft, voice.LevelRight);
        return EngineResult::Ok;
    });
}

EngineResult System::SetMixLevelsOutput(Channel channel, float frontLeft, float frontRight) {
    if (!IsGain(frontLeft) || !IsGain(frontRight)) return EngineResult::InvalidParam;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        voice.LevelLeft = frontLeft;
        voice.LevelRight = frontRight;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPitch(Channel channel, float pitch) {
    if (!IsGain(pitch)) return EngineResult::InvalidParam;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        voice.Pitch = std::min(pitch, MaxPitch);
        voice.Step = StepFor(*voice.Source, voice.Pitch, impl_->Settings.SampleRate);
        return EngineResult::Ok;
    });
}

EngineResult System::SetPaused(Channel channel, bool paused) {
    return impl_->WithVoice(channel, [&](Voice& voice) {
        voice.Paused = paused;
        return EngineResult::Ok;
    });
}

EngineResult System::GetPaused(Channel channel, bool& paused) const {
    paused = false;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        paused = voice.Paused;
        return EngineResult::Ok;
    });
}

EngineResult System::Stop(Channel channel) {
    return impl_->WithVoice(channel, [&](Voice&) {
        impl_->EndVoice(channel);
        return EngineResult::Ok;
    });
}

EngineResult System::SetMode(Channel channel, LoopMode mode) {
    return impl_->WithVoice(channel, [&](Voice& voice) {
        voice.Mode = mode;
        return EngineResult::Ok;
    });
}

EngineResult System::GetMode(Channel channel, LoopMode& mode) const {
    mode = LoopMode::Off;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        mode = voice.Mode;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPosition(Channel channel, uint32_t milliseconds) {
    return impl_->WithVoice(channel, [&](Voice& voice) {
        int64_t frame = static_cast<int64_t>(milliseconds) * voice.Source->Rate() / 1000;
        if (frame >= voice.Source->Length()) return EngineResult::InvalidPosition;
        voice.Position = frame;
        voice.Fraction = 0;
        return EngineResult::Ok;
    });
}

EngineResult System::GetPosition(Channel channel, uint32_t& milliseconds) const {
    milliseconds = 0;
    return impl_->WithVoice(channel, [&](Voice& voice) {
        milliseconds = static_cast<uint32_t>(voice.Position * 1000 / voice.Source->Rate());
        return EngineResult::Ok;
    });
}

EngineResult System::IsPlaying(Channel channel, bool& playing) const {
    playing = false;
    return impl_->WithVoice(channel, [&](Voice&) {
        playing = true;
        return EngineResult::Ok;
    });
}

EngineResult System::SetChannelGroup(Channel channel, ChannelGroup group) {
    return impl_->WithVoice(channel, [&](Voice& voice) {
        if (group.IsNull()) group = impl_->Master;
        if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
        voice.Group = group.Index;
        return EngineResult::Ok;
    });
}

EngineResult System::CreateChannelGroup(const std::string& name, ChannelGroup& out) {
    std::lock_guard lock(impl_->Mutex);
    out = {};
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    out = impl_->Groups.Add(GroupEntry{name, 1.0f});
    return EngineResult::Ok;
}

ChannelGroup System::GetMasterChannelGroup() const {
    std::lock_guard lock(impl_->Mutex);
    return impl_->Master;
}

EngineResult System::SetVolume(ChannelGroup group, float gain) {
    if (!IsGain(gain)) return EngineResult::InvalidParam;
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    GroupEntry* entry = impl_->Groups.Find(group);
    if (!entry) return EngineResult::InvalidHandle;
    entry->Volume = gain;
    return EngineResult::Ok;
}

EngineResult System::ReleaseChannelGroup(ChannelGroup group) {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (group == impl_->Master) return EngineResult::InvalidParam;
    if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
    for (uint32_t index = 0; index < impl_->Voices.Places(); ++index) {
        Voice* voice = impl_->Voices.At(index);
        if (voice && voice->Group == group.Index) voice->Group = impl_->Master.Index;
    }
    impl_->Groups.Remove(group);
    return EngineResult::Ok;
}

}  // namespace wembric::engine
