/*
 * Keeps the shell's objects in one function-local static that Set replaces and Clear empties.
 * Every accessor reads it on each call and throws std::logic_error through Missing when the
 * pointer or function it needs is empty. FormTheme and Screens call their functions every time, so
 * their results follow the shell's current state and are checked as well.
 */
#include "game/stats/ShellLink.h"

#include <stdexcept>

#include "framework/menus/MenuScreenOptions.h"
#include "framework/sound/SoundManager.h"

namespace vantorel {

namespace {

ShellLink::Objects& Linked() {
    static ShellLink::Objects objects;
    return objects;
}

[[noreturn]] void Missing(const char* name) { throw std::logic_error(std::string("The shell has not linked ") + name); }

template <class T>
T& Require(T* object, const char* name) {
    if (!object) Missing(name);
    return *object;
}

template <class F>
const F& RequireFunction(const F& function, const char* name) {
    if (!function) Missing(name);
    return function;
}

void PlayOnce(wembric::SoundManager& manager, const std::string& file) {
    manager.Play(file, false, 0, 100, 100, 0);
}

}  // namespace

void ShellLink::Set(Objects objects) { Linked() = std::move(objects); }

void ShellLink::Clear() { Linked() = Objects{}; }

wembric::SoundManager& ShellLink::MenuSounds() { return Require(Linked().MenuSounds.get(), "MenuSounds"); }

wembric::SoundManager& ShellLink::WorldSounds() { return Require(Linked().WorldSounds.get(), "WorldSounds"); }

std::shared_ptr<wembric::MenuScreenOptions> ShellLink::StoreInfoMenuOptions() {
    // Only the pointer is checked here; the shared_ptr itself is returned, so the caller shares
    // ownership of the options.
    Require(Linked().StoreInfoMenuOptions.get(), "StoreInfoMenuOptions");
    return Linked().StoreInfoMenuOptions;
}

std::string ShellLink::TimeText(double milliseconds) { return RequireFunction(Linked().TimeText, "TimeText")(milliseconds); }

std::string ShellLink::TitleText(std::string_view key) { return RequireFunction(Linked().TitleText, "TitleText")(key); }

std::shared_ptr<wembric::AudioFormTheme> ShellLink::FormTheme() {
    auto theme = RequireFunction(Linked().FormTheme, "FormTheme")();
    Require(theme.get(), "a loaded FormTheme");
    return theme;
}

// Two checks are made: the Screens function must be set, and the stack pointer it returns must not
// be null.
wembric::ScreenStack& ShellLink::Screens() { return Require(RequireFunction(Linked().Screens, "Screens")(), "the game's Screens"); }

void ShellLink::PlayMenuSound(const std::string& file) { PlayOnce(MenuSounds(), file); }

void ShellLink::PlayWorldSound(const std::string& file) { PlayOnce(WorldSounds(), file); }

}  // namespace vantorel
