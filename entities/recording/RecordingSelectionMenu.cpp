/*
 * Lists the recording files of one folder as menu items and, on a click, pushes a
 * RecordingPlayerScreen for that file. The constructor builds the items once, and Update rebuilds
 * them again every RefreshMilliseconds. RefreshItems compares only the count of matching files, so
 * the items are rebuilt only when that count changes or the folder cannot be listed. The "Go back"
 * item always comes last and closes the menu.
 */
#include "entities/recording/RecordingSelectionMenu.h"

#include <filesystem>

#include "entities/recording/RecordingPlayerScreen.h"
#include "entities/recording/RecordingPlayerScreenInterface.h"
#include "framework/core/NameOrder.h"
#include "framework/screens/ScreenStack.h"

namespace wembric {

namespace {

using Texts = RecordingPlayerScreenInterface;

}  // namespace

RecordingSelectionMenu::RecordingSelectionMenu(std::string directory, std::string extension, bool showHints,
                                               std::shared_ptr<MenuScreenOptions> options,
                                               ErrorHandler errorCallback, std::function<void()> playerClosedCallback,
                                               std::function<void()> closedCallback)
    : Directory(std::move(directory)),
      Extension(std::move(extension)),
      ShowHints(showHints),
      ErrorCallback(std::move(errorCallback)),
      PlayerClosedCallback(std::move(playerClosedCallback)),
      ClosedCallback(std::move(closedCallback)) {
    // A null options pointer keeps the menu's own Options.
    if (options) Options = std::move(options);
    RefreshItems();
}

std::string RecordingSelectionMenu::Title() const {
    return Texts::Get(ShowHints ? "RecordingSelectionMenuTitleWithHint" : "RecordingSelectionMenuTitle");
}

void RecordingSelectionMenu::Update(float ms) {
    MenuScreen::Update(ms);
    if (static_cast<int64_t>(RefreshTimer.ElapsedMilliseconds) < RefreshMilliseconds) return;
    RefreshTimer.Restart();
    RefreshItems();
}

// Gives nothing when the folder is missing or cannot be read. Otherwise it gives the names of the
// regular files ending in Extension, with the extension cut off, ordered by SortByName.
std::optional<std::vector<std::string>> RecordingSelectionMenu::ListRecordings() const {
    std::error_code error;
    // A folder that cannot be read is shown as one that is missing.
    if (!std::filesystem::is_directory(Directory, error)) return std::nullopt;
    std::filesystem::directory_iterator entries(Directory, error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        std::string file = entry.path().filename().string();
        // The extension is matched as a plain suffix of the file name. An entry whose type check
        // fails is skipped.
        if (!file.ends_with(Extension) || !entry.is_regular_file(error)) continue;
        names.push_back(file.substr(0, file.size() - Extension.size()));
    }
    SortByName(names);
    return names;
}

void RecordingSelectionMenu::RefreshItems() {
    if (auto names = ListRecordings()) {
        auto count = static_cast<int32_t>(names->size());
        // The same count means no rebuild, even when files were renamed or swapped.
        if (count == FileCount) return;
        FileCount = count;
        Items.clear();
        for (const auto& name : *names) {
            AddItem(name)->Clicked.Subscribe([this](MenuItem* item) { PlayRecording(item->Text); });
        }
    } else {
        // Forget the count, so that a folder that comes back is listed whatever its count.
        FileCount = -1;
        if (Items.size() >= 2) Items.clear();
    }
    // An empty listing still shows the "no recordings" text above the back item.
    if (Items.empty()) AddItem(Texts::Get("RecordingSelectionMenuNoRecordings"), false);
    EscapeItem = AddItem(Texts::Get("RecordingSelectionMenuBack"));
    EscapeItem->Clicked.Subscribe([this](MenuItem*) { Close(); });
    auto count = static_cast<int32_t>(Items.size());
    // Keeps the cursor on the list when it has shrunk, for example from five items to two, which
    // moves it from index 4 to index 1.
    if (CurrentIndex >= count) CurrentIndex = count - 1;
}

void RecordingSelectionMenu::PlayRecording(const std::string& name) {
    if (Stack == nullptr) return;
    auto screen = std::make_shared<RecordingPlayerScreen>();
    // NewPlayer, when it is set, supplies the player, for example in tests.
    screen->Player = NewPlayer ? NewPlayer() : std::make_shared<RecordingPlayer>();
    // The folder is joined by plain concatenation, so Directory must end in a separator for this
    // to name the listed file.
    screen->RecordingPath = Directory + name + Extension;
    screen->ShowHints = ShowHints;
    screen->ErrorCallback = ErrorCallback;
    screen->ClosedCallback = PlayerClosedCallback;
    screen->LastSpokenVolume = 1.0f;
    Stack->Push(screen);
}

void RecordingSelectionMenu::Close() {
    // Popping may drop the last reference to the menu: hold the callback apart.
    auto callback = ClosedCallback;
    // Pops only when the menu is on top, so that no other screen is removed.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    if (callback) callback();
}

}  // namespace wembric
