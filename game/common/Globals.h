// The objects the game's menus, forms, sessions and start-up share for the whole run: four sound
// managers with different jobs, the music player, the options of the game's menus, the theme of
// its forms and dialogs, and the game object; and the stereo set-up of the two positional managers.
//
// The managers, the music and the menu options are created together on first use, which comes in
// the game's initialisation after the options are loaded, so that the world and object managers
// take the stored pan mode. FormTheme and Game are set by the start-up. Main thread only.
#pragma once

#include <memory>

namespace wembric {
class AudioFormTheme;
class Game;
class Sound;
class SoundManager;
struct MenuScreenOptions;
}  // namespace wembric

namespace vantorel {

class GamePointCounter;

class Globals {
public:
    // Menus, forms, dialogs and the store: 100 slots, normal pan.
    static const std::shared_ptr<wembric::SoundManager>& MenuSounds();
    // Non-positional cues of the session: 100 slots, normal pan.
    static const std::shared_ptr<wembric::SoundManager>& InterfaceSounds();
    // Positional sounds of player, ball, skills and bounces: 300 slots, the stored pan mode.
    static const std::shared_ptr<wembric::SoundManager>& WorldSounds();
    // Positional loops of objects and projectiles: 300 slots, the stored pan mode.
    static const std::shared_ptr<wembric::SoundManager>& ObjectSounds();
    // The music player.
    static const std::shared_ptr<wembric::Sound>& Music();
    // The game's menus: click, enter and edge sounds; position reset on close; current item
    // spoken on opening.
    static const std::shared_ptr<wembric::MenuScreenOptions>& MenuOptions();
    // The store information menus: their own open, close, move and edge sounds.
    static const std::shared_ptr<wembric::MenuScreenOptions>& StoreInfoMenuOptions();
    // The result menu: the store information move and edge sounds.
    static const std::shared_ptr<wembric::MenuScreenOptions>& ResultMenuOptions();

    // The one point counter of the sessions, created on first use; the session end resets it.
    static GamePointCounter& PointCounter();

    // The theme of every form and dialog; null until the game's initialisation sets it.
    static inline std::shared_ptr<wembric::AudioFormTheme> FormTheme;
    // The game object; null until the start-up sets it after its initialisation.
    static inline wembric::Game* Game = nullptr;

    // Sets the pan and volume steps of the world and object sound managers from the stored pan
    // mode and the session's ball view, then their maximum distance (1000) and slot-clean
    // frequency (2). Each setting raises its change event only when its value changes.
    static void ApplyPanMode(bool ballView);

    // Tests: drops every shared object (the next use creates new ones), the theme and the game.
    static void ResetForTests();
};

}  // namespace vantorel
