// GameMode: the kind of the running session. Every rule that differs between a normal and a
// practice session asks one of these flags instead of testing which mode runs. The practice mode
// is recognised by identity (Current == &Practice), which is what switches its extra keys on.
#pragma once

namespace vantorel {

class GameMode {
public:
    // A session may be recorded (when the options ask for it).
    bool Recordable;
    // Points change and can be asked for.
    bool ScoresPoints;
    // The session time does not run.
    bool Untimed;
    // A cue plays while a bounced ball is within reach.
    bool PracticeHitCue;
    // The statistics are counted.
    bool CountsStatistics;
    // The holding, standing and swinging fines apply.
    bool AppliesFines;

    static const GameMode Normal;
    static const GameMode Practice;
    // The mode of the running session; null outside a session. Main thread only.
    static inline const GameMode* Current = nullptr;

    // Whether the running session is a practice session.
    static bool IsPracticeRunning() { return Current == &Practice; }
};

inline constexpr GameMode GameMode::Normal{true, true, false, false, true, true};
inline constexpr GameMode GameMode::Practice{false, false, true, true, false, false};

}  // namespace vantorel
