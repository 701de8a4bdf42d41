#pragma once
// RegionOverlay: the scrolling overlay laid over one connected region of
// tiles only flying units cross. Set-up sizes its two edge masks and its
// patterns to the region's bounds; each frame the pattern drifts right and
// up and wraps every tile width.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dTiledSprite;
class px2dUIMask;

class RegionOverlay final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(RegionOverlay, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Setup(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol,
               TavroEngine::Transform* parent);
    void Update();

    TavroEngine::Transform* scroller;
    px2dUIMask* topMask;
    px2dUIMask* rightMask;
    pravik::Array<px2dTiledSprite*>* patterns;
};

} // namespace game
