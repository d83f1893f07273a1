/*
 * A shadow-strike shot that moves one row (Y + 1) each time Interval ms have passed. The
 * constructor starts its optional loop sound on the object sounds, and Update, called by the grid,
 * carries that sound along and hits and destroys the objects the shot lands beside. Update sets
 * Finished once Range or HitsLeft is spent, after which the grid drops the shot.
 */
#include "game/world/Projectile.h"

#include <cstdlib>
#include <utility>

#include "framework/core/RandomSource.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundManagerSlot.h"
#include "game/common/Globals.h"
#include "game/session/SessionSupport.h"
#include "game/world/GameObjectGrid.h"
#include "game/world/GameObjectMine.h"

namespace vantorel {

using S = SessionSupport;

Projectile::Projectile(int32_t x, int32_t y, int32_t range, int32_t interval, int32_t hits,
                       const std::string& loopSound, std::vector<std::string> hitSounds, GameObjectGrid& grid)
    : HitSounds(std::move(hitSounds)), Grid(&grid), X(x), Y(y), Range(range), Interval(interval), HitsLeft(hits) {
    // An empty name means a silent shot; LoopSlot stays null and Update skips moving the sound.
    if (!loopSound.empty()) {
        LoopSlot = Globals::ObjectSounds()->Play2D(loopSound, x, y, false, 0, 100, 100, 0, false);
    }
}

Projectile::~Projectile() = default;

void Projectile::Update() {
    // Timer restarts only when a step is taken, so a late frame still moves the shot just one row.
    if (Finished || Timer.WholeMilliseconds() < Interval) return;
    Timer.Restart();
    ++Y;
    --Range;
    if (LoopSlot) LoopSlot->UpdateCoordinates(static_cast<float>(X), static_cast<float>(Y), false);
    // Finished is set before the hit scan, so the last row still hits: with Range 1 the shot
    // moves, Range reaches 0, and it still destroys what it lands beside.
    if (Range < 1) Finished = true;
    auto& cells = Grid->OccupiedCells;
    for (std::size_t at = 0; at < cells.size();) {
        GameObjectGridCell* cell = cells[at];
        // In reach means the shot's own row and at most one column either side; a shot at column 6
        // in row 20 reaches columns 5 to 7 of row 20.
        if (std::abs(cell->X - X) > 1 || cell->Y != Y) {
            ++at;
            continue;
        }
        --HitsLeft;
        GameObject& target = *cell->Object;
        target.Hit(0);
        if (!HitSounds.empty()) {
            int32_t pick = wembric::RandomSource::Next(0, static_cast<int32_t>(HitSounds.size()) - 1);
            S::PlayAt(HitSounds[pick], X, Y);
        }
        if (target.IsMine()) {
            // The explosion may remove any number of cells, so the positions in the list can no
            // longer be trusted and the step ends here.
            static_cast<GameObjectMine&>(target).Explode(static_cast<int32_t>(at));
            if (HitsLeft < 1) Finished = true;
            return;
        }
        // The destroyed object leaves the list, so the next one moves into this position.
        Grid->DestroyObject(static_cast<int32_t>(at));
        if (HitsLeft < 1) Finished = true;
    }
}

}  // namespace vantorel
