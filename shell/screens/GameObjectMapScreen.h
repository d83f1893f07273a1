// The object map: while a session is paused, the player explores the room's objects by ear. A
// cursor walks the object cells (columns 0..20, rows 8..46, in steps of 2), or in moving mode jumps
// from object to object; each cell it reaches sounds from its place as heard by a listener on the
// middle column, with the preview of the object standing there or the empty-cell sound, and the
// object's kind can be spoken. The listener can be moved up and down the room. Two stored options,
// the type announcement and the moving mode, can be toggled here; they are saved when the map
// closes. Keys come from the key block "VantorelGameSessionObjectMapKeys".
//
// The screen reads the session's list of occupied cells in place: the session is paused while the
// map is on top, so the list does not change. A new screen is made each time the map opens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Event.h"
#include "framework/screens/Screen.h"

namespace wembric {
class KeyBlock;
class KeyMap;
class SoundManager;
}  // namespace wembric

namespace vantorel {

struct GameObjectGridCell;

class GameObjectMapScreen : public wembric::Screen {
public:
    using CellList = std::vector<GameObjectGridCell*>;

    static constexpr int32_t FirstColumn = 0;
    static constexpr int32_t LastColumn = 20;
    static constexpr int32_t FirstRow = 8;
    static constexpr int32_t LastRow = 46;
    static constexpr int32_t CellStep = 2;
    // The listener always stands on this column.
    static constexpr int32_t ListenerColumn = 10;

    // A map over the occupied cells (read in place, they must outlive the screen) whose sound
    // manager follows the session's object sounds; binds its keys. `closeCallback` runs after the
    // map has closed and may be empty.
    GameObjectMapScreen(const CellList& cells, std::function<void()> closeCallback);
    // Removes its key handlers, should the map be dropped without closing.
    ~GameObjectMapScreen() override;
    GameObjectMapScreen(const GameObjectMapScreen&) = delete;
    GameObjectMapScreen& operator=(const GameObjectMapScreen&) = delete;

    // The map's own sounds: 100 slots, heard from the listener.
    std::shared_ptr<wembric::SoundManager> Sounds;
    // The session room's occupied cells.
    const CellList& Cells;
    // Runs after the map has popped itself.
    std::function<void()> CloseCallback;
    int32_t CursorX = ListenerColumn;
    int32_t CursorY = FirstRow;
    int32_t ListenerY = FirstRow;
    // One of the two map options was toggled while the map was open.
    bool OptionsChanged = false;

    // Speaks the title; no cell is played.
    void OnActivated(bool pushed) override;
    // The map's key block raises the handlers below.
    void Update(float ms) override;

    // The first cell of Cells at (x, y), or null.
    GameObjectGridCell* FindCell(int32_t x, int32_t y) const;
    // Plays the cell's sound from (x, y) and, when the options ask, speaks the kind of its object.
    void ShowCell(int32_t x, int32_t y);
    // "Objects/<kind>/Preview.ogg" for a cell with an object, "Game/MapEmpty.ogg" otherwise.
    static std::string GetCellSound(const GameObjectGridCell* cell);
    // The spoken kind of the cell's object: the text of "GameObject" + the kind's name.
    static std::string GetObjectTypeText(const GameObjectGridCell& cell);

    // [SECTION] Key actions
    void moveCursorLeft();
    void moveCursorRight();
    void moveCursorDown();
    void moveCursorUp();
    // Saves the options when they changed, clears the key block, pops the map, then CloseCallback.
    void closeMap();
    void switchAnnouncingObjectType();
    void announceTotalObjects();
    void switchMovingMode();
    void moveListenerDown();
    void moveListenerUp();

private:
    void BindKeys();
    void UnbindKeys();
    // Moving mode: the next object along the cursor's row, if any.
    void JumpLeft();
    void JumpRight();
    // Moving mode: the object nearest to the cursor's column in the nearest row below (above) that
    // has one, the left one first when two are equally near.
    void JumpDown();
    void JumpUp();
    void JumpVertically(int32_t step);
    void JumpAlongRow(int32_t step);
    void MoveCursor(int32_t x, int32_t y);
    void MoveListener(int32_t step);
    // The listener sound, higher the higher the listener stands.
    void PlayListenerMoveSound();

    std::shared_ptr<wembric::KeyMap> keys_;
    wembric::KeyBlock* block_ = nullptr;
    std::vector<std::pair<wembric::Event<>*, wembric::Event<>::Token>> handlers_;
};

}  // namespace vantorel
