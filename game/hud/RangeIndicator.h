#pragma once
// The small behaviours of the battle screen: the placement marker (the
// preview of a kind chosen for building, tinted by whether the spot is
// acceptable, with direction arrows), a placed trap's range indicator (its
// range area as a sliced sprite, and a barracks' rally cell), an object that
// destroys itself when told to, and an object that keeps turning.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Array.h"

namespace game
{

class Trap;
class px2dBaseSprite;
class px2dSlicedSprite;

class PlacementMarker final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PlacementMarker, TavroEngine::PravikBehaviour)
public:
    static constexpr TavroEngine::Color kAcceptedTint{0.0f, 1.0f, 1.0f, 0.75f};
    static constexpr TavroEngine::Color kRefusedTint{1.0f, 0.0f, 1.0f, 0.75f};
    static constexpr TavroEngine::Color kIdleArrow{0.5f, 0.5f, 0.5f, 0.5f};
    static constexpr TavroEngine::Color kChosenArrow{1.0f, 1.0f, 1.0f, 1.0f};

    void Ctor();

    void Show(System::String* previewSprite, bool wall, bool faces);
    void SetRotation(int32_t angle);
    void Hide();
    int32_t get_SelectedDirection() { return selectedDirection; }
    // State -1 changes nothing; 0 accepted (no arrows), any other refused,
    // with the arrows of a directional kind (a wall kind: only the sides the
    // blocked mask leaves clear).
    void SetPlacementState(int32_t state, int32_t blocked);
    // -1 clears the choice; another direction must name a shown arrow.
    void SelectDirection(int32_t chosen);

    px2dBaseSprite* preview;
    pravik::Array<px2dBaseSprite*>* arrows; // arrow i stands for direction i
    bool directional;
    bool wallMounted;
    int32_t selectedDirection;
};

class RangeIndicator final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(RangeIndicator, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kMarkerName = "RallyMarker";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Awake();
    bool IsShown();
    void Show();
    void Hide();
    // Fits the sliced sprite to the trap's range area and moves to its
    // centre (keeping z); shows the rally marker for a barracks only.
    void Attach(Trap* owner);
    // The sliced sprite of its object and the named child.
    void CacheParts();

    px2dSlicedSprite* sprite;
    Trap* trap;
    TavroEngine::Transform* marker;
};

class SelfDestroyer final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SelfDestroyer, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void DestroySelf();
};

class Rotator final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Rotator, TavroEngine::PravikBehaviour)
public:
    void Ctor();
    void Update();

    float speed; // degrees per second about the local y axis
};

} // namespace game
