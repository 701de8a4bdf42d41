#pragma once
// RouteTrail: a short-lived marker of where enemies will walk: a head with a
// trail renderer that runs from a start tile along a route's flow field to
// the route's end in straight lines between the tiles where the walk turns,
// then turns invisible and goes 0.3 s later. The head moves on unscaled
// time; the trail's length follows the game speed.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class TrailRenderer;
}

namespace game
{

class Tile;

class RouteTrail : public GameBehaviour
{
    PRAVIK_OBJECT(RouteTrail, GameBehaviour)
public:
    static constexpr float kFastSpeed = 6.0f;
    static constexpr float kTrailTime = 0.3f;
    static constexpr float kDepthOffset = -6.0f;
    static constexpr int32_t kSortingOrder = 14;
    static constexpr float kTurnTolerance = 0.08f;

    void Ctor();

    // A clone of the prefab library's trail prefab of the index, set up to
    // walk from the tile; nothing without the prefab or its trail.
    static void Spawn(int32_t prefab, Tile* from, int32_t routeId, int32_t mode, bool flying);
    // Builds the walk; modes 1 and 3 run at the fast speed.
    void Setup(int32_t startRow, int32_t startColumn, int32_t routeId, int32_t mode, bool flying);
    // The tiles from the start along the route (the second flow field from a
    // linked route's junction on); the flying flag picks the flyers' field.
    void Build(int32_t startRow, int32_t startColumn, int32_t routeId, bool flying);
    void UpdateSegmentDuration();
    void Update();

    System::Collections::Generic::List<Tile*>* pathTiles;
    int32_t segmentIndex;
    bool finished;
    float endDelay;
    float speed;
    TavroEngine::TrailRenderer* trail;
    float segmentDuration;
    float segmentElapsed;
};

} // namespace game
