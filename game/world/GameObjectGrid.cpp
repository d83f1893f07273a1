/*
 * Runs the room: a fixed set of cells on even columns and rows, split into free and occupied
 * lists, holds the objects, beside the balls, waiting destroy sounds and shadow-strike projectiles
 * the grid owns. Update tops the room up from a bag of kinds, ticks skill effects once a second,
 * moves each ball and resolves its collisions, then advances destroy sounds and projectiles. Cell
 * pointers stay valid until Reset rebuilds the cells.
 */
#include "game/world/GameObjectGrid.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "framework/core/RandomSource.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/Globals.h"
#include "game/points/GamePointCounter.h"
#include "game/session/SessionSupport.h"
#include "game/world/GameObjectMine.h"

namespace vantorel {

using S = SessionSupport;

using wembric::RandomSource;
using Kind = GameObject::GameObjectType;

namespace {

// Bag values 0..6, each three times; the mine (7) once when it is bought.
constexpr int32_t OrdinaryBagValues = 7;
// Three copies of each ordinary value plus one mine put a single mine among 22 values.
constexpr int32_t MineBagValue = 7;
constexpr int32_t TickMilliseconds = 1000;
// Objects stand on the even columns 0..20 and the even rows 8..46.
constexpr int32_t FirstObjectRow = 8;
constexpr int32_t LastObjectRow = 46;
constexpr int32_t LastObjectColumn = 20;
// The shadow strike climbs one row every 45 ms.
constexpr int32_t ShadowStrikeInterval = 45;
// A catch reaches this far from the player.
constexpr int32_t CatchReach = 2;

int32_t RandomIndex(std::size_t size) { return RandomSource::Next(0, static_cast<int32_t>(size) - 1); }

}  // namespace

GameObjectGrid::GameObjectGrid() {
    FreeCells.reserve(CellCount);
    OccupiedCells.reserve(CellCount);
    TypeBag.reserve(32);
    Reset();
}

GameObjectGrid::~GameObjectGrid() = default;

void GameObjectGrid::Reset() {
    FreeCells.clear();
    OccupiedCells.clear();
    DestroyedGameObjects.clear();
    TypeBag.clear();
    // The cells are about to be rebuilt, so targets pointing into the old cells are cleared first;
    // the balls and projectiles themselves stay.
    for (auto& ball : Balls) ball->MagnetTarget = nullptr;
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t value = 0; value < OrdinaryBagValues; ++value) TypeBag.push_back(value);
    }
    if (S::MineUnlocked()) TypeBag.push_back(MineBagValue);
    cells_.clear();
    // Rows 8..46 in steps of 2 give 20 rows and columns 0..20 give 11, so 220 cells, all free
    // after a reset.
    for (int32_t row = FirstObjectRow; row <= LastObjectRow; row += 2) {
        for (int32_t column = 0; column <= LastObjectColumn; column += 2) {
            cells_.push_back(std::make_unique<GameObjectGridCell>(GameObjectGridCell{column, row, nullptr}));
            FreeCells.push_back(cells_.back().get());
        }
    }
}

std::unique_ptr<GameObject> GameObjectGrid::CreateObject(int32_t x, int32_t y, int32_t bagValue) {
    auto make = [x, y](Kind kind, int32_t strength, int32_t bounceSounds) {
        return std::make_unique<GameObject>(x, y, kind, strength, bounceSounds);
    };
    // Bag values do not follow the enum numbers: 5 builds a television and 6 a radio. Dishes and
    // glasses always get strength 1.
    switch (bagValue) {
        case 0: return make(Kind::Closet, RandomSource::Next(1, 3), 3);
        case 1: return make(Kind::Dish, 1, 2);
        case 2: return make(Kind::DishCloset, RandomSource::Next(1, 3), 1);
        case 3: return make(Kind::Glass, 1, 3);
        case 4: return make(Kind::Lightbulb, RandomSource::Next(1, 2), 1);
        case 5: return make(Kind::Television, RandomSource::Next(1, 3), 4);
        case 6: return make(Kind::Radio, RandomSource::Next(1, 2), 3);
        case 7: return std::make_unique<GameObjectMine>(x, y, *this);
        default: return nullptr;
    }
}

void GameObjectGrid::SpawnObjects(int32_t count) {
    // Stops early when the room is full; values are drawn without removal, so the bag's mix never
    // changes.
    for (int32_t spawned = 0; spawned < count && !FreeCells.empty() && !TypeBag.empty(); ++spawned) {
        auto at = FreeCells.begin() + RandomIndex(FreeCells.size());
        GameObjectGridCell* cell = *at;
        FreeCells.erase(at);
        cell->Object = CreateObject(cell->X, cell->Y, TypeBag[RandomIndex(TypeBag.size())]);
        // A value the factory does not know leaves the cell free.
        if (cell->Object) OccupiedCells.push_back(cell);
        else FreeCells.push_back(cell);
    }
}

void GameObjectGrid::RemoveObject(int32_t index, bool withDestroySound) {
    GameObjectGridCell* cell = OccupiedCells.at(index);
    // Destroy runs even for a silent removal because it stops the object's loop; the returned
    // sound is then dropped.
    auto destroyed = cell->Object->Destroy();
    if (withDestroySound) DestroyedGameObjects.push_back(std::move(destroyed));
    cell->Object.reset();
    FreeCells.push_back(cell);
    // Erasing shifts every later index down by one, so an index held by a caller is stale after
    // this.
    OccupiedCells.erase(OccupiedCells.begin() + index);
}

void GameObjectGrid::DestroyObject(int32_t index) {
    RemoveObject(index, true);
    Globals::PointCounter().OnObjectDestroyed();
}

int32_t GameObjectGrid::IndexOf(const GameObject* object) const {
    for (std::size_t at = 0; at < OccupiedCells.size(); ++at) {
        if (OccupiedCells[at]->Object.get() == object) return static_cast<int32_t>(at);
    }
    return -1;
}

void GameObjectGrid::Update() {
    int32_t minimum = S::MinObjectsOnField();
    auto standing = static_cast<int32_t>(OccupiedCells.size());
    // The room is filled up to the session's minimum at once each frame; the once-a-second spawn
    // below only adds beyond that, up to MaximumObjects.
    if (standing < minimum) SpawnObjects(minimum - standing);
    if (TickTimer.WholeMilliseconds() >= TickMilliseconds) {
        TickTimer.Restart();
        for (auto& ball : Balls) ball->EffectPannel.Tick();
        if (static_cast<int32_t>(OccupiedCells.size()) < MaximumObjects) SpawnObjects(1);
    }
    for (auto& ball : Balls) UpdateBall(*ball);
    UpdateDestroySounds();
    UpdateProjectiles();
}

void GameObjectGrid::UpdateBall(Ball& ball) {
    ball.Update();
    // The index advances only when the current cell stays, since a removal shifts the next cell
    // into place.
    for (std::size_t at = 0; at < OccupiedCells.size();) {
        GameObjectGridCell* cell = OccupiedCells[at];
        auto index = static_cast<int32_t>(at);
        if (ball.X == cell->X && ball.Y == cell->Y) {
            int32_t impact = ball.BounceOffObject();
            GameObject& target = *cell->Object;
            target.Hit(impact);
            if (target.IsMine()) {
                static_cast<GameObjectMine&>(target).Explode(index);
                // A mine hit also speeds the ball up (across times 3, up times 4, within the
                // caps), and the scan for this ball ends here.
                ball.MultiplySpeeds(3, 4);
                return;
            }
            if (target.Strength < 1) {
                // Destruction erases the cell from the occupied list, so the scan stops; this ball
                // is checked again next frame.
                DestroyObject(index);
                return;
            }
        }
        // Objects nobody hit for a while vanish, silently and without points.
        if (cell->Object->HitTimer.WholeMilliseconds() > VanishMilliseconds) {
            RemoveObject(index, false);
            continue;
        }
        ++at;
    }
}

void GameObjectGrid::UpdateDestroySounds() {
    for (std::size_t at = 0; at < DestroyedGameObjects.size();) {
        DestroyedGameObjects[at]->Update();
        if (DestroyedGameObjects[at]->Active) ++at;
        else DestroyedGameObjects.erase(DestroyedGameObjects.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void GameObjectGrid::UpdateProjectiles() {
    for (std::size_t at = 0; at < Projectiles.size();) {
        Projectile& projectile = *Projectiles[at];
        projectile.Update();
        if (!projectile.Finished) {
            ++at;
            continue;
        }
        if (projectile.LoopSlot) projectile.LoopSlot->Destroy(true);
        Projectiles.erase(Projectiles.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void GameObjectGrid::AddBall(int32_t x, int32_t y, int32_t verticalSpeed, int32_t horizontalSpeed,
                             const std::optional<SkillEffect>& effect) {
    Balls.push_back(std::make_unique<Ball>(x, y, verticalSpeed, horizontalSpeed, *this, effect));
}

bool GameObjectGrid::TryBatHit(int32_t x, int32_t y, double force, int32_t direction,
                               const std::optional<SkillEffect>& effect) {
    for (auto& ball : Balls) {
        if (ball->TryBatHit(x, y, force, direction, effect)) {
            // Balls are tried in the order they were added and only the first in reach takes the
            // hit; a swing that reaches none is fined instead.
            Globals::PointCounter().IdleSwings = 0;
            return true;
        }
    }
    Globals::PointCounter().ApplySwingingFine();
    return false;
}

bool GameObjectGrid::TryCatch(int32_t x, int32_t y) {
    for (auto at = Balls.begin(); at != Balls.end(); ++at) {
        Ball& ball = **at;
        if (std::abs(x - ball.X) > CatchReach || std::abs(y - ball.Y) > CatchReach) continue;
        S::PlayAt("Player/BallCatched" + std::to_string(RandomSource::Next(1, 3)) + ".ogg", x, y);
        if (ball.LoopSlot) ball.LoopSlot->Destroy(true);
        // Erasing invalidates the iterator, which is why the method returns right after.
        Balls.erase(at);
        Globals::PointCounter().OnBallCaught();
        return true;
    }
    return false;
}

GameObjectGridCell* GameObjectGrid::GetNearestOccupiedCell(int32_t x, int32_t y) {
    GameObjectGridCell* nearest = nullptr;
    int32_t best = 1000;
    for (GameObjectGridCell* cell : OccupiedCells) {
        double dx = x - cell->X;
        double dy = y - cell->Y;
        // Distances are truncated to whole cells and only a strictly smaller one wins, so from (3,
        // 10) cells at (4, 12) and (5, 11) tie at 2 and the earlier one is kept.
        auto distance = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
        if (distance < best) {
            best = distance;
            nearest = cell;
        }
    }
    return nearest;
}

void GameObjectGrid::StartShadowStrike(int32_t x, int32_t y, const SkillEffect& effect) {
    // The first two values are handed to the projectile; with fewer, std::invalid_argument is
    // thrown before anything is added.
    if (effect.Values.size() < 2) throw std::invalid_argument("The shadow strike needs its range and its hits.");
    Projectiles.push_back(std::make_unique<Projectile>(
        x, y, effect.Values[0], ShadowStrikeInterval, effect.Values[1], "Skills/ShadowStrikeLoop.ogg",
        std::vector<std::string>{"Skills/ShadowStrikeHit1.ogg", "Skills/ShadowStrikeHit2.ogg",
                                 "Skills/ShadowStrikeHit3.ogg"},
        *this));
}

void GameObjectGrid::SetPaused(bool paused) {
    // Pausing freezes the timers behind effect ticks and spawning, object vanishing, ball steps
    // and destroy-sound delays, so no time passes for them while paused.
    TickTimer.Paused = paused;
    for (GameObjectGridCell* cell : OccupiedCells) cell->Object->HitTimer.Paused = paused;
    for (auto& ball : Balls) ball->VerticalTimer.Paused = ball->HorizontalTimer.Paused = paused;
    for (auto& destroyed : DestroyedGameObjects) destroyed->Timer.Paused = paused;
}

void GameObjectGrid::Pause() { SetPaused(true); }

void GameObjectGrid::Resume() { SetPaused(false); }

}  // namespace vantorel
