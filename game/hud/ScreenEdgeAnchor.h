#pragma once
// ScreenEdgeAnchor: keeps a HUD element at its screen edge on a device whose
// aspect differs from the 480 x 270 design screen, by shifting it by half the
// extra layout units or stretching it over them. GetOffset gives the same
// shift to code that places things itself (the tutorial's overlays).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/screens/DesignScreen.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

enum class HorizontalAnchor : int32_t
{
    Centre = 0,
    Left = 1,
    Right = 2,
    Stretch = 3,
};
PRAVIK_ENUM(HorizontalAnchor);

enum class VerticalAnchor : int32_t
{
    Top = 0,
    Middle = 1,
    Bottom = 2,
    Stretch = 3,
};
PRAVIK_ENUM(VerticalAnchor);

class ScreenEdgeAnchor final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ScreenEdgeAnchor, TavroEngine::PravikBehaviour)
public:
    static constexpr float kDesignWidth = float(kDesignScreenWidth);   // layout units
    static constexpr float kDesignHeight = float(kDesignScreenHeight); // layout units

    void Ctor();

    // Applies the anchoring, once.
    void Start();
    // The shift of an element anchored so, in layout units; stretching and
    // centring give none.
    static TavroEngine::Vector2 GetOffset(int32_t horizontal, int32_t vertical);
    // The extra layout units of a screen of that many pixels beyond the
    // design screen's aspect: at most one is above 0, both are even. A screen
    // without pixels has none.
    static TavroEngine::Vector2 ExtraUnits(int32_t width, int32_t height);

    HorizontalAnchor horizontal;
    VerticalAnchor vertical;
    float offsetX; // layout units
    float offsetY; // layout units
};

} // namespace game
