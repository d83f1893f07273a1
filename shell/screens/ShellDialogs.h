// What the start-up and update screens share: the enter sound, the notices and the update question
// they push on the game's screen stack, and the updater over the installed manifest under the
// package name the update service knows this system's game by.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovia {
class Updater;
}  // namespace tarnovia

namespace wembric {
class ScreenStack;
}  // namespace wembric

namespace vantorel {

class ShellDialogs {
public:
    static constexpr const char* EnterSound = "Menu/Enter.ogg";
    static constexpr const char* ErrorSound = "Menu/Error.ogg";
    // The installed manifest the updater reads and sends.
    static constexpr const char* StatePath = "data/state.dat";

    // The game's screen stack (Globals::Game); std::logic_error before the game object is set.
    static wembric::ScreenStack& Screens();
    // Plays a menu sound once on the menu sounds: centred, normal pitch and volume, from the start.
    static void PlayMenuSound(const std::string& name);
    // PlayMenuSound of "Menu/Enter.ogg".
    static void PlayEnterSound();

    // The update package of this system: "Vantorel-windows", "Vantorel-linux", none elsewhere.
    static std::optional<std::string> PackageName();
    // An updater for the installed version (DataStorage::CurrentVersion) and "data/state.dat";
    // null on a system without an update package. A missing or damaged manifest fails here.
    static std::shared_ptr<tarnovia::Updater> NewUpdater();

    // Pushes a notice of the language-pack text of `key` with a fresh timer; closing it plays the
    // enter sound, then runs `closed`.
    static void PushNotice(const std::string& key, std::function<void()> closed);
    // Pushes the question whether to install the offered version (its text, as "1.4.2"):
    // "YesOrNoScreenYes" runs `yes`, the cancel button "YesOrNoScreenNo" (also Escape) runs `no`;
    // each pops the question first.
    static void PushUpdateQuestion(const std::string& version, std::function<void()> yes, std::function<void()> no);
};

}  // namespace vantorel
