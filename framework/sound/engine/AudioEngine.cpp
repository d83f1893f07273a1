// The engine's system, in two sides.
//
// The controlling side holds the object tables (streams, channels, groups) under one lock, which
// every call takes for a few table operations. Each change to a channel or group becomes a command
// for the mixing side (Mixer). With the Device output it is posted to the inbox (CommandInbox),
// where a later change of the same kind to the same channel or group replaces an earlier one; the
// device's thread takes all of it at the start of each period and applies it; the Null and
// Offline outputs mix only under the controlling side's lock, so there it is applied at once. The
// mixer reports back through atomics: the last command applied, each channel's position, and the
// channels that reached their end (taken off the tables at the next call). A channel's source
// stays referenced by the controlling side until the mixer has applied the command that ended it,
// so the mixer never reads freed frames; it is let go of at the next call after that, whichever
// side mixed.
//
// Whoever mixes holds the mix lock. The device's thread only ever tries the inbox lock and the mix
// lock, never waits for them: the inbox lock is held by a caller for one post, so a missed try
// only moves commands to the next period; the mix lock is held by another thread only while the
// frame update stands in for a device that stopped pulling (a period or two at most), and that
// period is then silent. The device counts as stopped once it has pulled nothing for several of
// its periods (a second at least) since its last period, or since its start when it has pulled
// none; the stand-in then mixes at most two periods (and at most 20 ms) per frame update and lets
// the rest of the missed time go.
//
// [SECTION] Helpers
// [SECTION] The system's state
// [SECTION] Life and outputs
// [SECTION] Streams
// [SECTION] Channels
// [SECTION] Channel groups
#include "framework/sound/engine/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "framework/sound/engine/CommandInbox.h"
#include "framework/sound/engine/DecodeThread.h"
#include "framework/sound/engine/Mixer.h"
#include "framework/sound/engine/PcmSource.h"
#include "framework/sound/engine/SlotPool.h"
#include "framework/sound/engine/Voice.h"

namespace wembric::engine {

// [SECTION] Helpers

const char* ToString(EngineResult result) {
    switch (result) {
        case EngineResult::Ok: return "ok";
        case EngineResult::InvalidHandle: return "invalid handle";
        case EngineResult::InvalidParam: return "invalid parameter";
        case EngineResult::InvalidPosition: return "invalid position";
        case EngineResult::FormatError: return "unsupported format";
        case EngineResult::NoFreeChannels: return "no free channels";
        case EngineResult::NoFreeGroups: return "no free channel groups";
        case EngineResult::NotInitialized: return "not initialized";
        case EngineResult::WrongOutput: return "wrong output";
    }
    return "unknown";
}

namespace {

constexpr int MinSampleRate = 8000;
constexpr int MaxSampleRate = 384000;
constexpr int MaxChannelsLimit = 65536;
constexpr int MaxDeviceFrames = 32768;
constexpr float MaxPitch = 64.0f;
constexpr uint64_t NanosPerSecond = 1'000'000'000;
// Frames mixed at a time for the Null output.
constexpr size_t ScratchFrames = 4096;
// A device that has pulled nothing for this many of its periods, and at least a second, is taken
// for stopped.
constexpr uint64_t StoppedPeriods = 4;
constexpr uint64_t MinDeviceSilenceNanos = NanosPerSecond;
// The stand-in for a stopped device mixes at most this many periods per frame update.
constexpr uint64_t StandInPeriods = 2;
// ... and at most this share of a second (20 ms), so a long period costs the update little.
constexpr uint64_t StandInPerSecond = 50;

struct StreamEntry {
    std::shared_ptr<PcmSource> Source;
    Channel Playing;
};

struct ChannelEntry {
    Stream Owner;
    std::shared_ptr<PcmSource> Source;
    VoiceParams Params;
    uint64_t PositionSequence = 0;  // the command that last set the position
    int64_t Position = 0;           // the frame it set
};

struct GroupEntry {
    std::string Name;
};

// A source the mixer may read until it has applied command `Sequence`.
struct RetiredSource {
    std::shared_ptr<PcmSource> Source;
    uint64_t Sequence = 0;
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

// [SECTION] The system's state

class System::Impl {
public:
    enum class State { Created, Running, Released };

    explicit Impl(SystemSettings settings) : Settings(std::move(settings)) {
        if (!Settings.Clock) Settings.Clock = SteadyNanoseconds;
        if (!Settings.OpenDevice) Settings.OpenDevice = platform::OpenAudioDevice;
        Output = Settings.Output;
        Master = Groups.Add(GroupEntry{"master"});
    }

    bool ValidSettings() const {
        return Settings.SampleRate >= MinSampleRate && Settings.SampleRate <= MaxSampleRate &&
               Settings.MaxChannels > 0 && Settings.MaxChannels <= MaxChannelsLimit &&
               Settings.DeviceBufferFrames > 0 && Settings.DeviceBufferFrames <= MaxDeviceFrames;
    }

    // --- Controlling side (under Mutex) ---

    // Hands a command to the mixer; answers its sequence number. The device's thread takes it from
    // the inbox; without a device the mixer runs only under this side's lock and applies it now.
    uint64_t Send(Command command) {
        command.Sequence = ++LastSequence;
        if (Inbox) {
            Inbox->Post(command);
        } else {
            std::lock_guard mixing(MixMutex);
            Mix->Apply(command);
        }
        return command.Sequence;
    }

    void SendParams(Channel channel, const ChannelEntry& entry) {
        Command command;
        command.Kind = CommandKind::Set;
        command.Index = channel.Index;
        command.Generation = channel.Generation;
        command.Params = entry.Params;
        Send(command);
    }

    // Ends a channel from this side: the mixer stops it and may read its source until then.
    void EndChannel(Channel channel) {
        ChannelEntry* entry = Channels.Find(channel);
        if (!entry) return;
        Command stop;
        stop.Kind = CommandKind::Stop;
        stop.Index = channel.Index;
        stop.Generation = channel.Generation;
        Retired.push_back({std::move(entry->Source), Send(stop)});
        ForgetChannel(channel);
    }

    // A channel that ended leaves the tables: its place is freed and its stream no longer names it.
    void ForgetChannel(Channel channel) {
        ChannelEntry* entry = Channels.Find(channel);
        if (!entry) return;
        if (StreamEntry* stream = Streams.Find(entry->Owner); stream && stream->Playing == channel) {
            stream->Playing = {};
        }
        Channels.Remove(channel);
    }

    // Takes the mixer's reports: channels that reached their end leave the tables, and sources
    // the mixer can no longer read are let go of.
    void Collect() {
        if (!Mix) return;
        Mix->TakeEnded([this](uint32_t index, uint32_t generation) { ForgetChannel(Channel{index, generation}); });
        uint64_t applied = Mix->AppliedSequence();
        bool dropped = false;
        while (!Retired.empty() && Retired.front().Sequence <= applied) {
            Retired.pop_front();
            dropped = true;
        }
        if (dropped) ForgetUnusedSources();
    }

    // Sources that only the shared-source index still names are gone.
    void ForgetUnusedSources() {
        std::erase_if(SharedSources, [](const auto& entry) { return entry.second.expired(); });
    }

    // Runs `action` on the channel's entry under the lock, or answers why it cannot.
    template <typename Action>
    EngineResult WithChannel(Channel channel, Action action) {
        std::lock_guard lock(Mutex);
        if (State != State::Running) return EngineResult::NotInitialized;
        Collect();
        ChannelEntry* entry = Channels.Find(channel);
        if (!entry) return EngineResult::InvalidHandle;
        return action(*entry);
    }

    // As WithChannel, and the changed parameters go to the mixer.
    template <typename Change>
    EngineResult ChangeChannel(Channel channel, Change change) {
        return WithChannel(channel, [&](ChannelEntry& entry) {
            EngineResult result = change(entry);
            if (result == EngineResult::Ok) SendParams(channel, entry);
            return result;
        });
    }

    // --- Mixing side (under MixMutex) ---

    // Takes the inbox (Device output), waiting for its lock or only trying it, and applies it.
    void TakeCommands(bool wait) {
        if (!Inbox) return;
        uint64_t last = Inbox->Take(wait, [this](const Command& command) { Mix->Carry(command); });
        if (last != 0) Mix->ReportApplied(last);
    }

    // The device's thread: mixes the period it asks for.
    void Pull(float* out, int frames) {
        std::unique_lock mixing(MixMutex, std::try_to_lock);
        if (!mixing) {
            std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
            return;
        }
        TakeCommands(false);
        Mix->Render(out, static_cast<size_t>(frames));
        LastPull.store(Settings.Clock(), std::memory_order_relaxed);
    }

    // Mixes `frames` frames that nobody hears (the Null output, or a device that stopped).
    void Discard(uint64_t frames) {
        std::lock_guard mixing(MixMutex);
        TakeCommands(true);
        Scratch.resize(2 * ScratchFrames);
        while (frames > 0) {
            size_t now = static_cast<size_t>(std::min<uint64_t>(frames, ScratchFrames));
            Mix->Render(Scratch.data(), now);
            frames -= now;
        }
    }

    // Mixes, unheard, the frames due by `now` on a count that began at `since`, of which `done`
    // were mixed already; when more than `most` are due, the rest of the missed time is let go.
    // Counting from `since` carries over the part of a frame that each call leaves.
    void MixDue(uint64_t since, uint64_t now, uint64_t& done, uint64_t most) {
        uint64_t due = FramesIn(now > since ? now - since : 0, Settings.SampleRate);
        if (due > done + most) done = due - most;
        Discard(due > done ? due - done : 0);
        done = std::max(done, due);
    }

    // The Null output mixes the time on the clock since Init, at most a second of it per update.
    void UpdateNull() { MixDue(ClockStart, Settings.Clock(), FramesDone, static_cast<uint64_t>(Settings.SampleRate)); }

    // Stands in for a device that has pulled nothing for a while, since its last period or, before
    // its first, since its start (a suspended output may never pull), so sounds still end and
    // retired sources are let go: mixes the frames of the silence not mixed yet, at most
    // StandInFrames per update, and lets the rest go.
    void UpdateStoppedDevice() {
        uint64_t now = Settings.Clock();
        uint64_t pulled = LastPull.load(std::memory_order_relaxed);
        if (now < pulled + StoppedAfterNanos) return;
        if (pulled != SilenceStart) {
            SilenceStart = pulled;
            SilenceMixed = 0;
        }
        MixDue(SilenceStart, now, SilenceMixed, StandInFrames);
    }

    // Opens the device; without one the output becomes Null. The stopped-device figures follow
    // the period the device asks for.
    void OpenDevice() {
        Device = Settings.OpenDevice(Settings.SampleRate, Settings.DeviceBufferFrames,
                                     [this](float* out, int frames) { Pull(out, frames); });
        if (!Device) {
            Output = OutputKind::Null;
            return;
        }
        auto period = static_cast<uint64_t>(std::max(Device->BufferFrames(), 1));
        auto rate = static_cast<uint64_t>(Settings.SampleRate);
        StoppedAfterNanos = std::max(MinDeviceSilenceNanos, StoppedPeriods * period * NanosPerSecond / rate);
        StandInFrames = std::max<uint64_t>(1, std::min(StandInPeriods * period, rate / StandInPerSecond));
    }

    mutable std::mutex Mutex;
    SystemSettings Settings;
    State State = State::Created;
    OutputKind Output;
    SlotPool<StreamEntry, StreamTag> Streams;
    SlotPool<ChannelEntry, ChannelTag> Channels;
    SlotPool<GroupEntry, ChannelGroupTag> Groups;
    ChannelGroup Master;
    // Sources that keep all their frames, shared by every stream over the same bytes.
    std::unordered_map<const void*, std::weak_ptr<PcmSource>> SharedSources;
    std::deque<RetiredSource> Retired;
    uint64_t LastSequence = 0;
    uint64_t ClockStart = 0;
    uint64_t FramesDone = 0;
    uint64_t SilenceStart = 0;  // the device's silence that the stand-in counts frames from
    uint64_t SilenceMixed = 0;  // frames of it mixed or let go
    uint64_t StoppedAfterNanos = MinDeviceSilenceNanos;
    uint64_t StandInFrames = 0;

    std::unique_ptr<CommandInbox> Inbox;

    std::mutex MixMutex;
    std::unique_ptr<Mixer> Mix;
    std::vector<float> Scratch;
    std::atomic<uint64_t> LastPull{0};  // the clock at the device's last period, or at its start

    std::unique_ptr<DecodeThread> Decoder;
    std::unique_ptr<platform::AudioDevice> Device;
};

// [SECTION] Life and outputs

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
    bool device = impl_->Output == OutputKind::Device;
    impl_->Mix = std::make_unique<Mixer>(static_cast<uint32_t>(impl_->Settings.MaxChannels), MaxChannelGroups,
                                         impl_->Master.Index, device);
    if (device) {
        impl_->Inbox = std::make_unique<CommandInbox>(static_cast<uint32_t>(impl_->Settings.MaxChannels),
                                                      MaxChannelGroups);
        impl_->Decoder = std::make_unique<DecodeThread>();
    }
    impl_->ClockStart = impl_->Settings.Clock();
    impl_->LastPull.store(impl_->ClockStart, std::memory_order_relaxed);
    impl_->State = Impl::State::Running;
    if (device) impl_->Device->Start();
    return EngineResult::Ok;
}

EngineResult System::Update() {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (impl_->Output == OutputKind::Device) impl_->UpdateStoppedDevice();
    if (impl_->Output == OutputKind::Null) impl_->UpdateNull();
    impl_->Collect();
    return EngineResult::Ok;
}

EngineResult System::Release() {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State == Impl::State::Released) return EngineResult::NotInitialized;
    // Closing the device waits for a pull in progress; the mixer and the sources go after it.
    impl_->Device.reset();
    impl_->Decoder.reset();
    impl_->Mix.reset();
    impl_->Inbox.reset();
    impl_->Retired.clear();
    impl_->Channels.Clear();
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
    {
        std::lock_guard mixing(impl_->MixMutex);
        impl_->Mix->Render(out.data(), frames);
    }
    impl_->Collect();
    return EngineResult::Ok;
}

int System::GetChannelsPlaying() const {
    std::lock_guard lock(impl_->Mutex);
    impl_->Collect();
    return static_cast<int>(impl_->Channels.Count());
}

// [SECTION] Streams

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
        if (impl_->Decoder) {
            source->PrepareAhead();
            if (!source->Finished()) impl_->Decoder->Add(source);
        }
        if (source->KeepsAll()) impl_->SharedSources[key] = source;
    }
    out = impl_->Streams.Add(StreamEntry{std::move(source), {}});
    return EngineResult::Ok;
}

EngineResult System::ReleaseStream(Stream stream) {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    impl_->Collect();
    StreamEntry* entry = impl_->Streams.Find(stream);
    if (!entry) return EngineResult::InvalidHandle;
    impl_->EndChannel(entry->Playing);
    impl_->Streams.Remove(stream);
    impl_->ForgetUnusedSources();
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

// [SECTION] Channels

EngineResult System::PlaySound(Stream stream, ChannelGroup group, bool paused, Channel& out) {
    std::lock_guard lock(impl_->Mutex);
    out = {};
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    impl_->Collect();
    StreamEntry* entry = impl_->Streams.Find(stream);
    if (!entry) return EngineResult::InvalidHandle;
    if (group.IsNull()) group = impl_->Master;
    if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
    impl_->EndChannel(entry->Playing);
    if (impl_->Channels.Count() >= static_cast<size_t>(impl_->Settings.MaxChannels)) {
        return EngineResult::NoFreeChannels;
    }
    ChannelEntry channel;
    channel.Owner = stream;
    channel.Source = entry->Source;
    channel.Params.Group = group.Index;
    channel.Params.Paused = paused;
    channel.Params.Step = StepFor(*channel.Source, 1.0f, impl_->Settings.SampleRate);
    PanLevels(channel.Source->Channels(), 0.0f, channel.Params.LevelLeft, channel.Params.LevelRight);
    out = impl_->Channels.Add(std::move(channel));
    ChannelEntry& added = *impl_->Channels.Find(out);
    Command start;
    start.Kind = CommandKind::Start;
    start.Index = out.Index;
    start.Generation = out.Generation;
    start.Params = added.Params;
    start.Source = added.Source.get();
    added.PositionSequence = impl_->Send(start);
    entry->Playing = out;
    return EngineResult::Ok;
}

EngineResult System::SetVolume(Channel channel, float gain) {
    if (!IsGain(gain)) return EngineResult::InvalidParam;
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        entry.Params.Volume = gain;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPan(Channel channel, float pan) {
    if (!std::isfinite(pan)) return EngineResult::InvalidParam;
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        PanLevels(entry.Source->Channels(), std::clamp(pan, -1.0f, 1.0f), entry.Params.LevelLeft,
                  entry.Params.LevelRight);
        return EngineResult::Ok;
    });
}

EngineResult System::SetMixLevelsOutput(Channel channel, float frontLeft, float frontRight) {
    if (!IsGain(frontLeft) || !IsGain(frontRight)) return EngineResult::InvalidParam;
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        entry.Params.LevelLeft = frontLeft;
        entry.Params.LevelRight = frontRight;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPitch(Channel channel, float pitch) {
    if (!std::isfinite(pitch) || pitch <= 0.0f) return EngineResult::InvalidParam;
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        entry.Params.Step = StepFor(*entry.Source, std::min(pitch, MaxPitch), impl_->Settings.SampleRate);
        return EngineResult::Ok;
    });
}

EngineResult System::SetPaused(Channel channel, bool paused) {
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        entry.Params.Paused = paused;
        return EngineResult::Ok;
    });
}

EngineResult System::GetPaused(Channel channel, bool& paused) const {
    paused = false;
    return impl_->WithChannel(channel, [&](ChannelEntry& entry) {
        paused = entry.Params.Paused;
        return EngineResult::Ok;
    });
}

EngineResult System::Stop(Channel channel) {
    return impl_->WithChannel(channel, [&](ChannelEntry&) {
        impl_->EndChannel(channel);
        return EngineResult::Ok;
    });
}

EngineResult System::SetMode(Channel channel, LoopMode mode) {
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        entry.Params.Mode = mode;
        return EngineResult::Ok;
    });
}

EngineResult System::GetMode(Channel channel, LoopMode& mode) const {
    mode = LoopMode::Off;
    return impl_->WithChannel(channel, [&](ChannelEntry& entry) {
        mode = entry.Params.Mode;
        return EngineResult::Ok;
    });
}

EngineResult System::SetPosition(Channel channel, uint32_t milliseconds) {
    return impl_->WithChannel(channel, [&](ChannelEntry& entry) {
        PcmSource& source = *entry.Source;
        int64_t frame = static_cast<int64_t>(milliseconds) * source.Rate() / 1000;
        if (frame >= source.Length()) return EngineResult::InvalidPosition;
        // Read ahead, the voice waits at the new position until the decoder thread has decoded it.
        Command seek;
        seek.Kind = CommandKind::Seek;
        seek.Index = channel.Index;
        seek.Generation = channel.Generation;
        seek.Position = frame;
        entry.Position = frame;
        entry.PositionSequence = impl_->Send(seek);
        return EngineResult::Ok;
    });
}

EngineResult System::GetPosition(Channel channel, uint32_t& milliseconds) const {
    milliseconds = 0;
    return impl_->WithChannel(channel, [&](ChannelEntry& entry) {
        // Until the mixer has applied the last start or seek, the frame it set is the position.
        bool applied = impl_->Mix->AppliedSequence() >= entry.PositionSequence;
        int64_t frame = applied ? impl_->Mix->Position(channel.Index) : entry.Position;
        milliseconds = static_cast<uint32_t>(frame * 1000 / entry.Source->Rate());
        return EngineResult::Ok;
    });
}

EngineResult System::IsPlaying(Channel channel, bool& playing) const {
    playing = false;
    return impl_->WithChannel(channel, [&](ChannelEntry&) {
        playing = true;
        return EngineResult::Ok;
    });
}

EngineResult System::SetChannelGroup(Channel channel, ChannelGroup group) {
    return impl_->ChangeChannel(channel, [&](ChannelEntry& entry) {
        if (group.IsNull()) group = impl_->Master;
        if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
        entry.Params.Group = group.Index;
        return EngineResult::Ok;
    });
}

// [SECTION] Channel groups

namespace {

Command GroupVolume(ChannelGroup group, float gain) {
    Command command;
    command.Kind = CommandKind::GroupVolume;
    command.Index = group.Index;
    command.Gain = gain;
    return command;
}

}  // namespace

EngineResult System::CreateChannelGroup(const std::string& name, ChannelGroup& out) {
    std::lock_guard lock(impl_->Mutex);
    out = {};
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (impl_->Groups.Count() >= static_cast<size_t>(MaxChannelGroups)) return EngineResult::NoFreeGroups;
    out = impl_->Groups.Add(GroupEntry{name});
    // The place may have served a released group: the mixer learns its gain in order.
    impl_->Send(GroupVolume(out, 1.0f));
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
    impl_->Send(GroupVolume(group, gain));
    return EngineResult::Ok;
}

EngineResult System::ReleaseChannelGroup(ChannelGroup group) {
    std::lock_guard lock(impl_->Mutex);
    if (impl_->State != Impl::State::Running) return EngineResult::NotInitialized;
    if (group == impl_->Master) return EngineResult::InvalidParam;
    if (!impl_->Groups.Find(group)) return EngineResult::InvalidHandle;
    impl_->Collect();
    for (uint32_t index = 0; index < impl_->Channels.Places(); ++index) {
        ChannelEntry* entry = impl_->Channels.At(index);
        if (!entry || entry->Params.Group != group.Index) continue;
        entry->Params.Group = impl_->Master.Index;
        impl_->SendParams(impl_->Channels.HandleAt(index), *entry);
    }
    impl_->Groups.Remove(group);
    return EngineResult::Ok;
}

}  // namespace wembric::engine
