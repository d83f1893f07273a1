#include "entities/recording/RecordingPlayerScreen.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "entities/dialogs/PopupDialog.h"
#include "entities/recording/RecordingPlayerScreenInterface.h"
#include "framework/core/Timers.h"
#include "framework/input/Keyboard.h"
#include "framework/screens/ScreenStack.h"
#include "framework/speech/Speech.h"

namespace wembric {

namespace {

using Texts = RecordingPlayerScreenInterface;

void Say(const std::string& text) { Speech::Speak(text, true); }

// The volume one step away, rounded to 2 decimals, half to even (the default rounding mode).
float SteppedVolume(float volume, float step) {
    double target = static_cast<double>(volume) + static_cast<double>(step);
    return static_cast<float>(std::nearbyint(target * 100) / 100);
}

// The volume as a whole percentage, half to even; never "-0".
long long Percent(float volume) { return std::llrint(static_cast<double>(volume) * 100); }

bool Exists(const std::string& path) {
    std::error_code error;
    // A file whose existence cannot be told is taken as there.
    return std::filesystem::exists(path, error) || error;
}

}  // namespace

void RecordingPlayerScreen::OnActivated(bool pushed) {
    if (!pushed || Player->IsLoaded()) return;
    Say(Texts::Get("Loading"));
    bool loaded = false;
    try {
        loaded = Player->Load(RecordingPath);
    } catch (...) {
        // A recording deleted after the menu listed it is no damage worth a log.
        if (ErrorCallback && Exists(RecordingPath)) ErrorCallback(std::current_exception());
        ShowLoadingErrorDialog();
        return;
    }
    if (!loaded) {
        ShowLoadingErrorDialog();
        return;
    }
    TotalTimeText = FormatTime(Player->EndTime());
    Say(Texts::Get(ShowHints ? "LoadedWithHint" : "Loaded"));
}

void RecordingPlayerScreen::Update(float) {
    SpeakChangedVolume();
    if (Keyboard::IsKeyPressed(WbKeys::ESCAPE)) {
        Close();
        return;
    }
    if (Keyboard::IsKeyPressed(WbKeys::T)) {
        Say(Texts::Format("Time", {FormatTime(Player->Position() / 10000), TotalTimeText}));
    }
    ServeSeeks();
    ServeVolumeKeys();
    ServeSpace();
}

void RecordingPlayerScreen::SpeakChangedVolume() {
    float volume = Player->Volume();
    if (volume == LastSpokenVolume) return;
    LastSpokenVolume = volume;
    Say(Texts::Format("Volume", {std::to_string(Percent(volume))}));
}

void RecordingPlayerScreen::ServeSeeks() {
    bool left = Keyboard::IsKeyPressedOrRepeated(WbKeys::LEFT);
    bool right = Keyboard::IsKeyPressedOrRepeated(WbKeys::RIGHT);
    // With Ctrl an arrow asks for the long jump only.
    int32_t marks = Keyboard::IsCtrlDown() ? LongSeekMarks : ShortSeekMarks;
    if (left) Player->SeekBackward(marks);
    if (right) Player->SeekForward(marks);
}

void RecordingPlayerScreen::ServeVolumeKeys() {
    // The player refuses volumes outside 0..2, so the steps stop at both ends.
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::UP)) Player->SetVolume(SteppedVolume(Player->Volume(), VolumeStep));
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::DOWN)) {
        Player->SetVolume(SteppedVolume(Player->Volume(), -VolumeStep));
    }
}

void RecordingPlayerScreen::ServeSpace() {
    if (!Keyboard::IsKeyPressed(WbKeys::SPACE)) return;
    if (!Player->IsPlaying()) {
        Player->Start();
    } else if (Player->IsPaused()) {
        Player->Resume();
    } else {
        Player->Pause();
    }
}

void RecordingPlayerScreen::Close() {
    // Popping may drop the stack's reference: stay alive until the callback has run.
    auto self = weak_from_this().lock();
    if (Player->IsLoaded() && Player->IsPlaying()) Player->Stop();
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    if (ClosedCallback) ClosedCallback();
}

void RecordingPlayerScreen::ShowLoadingErrorDialog() {
    if (Stack == nullptr) return;
    auto dialog = std::make_shared<PopupDialog>(Texts::Get("LoadingError"), std::make_shared<DeltaBasedTimer>());
    std::weak_ptr<RecordingPlayerScreen> screen = weak_from_this();
    dialog->Closed.Subscribe([screen](PopupDialog*, const PopupDialog::ClosedEventArgs&) {
        if (auto player = screen.lock()) player->Close();
    });
    Stack->Push(dialog);
}

std::string RecordingPlayerScreen::FormatTime(int64_t milliseconds) {
    // A time before the start is told as the start.
    uint64_t total = milliseconds < 0 ? 0 : static_cast<uint64_t>(milliseconds);
    uint64_t days = total / 86'400'000;
    uint64_t hours = total / 3'600'000 % 24;
    uint64_t minutes = total / 60'000 % 60;
    uint64_t seconds = total / 1000 % 60;
    uint64_t rest = total % 1000;
    if (days == 0) return fmt::format("{:02}:{:02}:{:02}.{:03}", hours, minutes, seconds, rest);
    return fmt::format("{}:{:02}:{:02}:{:02}.{:03}", days, hours, minutes, seconds, rest);
}

}  // namespace wembric
