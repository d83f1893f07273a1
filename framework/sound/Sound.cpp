/*
 * Implements Sound over one shared engine system, created on first use under a mutex and
 * registered with AudioEngineLink. File bytes come through a static cache. The cache's loader
 * joins the base path, rejects names that leave the sounds folder, reads the whole file and
 * decrypts it when asked. Each Sound keeps the system it was made with and loads a stream over the
 * cached bytes. It then replays its stored pan, volume and pitch onto every new channel it plays.
 */
#include "framework/sound/Sound.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "framework/core/AudioEngineLink.h"
#include "framework/sound/SoundFileCipher.h"

namespace wembric {

namespace {

namespace fs = std::filesystem;

// e - 1 in single precision.
constexpr float EMinusOne = 1.7182817f;
constexpr int EngineChannels = 4095;

std::mutex systemLock;
std::shared_ptr<engine::System> currentSystem;

// Creates and starts the engine, and hands its update and release to the run loop.
std::shared_ptr<engine::System> CreateSystem(engine::OutputKind output) {
    engine::SystemSettings settings;
    settings.Output = output;
    settings.SampleRate = Sound::SampleRate;
    settings.MaxChannels = EngineChannels;
    std::shared_ptr<engine::System> system = engine::System::Create(std::move(settings));
    system->Init();
    // Each lambda holds its own copy of the shared pointer, so the registered callbacks keep the
    // system alive as long as they are kept.
    AudioEngineLink::Set([system] { system->Update(); }, [system] { system->Release(); });
    return system;
}

// Names also come from recordings made elsewhere: none may reach outside the sounds folder.
bool LeavesSoundsFolder(const std::string& name) {
    // Rejects rooted names and any name containing "..", even inside a file name such as
    // "a..b.wav".
    return fs::path(name).has_root_path() || name.find("..") != std::string::npos;
}

[[noreturn]] void FailNotFound(const std::string& path) {
    throw Sound::FileNotFoundException("Could not load " + path + ". File does not exist.");
}

SoundCache::Bytes ReadWholeFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    // A file that exists but cannot be opened is reported the same way as a missing one.
    if (!stream) FailNotFound(path);
    SoundCache::Bytes bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets only eof and fail; bad() catches a read error after the
    // open.
    if (stream.bad()) throw Exception("Could not read " + path + ".");
    return bytes;
}

}  // namespace

Sound::Sound() : system_(FmodSystem()) {}

Sound::~Sound() { Free(); }

std::shared_ptr<engine::System> Sound::FmodSystem() {
    std::lock_guard guard(systemLock);
    // Without an earlier InitializeSystem call, the output is the sound device.
    if (!currentSystem) currentSystem = CreateSystem(engine::OutputKind::Device);
    return currentSystem;
}

void Sound::InitializeSystem(engine::OutputKind output) {
    std::lock_guard guard(systemLock);
    if (currentSystem) throw std::logic_error("The audio engine has been created already.");
    currentSystem = CreateSystem(output);
}

SoundCache& Sound::Cache() {
    // A function-local static, built on its first use with the 128-entry capacity and this class's
    // loader.
    static SoundCache cache(CacheCapacity, &Sound::CacheLoader);
    return cache;
}

SoundCache::Bytes Sound::CacheLoader(const std::string& name) {
    std::string path = name;
    if (!LoadOptions.BasePath.empty()) path = (fs::path(LoadOptions.BasePath) / name).string();
    std::error_code error;
    // The escape check looks at the bare name and the file check at the joined path. A directory
    // or a missing path both fail as not found, and the error_code keeps is_regular_file from
    // throwing.
    if (LeavesSoundsFolder(name) || !fs::is_regular_file(path, error)) FailNotFound(path);
    SoundCache::Bytes bytes = ReadWholeFile(path);
    if (!LoadOptions.Encrypted) return bytes;
    // The password derives from the bare name, not the joined path, so BasePath does not change
    // decryption.
    return SoundFileCipher::Decrypt(bytes, name);
}

std::vector<uint8_t> Sound::SoundFilePassword(const std::string& name) { return SoundFileCipher::Password(name); }

void Sound::ResetForTests() {
    std::shared_ptr<engine::System> old;
    {
        std::lock_guard guard(systemLock);
        // The system is taken out under the lock but released after it. The link is cleared first,
        // so the run loop stops calling the system before Release.
        old = std::exchange(currentSystem, nullptr);
    }
    AudioEngineLink::Clear();
    if (old) old->Release();
    Cache().Clear();
    LoadOptions = {};
}

void Sound::Load(const std::string& name) {
    if (!Stream.IsNull()) {
        system_->ReleaseStream(Stream);
        // The old stream is released before its bytes, so the bytes outlive the stream that reads
        // them.
        BufferHandle.reset();
        Stream = {};
    }
    Channel = {};
    // Cache().Get may throw; by then the old stream is released and Channel is cleared.
    SoundCache::SharedBytes bytes = Cache().Get(name);
    BufferHandle = bytes;
    engine::Stream stream;
    // On an engine failure Stream stays null while BufferHandle still holds the bytes.
    if (system_->CreateStream(std::move(bytes), stream) == engine::EngineResult::Ok) Stream = stream;
}

void Sound::Play(bool looping, bool startPaused) {
    Channel = {};
    // The channel is created paused, so pan, volume, pitch and looping are set before anything is
    // heard; the SetPaused call at the end starts it unless startPaused.
    system_->PlaySound(Stream, engine::ChannelGroup{}, true, Channel);
    system_->SetMixLevelsOutput(Channel, 1.0f, 1.0f);
    // Values set while no channel existed reach the new channel here.
    if (Pan != 0) SetPan(Pan);
    if (Volume != 100) SetVolume(Volume);
    if (Pitch != 100) system_->SetPitch(Channel, Pitch / 100.0f);
    if (looping) {
        engine::LoopMode mode = engine::LoopMode::Off;
        system_->GetMode(Channel, mode);
        if (mode != engine::LoopMode::Normal) system_->SetMode(Channel, engine::LoopMode::Normal);
    }
    // Paused is only ever set here, never cleared, so an unpaused Play leaves an earlier true in
    // place.
    if (startPaused) Paused = true;
    system_->SetPaused(Channel, startPaused);
}

void Sound::Free() {
    system_->Stop(Channel);
    system_->ReleaseStream(Stream);
    BufferHandle.reset();
    Channel = {};
    Stream = {};
}

bool Sound::IsLooping() const {
    engine::LoopMode mode = engine::LoopMode::Off;
    system_->GetMode(Channel, mode);
    return mode == engine::LoopMode::Normal;
}

void Sound::SetPan(float pan) {
    // For example, 150 becomes 100 and is sent as 1.0.
    if (pan > 100) pan = 100;
    if (pan < -100) pan = -100;
    Pan = pan;
    float value = pan / 100.0f;
    // With the custom formula, -25 gives -0.25, then -(sqrt(0.25) * 1.2) = -0.6.
    if (UseCustomPan != PanMode::Normal) value = CustomPanFormula(value, pan < 0);
    system_->SetPan(Channel, value);
}

void Sound::SetVolume(float volume) {
    if (volume < 0) volume = 0;
    Volume = volume;
    // Volume 100 gives gain 1, 50 gives about 0.38, 0 gives 0 and 200 gives about 3.72.
    system_->SetVolume(Channel, VolumeToGain(volume / 100.0f));
}

void Sound::SetPitch(float pitch) {
    // The pitch goes to the channel before it is stored, so a later Play repeats it.
    system_->SetPitch(Channel, pitch / 100.0f);
    Pitch = pitch;
}

uint32_t Sound::GetLength() const {
    uint32_t milliseconds = 0;
    system_->GetLength(Stream, milliseconds);
    return milliseconds;
}

float Sound::VolumeToGain(float x) { return (std::exp(x) - 1.0f) / EMinusOne; }

float Sound::CustomPanFormula(float x, bool negative) {
    // For example, x = 0.5 gives about 0.85; y reaches the cap of 1 once |x| is about 0.69 or
    // more.
    float y = std::sqrt(std::fabs(x)) * 1.2f;
    if (y > 1) y = 1;
    return negative ? -y : y;
}

}  // namespace wembric
