// The recordings menu: one item per recording file in a folder (the top folder only, the files
// whose names end in the extension), then "Go back". Every 250 ms of frame time while it is the
// top screen it lists the folder again, and rebuilds its items when the number of files changed;
// the menu says nothing when its items change. A file item opens a RecordingPlayerScreen with a
// new player; the back item and Escape close the menu.
//
// The menu knows nothing of the game beyond its arguments: the game gives its folder, its menu
// options, its hint flag, its error-log writer, a callback for each closed player screen and one
// for the menu's own close.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entities/recording/RecordingPlayer.h"
#include "framework/core/Timers.h"
#include "framework/menus/MenuScreen.h"

namespace wembric {

class RecordingSelectionMenu : public MenuScreen {
public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using PlayerFactory = std::function<std::shared_ptr<RecordingPlayer>()>;

    // Frame time between two listings of the folder.
    static constexpr int32_t RefreshMilliseconds = 250;

    // Builds the items at once. `directory` is a plain text prefix of every path (the game's ends
    // with a slash), `extension` has its dot; null options keep the default ones.
    RecordingSelectionMenu(std::string directory, std::string extension, bool showHints,
                           std::shared_ptr<MenuScreenOptions> options, ErrorHandler errorCallback,
                           std::function<void()> playerClosedCallback, std::function<void()> closedCallback);

    // The folder listed and the extension of the files listed.
    std::string Directory;
    std::string Extension;
    // Long title here, long ready text in the player screens.
    bool ShowHints = false;
    // Handed to each player screen: receives the error a load raised.
    ErrorHandler ErrorCallback;
    // Handed to each player screen as its closed callback.
    std::function<void()> PlayerClosedCallback;
    // Runs after the menu closed.
    std::function<void()> ClosedCallback;
    // Counts the frame time to the next listing; it runs on while a player screen covers the menu.
    DeltaBasedTimer RefreshTimer;
    // Files found by the last listing; -1 before the first and while the folder is missing.
    int32_t FileCount = -1;
    // Makes the player of each new player screen; by default a plain RecordingPlayer.
    PlayerFactory NewPlayer;

    // The long or the short title, as ShowHints says.
    std::string Title() const override;
    // The menu's keys, then the listing when 250 ms have passed.
    void Update(float ms) override;

private:
    void RefreshItems();
    // The names (without folder and extension) of the recordings in name order; none when the
    // folder is missing.
    std::optional<std::vector<std::string>> ListRecordings() const;
    void PlayRecording(const std::string& name);
    void Close();
};

}  // namespace wembric
