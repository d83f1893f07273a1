/*
 * Presents the object grid as sound. The screen has its own SoundManager, which takes the object
 * sounds' pan and volume behaviour, with a listener at a fixed column and a movable row. Keys from
 * the object-map block are bound to member handlers, and the block is polled each frame. The
 * cursor moves one cell step or, in moving mode, jumps to the next existing cell. Each landing
 * plays that cell's preview sound at its position and may speak the object's type. Options toggled
 * here are saved once, when the map closes.
 */
#include "shell/screens/GameObjectMapScreen.h"

#include "framework/keys/KeyAction.h"
#include "framework/keys/KeyBlock.h"
#include "framework/keys/KeyMap.h"
#include "framework/screens/ScreenStack.h"
#include "framework/sound/SoundManager.h"
#include "framework/speech/Speech.h"
#include "framework/text/LanguagePack.h"
#include "game/common/Globals.h"
#include "game/storage/DataStorage.h"
#include "game/world/GameObject.h"
#include "game/world/GameObjectGrid.h"

namespace vantorel {

namespace {

using wembric::LanguagePack;
using wembric::Speech;

constexpr int32_t SoundCapacity = 100;
constexpr float MaxDistance = 1000;
constexpr float BehindPitchDecrease = 15;
// The listener sound rises by this much pitch per row step above the lowest row.
constexpr int32_t ListenerPitchPerStep = 3;

OptionsStorage& Options() { return *DataStorage::Options; }

}  // namespace

GameObjectMapScreen::GameObjectMapScreen(const CellList& cells, std::function<void()> closeCallback)
    : Sounds(std::make_shared<wembric::SoundManager>(SoundCapacity, wembric::Sound::PanMode::Normal)),
      Cells(cells),
      CloseCallback(std::move(closeCallback)) {
    const wembric::SoundManager& objects = *Globals::ObjectSounds();
    // The volume follows the interface sounds, while the pan step, volume step and pan mode copy
    // the object sounds.
    Sounds->SetVolume(Globals::InterfaceSounds()->Volume());
    Sounds->SetPanStep(objects.PanStep());
    Sounds->SetVolumeStep(objects.VolumeStep());
    Sounds->SetSoundPanMode(objects.SoundPanMode());
    Sounds->SetMaxDistance(MaxDistance);
    Sounds->SetBehindPitchDecrease(BehindPitchDecrease);
    // Places the listener at its starting row before any key is pressed.
    Sounds->UpdateListenerPosition(ListenerColumn, static_cast<float>(ListenerY), false);
    BindKeys();
}

GameObjectMapScreen::~GameObjectMapScreen() { UnbindKeys(); }

void GameObjectMapScreen::BindKeys() {
    // Each subscription is stored together with its event, so UnbindKeys can remove it later.
    keys_ = DataStorage::KeyMaps;
    block_ = &keys_->GetBlock(DataStorage::ObjectMapKeysBlock);
    const std::pair<const char*, void (GameObjectMapScreen::*)()> bindings[] = {
        {"MapCursorMoveLeft", &GameObjectMapScreen::moveCursorLeft},
        {"MapCursorMoveRight", &GameObjectMapScreen::moveCursorRight},
        {"MapCursorMoveDown", &GameObjectMapScreen::moveCursorDown},
        {"MapCursorMoveUp", &GameObjectMapScreen::moveCursorUp},
        {"CloseMap", &GameObjectMapScreen::closeMap},
        {"MapSwitchAnnouncingObjectType", &GameObjectMapScreen::switchAnnouncingObjectType},
        {"MapTotalObjects", &GameObjectMapScreen::announceTotalObjects},
        {"MapSwitchMovingMode", &GameObjectMapScreen::switchMovingMode},
        {"MapMoveListenerDown", &GameObjectMapScreen::moveListenerDown},
        {"MapMoveListenerUp", &GameObjectMapScreen::moveListenerUp},
    };
    for (const auto& [name, handler] : bindings) {
        wembric::Event<>& pressed = block_->GetAction(name).Pressed;
        // The handler is copied into its own capture because C++17 lambdas cannot capture
        // structured bindings directly.
        handlers_.emplace_back(&pressed, pressed.Subscribe([this, handler = handler] { (this->*handler)(); }));
    }
}

void GameObjectMapScreen::UnbindKeys() {
    for (auto& [event, token] : handlers_) event->Unsubscribe(token);
    handlers_.clear();
}

void GameObjectMapScreen::OnActivated(bool) { Speech::Speak(LanguagePack::GetString("ObjectsMapScreenTitle")); }

// Bound handlers run from inside this poll.
void GameObjectMapScreen::Update(float) { block_->Update(); }

// [SECTION] Cells

GameObjectGridCell* GameObjectMapScreen::FindCell(int32_t x, int32_t y) const {
    // Linear search on exact coordinates; returns null when no cell is listed at that position.
    for (GameObjectGridCell* cell : Cells) {
        if (cell->X == x && cell->Y == y) return cell;
    }
    return nullptr;
}

void GameObjectMapScreen::ShowCell(int32_t x, int32_t y) {
    const GameObjectGridCell* cell = FindCell(x, y);
    // A sound plays even for an empty position, at its coordinates, so its pan still tells the
    // column relative to the listener.
    Sounds->Play2D(GetCellSound(cell), x, y, false, 0, 100, 100, 0, false);
    if (Options().ObjectMapAnnounceObjectType && cell != nullptr) Speech::Speak(GetObjectTypeText(*cell));
}

std::string GameObjectMapScreen::GetCellSound(const GameObjectGridCell* cell) {
    // A listed cell with no object sounds the same as a missing cell.
    if (cell == nullptr || cell->Object == nullptr) return "Game/MapEmpty.ogg";
    // For example, a type name "T" gives "Objects/T/Preview.ogg".
    return "Objects/" + GameObject::TypeName(cell->Object->Type) + "/Preview.ogg";
}

std::string GameObjectMapScreen::GetObjectTypeText(const GameObjectGridCell& cell) {
    return LanguagePack::GetString("GameObject" + GameObject::TypeName(cell.Object->Type));
}

// [SECTION] The cursor

void GameObjectMapScreen::moveCursorLeft() {
    // At the edge nothing moves and nothing sounds; the same holds for the three handlers below.
    if (CursorX <= FirstColumn) return;
    if (Options().ObjectMapObjectMovingModeEnabled) {
        JumpLeft();
    } else {
        MoveCursor(CursorX - CellStep, CursorY);
    }
}

void GameObjectMapScreen::moveCursorRight() {
    if (CursorX >= LastColumn) return;
    if (Options().ObjectMapObjectMovingModeEnabled) {
        JumpRight();
    } else {
        MoveCursor(CursorX + CellStep, CursorY);
    }
}

void GameObjectMapScreen::moveCursorDown() {
    if (CursorY <= FirstRow) return;
    if (Options().ObjectMapObjectMovingModeEnabled) {
        JumpDown();
    } else {
        MoveCursor(CursorX, CursorY - CellStep);
    }
}

void GameObjectMapScreen::moveCursorUp() {
    if (CursorY >= LastRow) return;
    if (Options().ObjectMapObjectMovingModeEnabled) {
        JumpUp();
    } else {
        MoveCursor(CursorX, CursorY + CellStep);
    }
}

void GameObjectMapScreen::MoveCursor(int32_t x, int32_t y) {
    CursorX = x;
    CursorY = y;
    ShowCell(x, y);
}

void GameObjectMapScreen::JumpLeft() { JumpAlongRow(-CellStep); }

void GameObjectMapScreen::JumpRight() { JumpAlongRow(CellStep); }

void GameObjectMapScreen::JumpDown() { JumpVertically(-CellStep); }

void GameObjectMapScreen::JumpUp() { JumpVertically(CellStep); }

// Steps one cell at a time toward the edge of the row and stops at the first existing cell. If
// none is found, the cursor stays put and no sound plays.
void GameObjectMapScreen::JumpAlongRow(int32_t step) {
    int32_t x = CursorX;
    while (step < 0 ? x > FirstColumn : x < LastColumn) {
        x += step;
        if (FindCell(x, CursorY) != nullptr) {
            MoveCursor(x, CursorY);
            return;
        }
    }
}

void GameObjectMapScreen::JumpVertically(int32_t step) {
    const int32_t x = CursorX;
    int32_t y = CursorY;
    while (step < 0 ? y > FirstRow : y < LastRow) {
        y += step;
        // Searches each row outward from the cursor's column: d=0 checks x, then x-step and
        // x+step, and so on. The nearest column wins, and on a tie the left one is checked first.
        // A column outside the range is looked up but simply finds no cell.
        for (int32_t d = 0; x - d >= FirstColumn || x + d <= LastColumn; d += CellStep) {
            for (int32_t column : {x - d, x + d}) {
                if (FindCell(column, y) != nullptr) {
                    MoveCursor(column, y);
                    return;
                }
            }
        }
    }
}

// [SECTION] The listener

void GameObjectMapScreen::moveListenerDown() {
    // The listener stays within the rows, like the cursor.
    if (ListenerY <= FirstRow) return;
    MoveListener(-CellStep);
}

void GameObjectMapScreen::moveListenerUp() {
    if (ListenerY >= LastRow) return;
    MoveListener(CellStep);
}

void GameObjectMapScreen::MoveListener(int32_t step) {
    ListenerY += step;
    Sounds->UpdateListenerPosition(ListenerColumn, static_cast<float>(ListenerY), false);
    PlayListenerMoveSound();
}

void GameObjectMapScreen::PlayListenerMoveSound() {
    // Integer division by CellStep counts whole steps; for example, a listener two steps above
    // FirstRow gives 100 + 3*2 = 106.
    const auto pitch = static_cast<float>(100 + ListenerPitchPerStep * ((ListenerY - FirstRow) / CellStep));
    Sounds->Play("Game/MapListenerMove.ogg", false, 0, pitch, 100, 0);
}

// [SECTION] Options, count and closing

void GameObjectMapScreen::switchAnnouncingObjectType() {
    bool& announce = Options().ObjectMapAnnounceObjectType;
    announce = !announce;
    // The flag lets closeMap save the options once, however many times they were toggled.
    OptionsChanged = true;
    Speech::Speak(LanguagePack::GetString(announce ? "ObjectsMapScreenAnnounceObjectTypeEnabled"
                                                   : "ObjectsMapScreenAnnounceObjectTypeDisabled"));
}

void GameObjectMapScreen::switchMovingMode() {
    bool& moving = Options().ObjectMapObjectMovingModeEnabled;
    moving = !moving;
    OptionsChanged = true;
    Speech::Speak(
        LanguagePack::GetString(moving ? "ObjectsMapScreenObjectMovingMode" : "ObjectsMapScreenFreeMovingMode"));
}

void GameObjectMapScreen::announceTotalObjects() {
    // Counts every entry in Cells, whether or not it holds an object.
    Speech::Speak(LanguagePack::GetString("ObjectsMapScreenTotalObjects", std::to_string(Cells.size())));
}

void GameObjectMapScreen::closeMap() {
    // Saves only when an option was toggled while the map was open.
    if (OptionsChanged) DataStorage::SaveOptions();
    block_->Reset();
    handlers_.clear();
    // The callback runs even when the map was not on top and so was not popped.
    if (Stack != nullptr && Stack->Top().get() == this) Stack->Pop();
    if (CloseCallback) CloseCallback();
}

}  // namespace vantorel
