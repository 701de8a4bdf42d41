// The battle's own names for effects, each shown by the spawner that fits.
#include <cmath>

#include "game/effects/DungeonDecorator.h"

namespace game
{

namespace
{
// The angle of v in degrees from the x axis, between -180 and 180: (0, 1) gives 90 and (-1, 0)
// gives 180. The length of v does not matter.
float Degrees(TavroEngine::Vector2 v)
{
    return std::atan2(v.y, v.x) * 57.29578f;
}
} // namespace

void DungeonDecorator::EmitSparks(int32_t count, Vector2 point, float speed, Vector2 direction)
{
    if (count < 1)
        return;
    const float along = Degrees(direction);
    // The direction is the middle of a 60-degree fan. The ends are not wrapped: for (-1, 0) they
    // are 150 and 210.
    SpawnShardBurst(point, along - 30.0f, along + 30.0f, speed, count);
}

void DungeonDecorator::EmitOnUnit(Unit* unit, Vector2 direction)
{
    SpawnStuckProjectile(unit, direction);
}

// The first argument is ignored, and count only decides whether anything shows: 1 and 50 both give
// a single flash. A scale of 2 stays 2 when bright and becomes 1 otherwise.
void DungeonDecorator::EmitSparkBurst(int32_t, int32_t count, bool bright, Vector2 point, float scale)
{
    if (count < 1)
        return;
    SpawnHitFlash(point, bright ? scale : scale * 0.5f);
}

void DungeonDecorator::EmitPuffs(int32_t count, Vector2 point)
{
    if (count >= 1)
        SpawnSmokeCloud(point, count, false, 1.0f);
}

void DungeonDecorator::EmitBurst(int32_t count, Vector2 point)
{
    if (count >= 1)
        SpawnShards(point, count);
}

void DungeonDecorator::EmitDirectedBurst(int32_t count, Vector2 point, Vector2 direction)
{
    if (count >= 1)
        SpawnDebrisJet(point, direction, count);
}

void DungeonDecorator::EmitDirectedParticles(int32_t count, float size, Vector2 point, Vector2 direction)
{
    if (count < 1)
        return;
    const float along = Degrees(direction);
    // A narrower fan than EmitSparks makes, 40 degrees wide: (0, 1) gives 70 to 110.
    SpawnShardBurst(point, along - 20.0f, along + 20.0f, size, count);
}

void DungeonDecorator::SpawnDebris(int32_t count, Vector2 point)
{
    if (count >= 1)
        SpawnRubble(point, count);
}

void DungeonDecorator::PlayBlast(Vector2 point, int32_t sortingOrder)
{
    SpawnExplosion(point, sortingOrder);
}

} // namespace game
