// Sound: the framework's one playable sound. An engine stream over the bytes of one sound file held
// in memory, with its own pan, volume and pitch (percentages: volume 100 unchanged, above 100
// amplifies; pan -100 left .. 100 right; pitch 100 normal speed).
//
// The class also owns the audio engine of the whole program: the first use of Sound creates the
// engine system (sound device output) and registers its update and release with AudioEngineLink,
// so the run loop updates it once a frame (the engine mixes on the sound device's own thread). Sound files are read from LoadOptions.BasePath, decrypted
// when LoadOptions.Encrypted is set, and shared through a 128-entry least-recently-used cache.
//
// A Sound keeps the engine system it was made with; engine calls on ended channels or released
// streams fail harmlessly, and their results are ignored: an engine failure shows only as a null
// Stream after Load, or as silence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/sound/SoundCache.h"
#include "framework/sound/engine/AudioEngine.h"

namespace wembric {

struct SoundLoadOptions {
    // Folder joined in front of every sound name; empty means the name is the path.
    std::string BasePath;
    // When set, file bytes are decrypted under the password their name derives.
    bool Encrypted = false;
};

class Sound {
public:
    enum class PanMode : int32_t {
        Normal = 0,         // pan sent to the engine unchanged
        CustomFormula = 1,  // pan bent by CustomPanFormula
    };

    // A sound file that does not exist, or a name that would leave the sounds folder.
    WEMBRIC_EXCEPTION(FileNotFoundException, Exception);

    static constexpr std::size_t CacheCapacity = 128;
    static constexpr int SampleRate = 48000;

    // The one set of load options; the game sets them once at start-up.
    inline static SoundLoadOptions LoadOptions;

    Sound();
    // Frees the stream and its channel.
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Replaces any loaded stream with one over the cached bytes of the named file. Failures of the
    // loader (FileNotFoundException, EncryptionProvider::DecryptionFailedException) propagate.
    void Load(const std::string& name);
    // Starts the loaded stream on a new channel with this sound's pan, volume and pitch.
    void Play(bool looping, bool startPaused);
    // Stops the channel, releases the stream and lets go of the bytes; the Sound can load again.
    void Free();
    // True while the current channel exists and loops.
    bool IsLooping() const;
    // Clamps the pan to -100..100, stores it and sends it to the channel.
    void SetPan(float pan);
    // Clamps the volume to 0 or more, stores it and sends its gain to the channel.
    void SetVolume(float volume);
    // Stores the pitch and sends pitch / 100 to the channel; no limit.
    void SetPitch(float pitch);
    // The loaded stream's length in milliseconds; 0 when nothing is loaded.
    uint32_t GetLength() const;
    // The engine system this sound plays on, for channel calls the class does not wrap.
    engine::System& System() const { return *system_; }

    // Engine gain for a volume fraction (volume / 100): (e^x - 1) / (e - 1).
    static float VolumeToGain(float x);
    // The bent pan curve: sqrt(|x|) * 1.2, at most 1, negative when `negative`.
    static float CustomPanFormula(float x, bool negative);

    // The engine system of the program, created (sound device output) on first use.
    static std::shared_ptr<engine::System> FmodSystem();
    // Creates the engine system on the given output. Tests call it, before any other use of the
    // class, to choose the Offline output; it fails when a system exists already.
    static void InitializeSystem(engine::OutputKind output);
    // The shared cache of sound-file bytes.
    static SoundCache& Cache();
    // The cache's loader: reads (and, when set, decrypts) the named file below LoadOptions.BasePath.
    static SoundCache::Bytes CacheLoader(const std::string& name);
    // The password the named sound file is encrypted under.
    static std::vector<uint8_t> SoundFilePassword(const std::string& name);
    // Tests: releases the engine system, unregisters it, empties the cache and resets LoadOptions.
    static void ResetForTests();

    float Pitch = 100;
    float Pan = 0;
    float Volume = 100;
    PanMode UseCustomPan = PanMode::Normal;
    // The pause state as last set by a paused Play or by a sound manager.
    bool Paused = false;
    // Holds the bytes of the current stream; empty when nothing is loaded.
    SoundCache::SharedBytes BufferHandle;
    // The channel of the last Play; null before it.
    engine::Channel Channel;
    // The stream made by Load; null when nothing is loaded or the engine refused the bytes.
    engine::Stream Stream;

private:
    std::shared_ptr<engine::System> system_;
};

}  // namespace wembric
