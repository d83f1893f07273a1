/*
 * Puts the recorder registry's static calls behind session-level names. StartIfWanted checks the
 * options and the mode before it starts a recording. Pause, Resume and Cancel act only when the
 * registry has a current recorder, and Cancel only while that recorder is still recording. Stop
 * passes its offset to the registry in every case.
 */
#include "game/session/SessionRecording.h"

#include "entities/recording/SoundManagerRecorderRegistry.h"
#include "game/common/Globals.h"
#include "game/session/SessionSupport.h"
#include "game/storage/DataStorage.h"

namespace vantorel {

using wembric::SoundManagerRecorderRegistry;
using wembric::SoundManagerRecorderState;

void SessionRecording::StartIfWanted() {
    const OptionsStorage& options = SessionSupport::Options();
    if (!options.RecordGame || !SessionSupport::Recordable()) return;
    // Only these three managers are recorded; the menu sounds and the music are not.
    SoundManagerRecorderRegistry::StartRecording(DataStorage::GetNewRecordingPath(), false, options.AutosaveRecording,
                                                 {Globals::InterfaceSounds(), Globals::WorldSounds(), Globals::ObjectSounds()});
}

void SessionRecording::Pause() {
    if (const auto& recorder = SoundManagerRecorderRegistry::CurrentRecorder()) recorder->Pause();
}

void SessionRecording::Resume() {
    if (const auto& recorder = SoundManagerRecorderRegistry::CurrentRecorder()) recorder->Resume();
}

void SessionRecording::Stop(int64_t offsetMilliseconds) { SoundManagerRecorderRegistry::StopRecording(offsetMilliseconds); }

void SessionRecording::Cancel() {
    const auto& recorder = SoundManagerRecorderRegistry::CurrentRecorder();
    if (recorder && recorder->State() == SoundManagerRecorderState::Recording) recorder->Cancel();
}

}  // namespace vantorel
