// RecordingPlayer: replays a recording file on sound managers of its own.
//
// Load reads and checks the whole file. Start rebuilds the managers from the first mark on the
// calling thread, then a playback thread of its own performs the recorded events at their times.
// The main thread never waits for that thread: Stop, Pause, Resume, the seeks and the volume only
// place request values that the playback thread serves once a cycle, and the state the screen reads
// (playing, paused, position, volume) is written by the playback thread; all of these are atomic.
// After the end line every manager fades out, one after another, and the player returns to its
// initial position.
//
// The player and its playback thread share the playback's state, so a player dropped while playing
// only asks its thread to stop; the thread finishes on its own and lets go of the managers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entities/recording/RecordingMark.h"
#include "framework/sound/SoundManager.h"

namespace wembric {

class RecordingPlayer {
public:
    // How playback reads time and waits. Tests give their own; empty members take the defaults.
    struct Timing {
        // Monotonic nanoseconds; the window layer's clock (SDL_GetTicksNS) by default.
        std::function<uint64_t()> Now;
        // Sleeps this many milliseconds; the calling thread sleeps by default.
        std::function<void(int32_t)> Sleep;
    };

    static constexpr int32_t PlayingCycleMilliseconds = 3;
    static constexpr int32_t PausedCycleMilliseconds = 20;
    // Manager volume taken off per cycle while the recording fades out.
    static constexpr float FadeOutStep = 1.5f;
    // Recorded volumes (of managers and slots) and pitches are replayed within what the engine
    // plays. A volume v becomes the gain (e^(v/100) - 1) / (e - 1), which is no finite number above
    // about 8872 (such a manager would also never fade out). Pitches run from 0.01, the least the
    // game plays (it rounds pitches to hundredths: the force loop starts near 0.39), so a recorded
    // pitch of 0 or less, which would hold its channel forever, never reaches the engine; up to
    // 6400, the engine's fastest (64 times).
    static constexpr float MaxVolume = 8800.0f;
    static constexpr float MinPitch = 0.01f;
    static constexpr float MaxPitch = 6400.0f;

    RecordingPlayer();
    explicit RecordingPlayer(Timing timing);
    // Asks a running playback to stop; never waits for it.
    ~RecordingPlayer();
    RecordingPlayer(const RecordingPlayer&) = delete;
    RecordingPlayer& operator=(const RecordingPlayer&) = delete;

    // Reads and checks a recording; false when it is rejected (no end line or end time 0, no
    // dictionary, no mark, a sound file that does not exist). RecordingFormatException when it
    // cannot be read or is damaged. Either way the player keeps nothing of an earlier recording.
    bool Load(const std::string& path);
    // When loaded and not playing: applies the first mark and starts the playback thread.
    void Start();
    // When playing: asks the playback to finish.
    void Stop();
    // When playing and not paused: asks the playback to pause at the end of its cycle.
    void Pause();
    // When playing and paused: asks the playback to go on.
    void Resume();
    // When playing, not paused and not ended: asks for a jump by this many marks (counts of 0 or
    // less are never served; a later call before the jump replaces the count).
    void SeekBackward(int32_t marks);
    void SeekForward(int32_t marks);

    // The player volume, a factor from 0 to 2 applied over each manager's recorded volume.
    float Volume() const;
    // Ignored when not loaded or outside 0..2; while playing, a request; otherwise at once, for
    // the managers at the next start.
    void SetVolume(float volume);

    bool IsLoaded() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    // The end line has been performed: the fade-out runs.
    bool IsEnded() const;
    // The playback position in 100-ns ticks (ms * 10000).
    int64_t Position() const;
    // The time of the end line, in ms.
    int64_t EndTime() const;
    // The current mark: the last one passed.
    int32_t MarkIndex() const;

    // The loaded recording's marks and sound files; empty when nothing is loaded.
    const std::vector<RecordingMark>& Marks() const;
    const std::map<int32_t, std::string>& SoundFiles() const;
    // The player's own managers and their recorded volumes. Read them only while no playback
    // runs or while it is paused.
    const std::vector<std::shared_ptr<SoundManager>>& Managers() const;
    const std::vector<float>& BaseVolumes() const;

private:
    class Playback;

    Timing timing_;
    std::shared_ptr<Playback> playback_;
};

}  // namespace wembric
