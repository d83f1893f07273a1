/*
 * Helpers shared by the start-up screens. Every push goes through Screens(), which refuses to work
 * before Globals::Game is set. The updater's package name is fixed at compile time, so on a
 * platform without one, NewUpdater yields null and callers skip the check. Notices and the update
 * question are pushed on top of the current screen and carry their callbacks with them.
 */
#include "shell/screens/ShellDialogs.h"

#include <stdexcept>
#include <utility>

#include "entities/dialogs/MessageBox.h"
#include "entities/dialogs/PopupDialog.h"
#include "framework/core/Game.h"
#include "framework/core/Timers.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/stats/RuleSupport.h"
#include "game/storage/DataStorage.h"
#include "shared/updater/Updater.h"

namespace vantorel {

using wembric::LanguagePack;

wembric::ScreenStack& ShellDialogs::Screens() {
    // Throwing here keeps a missing game object from being dereferenced when an early dialog is
    // pushed.
    if (!Globals::Game) throw std::logic_error("The game object is not set");
    return Globals::Game->Screens;
}

void ShellDialogs::PlayMenuSound(const std::string& name) { RuleSupport::PlayMenuSound(name); }

void ShellDialogs::PlayEnterSound() { PlayMenuSound(EnterSound); }

std::optional<std::string> ShellDialogs::PackageName() {
#if defined(_WIN32)
    return "Vantorel-windows";
#elif defined(__linux__)
    return "Vantorel-linux";
#else
    // No package exists for other platforms, so NewUpdater returns null there.
    return std::nullopt;
#endif
}

std::shared_ptr<tarnovia::Updater> ShellDialogs::NewUpdater() {
    std::optional<std::string> package = PackageName();
    if (!package) return nullptr;
    return std::make_shared<tarnovia::Updater>(DataStorage::CurrentVersion, StatePath, *package);
}

void ShellDialogs::PushNotice(const std::string& key, std::function<void()> closed) {
    auto notice = std::make_shared<wembric::PopupDialog>(LanguagePack::GetString(key),
                                                         std::make_shared<wembric::DeltaBasedTimer>());
    // The callback is moved into the handler, so it lives as long as the dialog's subscription.
    notice->Closed.Subscribe(
        [closed = std::move(closed)](wembric::PopupDialog*, const wembric::PopupDialog::ClosedEventArgs&) {
            // The enter sound plays before `closed` runs, and it plays even when `closed` is
            // empty.
            PlayEnterSound();
            if (closed) closed();
        });
    Screens().Push(notice);
}

void ShellDialogs::PushUpdateQuestion(const std::string& version, std::function<void()> yes, std::function<void()> no) {
    std::string text = LanguagePack::GetString("UpdateAvailableQuestionText", version);
    // The No button is given as the box's own button argument and Yes as the only entry of the
    // extra-button list.
    auto question = std::make_shared<wembric::MessageBox>(
        Globals::FormTheme, text,
        wembric::MessageBox::Button{LanguagePack::GetString("YesOrNoScreenNo"), std::move(no)},
        std::vector<wembric::MessageBox::Button>{{LanguagePack::GetString("YesOrNoScreenYes"), std::move(yes)}});
    Screens().Push(question);
}

}  // namespace vantorel
