// The recording player screen: loads one recording into a RecordingPlayer when it is first pushed,
// then serves the player's keys and speaks its state. Space starts, pauses and resumes; Left and
// Right jump one mark (5 seconds), with Ctrl six marks (30 seconds); Up and Down change the volume
// by 5%; T tells the position and the length; Escape closes the screen.
//
// A recording that does not load is told by a popup dialog that closes this screen with it. When
// reading it raised an error, the error first goes to ErrorCallback (the game writes its error log),
// unless the file has gone meanwhile: a recording deleted after the menu listed it is no damage.
//
// The screen only places requests with the player and reads its state once a frame; it never waits
// for the playback thread. Closing asks the player to stop and leaves.
//
// Presses are not taken by clearing the key state: nothing else reads these keys while the screen
// is on top, and a held arrow whose state was cleared would show as pressed again after its next
// repeat, asking for a second jump.
//
// The creator sets the fields and pushes the screen; it must be held by a std::shared_ptr.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "entities/recording/RecordingPlayer.h"
#include "framework/screens/Screen.h"

namespace wembric {

class RecordingPlayerScreen : public Screen, public std::enable_shared_from_this<RecordingPlayerScreen> {
public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    // Marks jumped by an arrow alone and with Ctrl.
    static constexpr int32_t ShortSeekMarks = 1;
    static constexpr int32_t LongSeekMarks = 6;
    // Volume change of one Up or Down.
    static constexpr float VolumeStep = 0.05f;

    // The player it controls, a new one per screen.
    std::shared_ptr<RecordingPlayer> Player = std::make_shared<RecordingPlayer>();
    // The recording file to load.
    std::string RecordingPath;
    // Speak the long ready text with the keys.
    bool ShowHints = false;
    // Receives the error a load raised.
    ErrorHandler ErrorCallback;
    // Runs after the screen closed.
    std::function<void()> ClosedCallback;
    // The player volume last announced.
    float LastSpokenVolume = 1.0f;
    // The recording's length as FormatTime text, set after loading.
    std::string TotalTimeText;

    // At the first push only: loads the recording and says it is ready, or shows the error dialog.
    void OnActivated(bool pushed) override;
    // Announces a volume change, then serves Escape, T, the seeks, the volume keys and Space.
    void Update(float ms) override;

    // Milliseconds as "hh:mm:ss.fff", with "d:" in front from one whole day on; the same in every
    // culture. Times before 0 are told as 00:00:00.000.
    static std::string FormatTime(int64_t milliseconds);

private:
    void Close();
    void ShowLoadingErrorDialog();
    void SpeakChangedVolume();
    void ServeSeeks();
    void ServeVolumeKeys();
    void ServeSpace();
};

}  // namespace wembric
