// The run loop's link to the audio engine. The sound layer registers its system object here when
// it creates it, so the loop can update it once a frame and the failure handler can release it,
// without the core knowing the engine.
#pragma once

#include <functional>

namespace wembric {

class AudioEngineLink {
public:
    static void Set(std::function<void()> update, std::function<void()> release);
    static void Clear();
    static bool Exists();
    // The engine's per-frame update: it takes what the mixer reports back (ended sounds, positions)
    // and, with no sound device pulling, moves the engine's time on.
    static void Update();
    // Releases the engine's system object; the link is cleared first, so it runs once.
    static void Release();
};

}  // namespace wembric
