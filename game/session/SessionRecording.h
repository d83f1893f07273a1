// SessionRecording: the one place where a session meets the sound-manager recorder. A session of a
// recordable mode is recorded when the options ask: the interface, world and object sounds (manager
// numbers 0, 1 and 2 in the file) into a new file under "userData/recordings". The recording pauses
// and resumes with the session and ends with it: where the ending sound ends, or dropped for a
// lost session when the options ask. Main thread only.
#pragma once

#include <cstdint>

namespace vantorel {

class SessionRecording {
public:
    // Starts a recording when OptionsStorage::RecordGame is set and the running mode is recordable.
    static void StartIfWanted();
    // Pauses the current recording, if any.
    static void Pause();
    // Resumes the current recording, if any.
    static void Resume();
    // Ends the current recording `offsetMilliseconds` after now; it is then saved.
    static void Stop(int64_t offsetMilliseconds);
    // Drops the current recording and its file, when it is still recording.
    static void Cancel();
};

}  // namespace vantorel
