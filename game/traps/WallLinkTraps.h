#pragma once
// The wall-linked traps: kinds mounted in wall cells that work together. A
// chain started by one of them runs depth-first through every linked trap in
// the orthogonally adjacent wall cells and on through their neighbours,
// reaching each trap once. WallLinkTrap carries the chain; its kinds say what
// the chain does when it reaches them: a trigger starts one, a press strikes
// (wearing down with use), a relay passes it on after a delay and a
// connector flashes and takes the shape of its linked neighbours.
#include "game/traps/Trap.h"

namespace game
{

class WallLinkTrap : public Trap
{
    PRAVIK_OBJECT(WallLinkTrap, Trap)
public:
    static constexpr int32_t kWallCell = 1;

    void Ctor();

    void Start() override;
    // The trap's look for its linked neighbours; nothing in the base.
    virtual void UpdateLinkShape() {}
    // Adds this trap to the chain's list (the chains' own reused one when
    // absent) and, when it passes chains, walks on to the linked neighbours
    // not yet in it: left, right, below, above. False when the list already
    // held this trap.
    virtual bool PropagateChain(List<WallLinkTrap*>* visited);

    // The linked traps around this one, in the walk's order.
    List<WallLinkTrap*>* GetLinkedNeighbours();

    bool passesChain;
    int32_t chainMark;  // the serial of the chain list that last took it in
    int32_t linkNumber; // its number among the board's linked traps when last read, or -1
};

// Fires by itself or on a tap, and starts a new chain at its activation.
class WallTriggerTrap : public WallLinkTrap
{
    PRAVIK_OBJECT(WallTriggerTrap, WallLinkTrap)
public:
    void Ctor() { WallLinkTrap::Ctor(); }

    void OnPositionInput(TavroEngine::Vector2 position) override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
};

// Strikes every unit in its area whenever a chain reaches it; each strike
// wears its damage a tenth of the way down toward nothing, and the wear
// recovers 0.05 each second of rest.
class WallPressTrap : public WallLinkTrap
{
    PRAVIK_OBJECT(WallPressTrap, WallLinkTrap)
public:
    static constexpr float kWearShare = 0.1f;
    static constexpr float kRecovery = 0.05f;

    void Ctor() { WallLinkTrap::Ctor(); }

    void Update() override;
    void OnPositionInput(TavroEngine::Vector2 position) override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    bool PropagateChain(List<WallLinkTrap*>* visited) override;
    // What a strike does now.
    float GetStrikeDamage() { return damageBonus - wear; }

    float wear;
    float wearClock;
};

// Passes a chain on a quarter second after it arrives; a chain arriving
// while it waits is absorbed.
class WallRelayTrap : public WallLinkTrap
{
    PRAVIK_OBJECT(WallRelayTrap, WallLinkTrap)
public:
    static constexpr const char* kRelayRoutine = "RelayRoutine";
    static constexpr float kRelayDelay = 0.25f;

    void Ctor() { WallLinkTrap::Ctor(); }

    bool PropagateChain(List<WallLinkTrap*>* visited) override;
    // The kept chain, passed on now.
    void PassOn();
    pravik::Routine RelayRoutine();

    bool busy;
    List<WallLinkTrap*>* pendingVisited;
};

// Flashes as a chain passes, and shows the shape its linked neighbours make.
// The shape is only its look: gold and bonuses come from the tiers bought.
class WallConnectorTrap : public WallLinkTrap
{
    PRAVIK_OBJECT(WallConnectorTrap, WallLinkTrap)
public:
    // Link patterns (1 left, 2 below, 4 right, 8 above), the most specific
    // first: a cross, a T, a straight piece, a corner, an end. The shape
    // number is 5 for the first down to 1 for the last, 0 for none.
    static constexpr int32_t kPatterns[5] = {0b1111, 0b0111, 0b0101, 0b0011, 0b0001};
    static constexpr const char* kShapeClipFormat = "shape_{0}";

    void Ctor() { WallLinkTrap::Ctor(); }

    void UpdateLinkShape() override;
    bool PropagateChain(List<WallLinkTrap*>* visited) override;

    int32_t linkShape;
    int32_t linkTurns;
};

} // namespace game
