// The game library's link to the shell. The rules of the statistics, skills and store play and
// speak through objects the shell owns (its shared sound managers, menu options, form theme and
// the game's screen stack) and word durations and titles with the shell's helpers; the game
// library cannot see the shell, so the shell sets them here once, when it creates its shared
// objects. Using one before that, or one the shell has not set up yet, throws std::logic_error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wembric {
class AudioFormTheme;
class ScreenStack;
class SoundManager;
struct MenuScreenOptions;
}  // namespace wembric

namespace vantorel {

class ShellLink {
public:
    struct Objects {
        // Menus, forms, dialogs and the store.
        std::shared_ptr<wembric::SoundManager> MenuSounds;
        // Positional sounds of the session: player, ball, skills.
        std::shared_ptr<wembric::SoundManager> WorldSounds;
        // Sounds and flags of the store information menus.
        std::shared_ptr<wembric::MenuScreenOptions> StoreInfoMenuOptions;
        // A duration in milliseconds as words.
        std::function<std::string(double)> TimeText;
        // The spoken title of a menu or form, by its language-pack key.
        std::function<std::string(std::string_view)> TitleText;
        // The theme of forms and dialogs as it is now; null until the shell loads it.
        std::function<std::shared_ptr<wembric::AudioFormTheme>()> FormTheme;
        // The game's screen stack; null until the game object exists.
        std::function<wembric::ScreenStack*()> Screens;
    };

    // Links the shell's objects; replaces an earlier link.
    static void Set(Objects objects);
    // Drops the link (tests, and the shell's reset of its shared objects).
    static void Clear();

    static wembric::SoundManager& MenuSounds();
    static wembric::SoundManager& WorldSounds();
    static std::shared_ptr<wembric::MenuScreenOptions> StoreInfoMenuOptions();
    static std::string TimeText(double milliseconds);
    static std::string TitleText(std::string_view key);
    static std::shared_ptr<wembric::AudioFormTheme> FormTheme();
    static wembric::ScreenStack& Screens();

    // Plays a file once on the menu sounds: centred, normal pitch and volume, from the start.
    static void PlayMenuSound(const std::string& file);
    // The same on the world sounds (not positional).
    static void PlayWorldSound(const std::string& file);
};

}  // namespace vantorel
