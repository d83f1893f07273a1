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

template <class T>
T& Require(T* object, const char* name) {
    if (!object) throw std::logic_error(std::string("The shell has not linked ") + name);
    return *object;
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
    Require(Linked().StoreInfoMenuOptions.get(), "StoreInfoMenuOptions");
    return Linked().StoreInfoMenuOptions;
}

std::string ShellLink::TimeText(double milliseconds) {
    return Require(Linked().TimeText ? &Linked().TimeText : nullptr, "TimeText")(milliseconds);
}

std::string ShellLink::TitleText(std::string_view key) {
    return Require(Linked().TitleText ? &Linked().TitleText : nullptr, "TitleText")(key);
}

void ShellLink::PlayMenuSound(const std::string& file) { PlayOnce(MenuSounds(), file); }

void ShellLink::PlayWorldSound(const std::string& file) { PlayOnce(WorldSounds(), file); }

}  // namespace vantorel
