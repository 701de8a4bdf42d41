#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/scene/Behaviour.h"

// Keeps, per execution order, the behaviours that get one update call, and
// tolerates changes to its lists while it runs them:
// - a behaviour added during a pass waits in the pending list for the next pass;
// - a behaviour removed during a pass (its node unlinked) is not called;
// - within one execution order, behaviours run in the order they joined.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Puts the node at the end of the pending list of the order (unlinked first).
    // Removing is unlinking the node, valid at any time.
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    // Behaviours linked in either list (for tests and diagnostics).
    int CountBehaviours() const;

protected:
    void CommonUpdate(void (Behaviour::*call)());

private:
    struct Lists
    {
        List<Behaviour> active;
        List<Behaviour> pending;
    };
    std::map<int32_t, Lists, std::less<int32_t>, LabelAllocator<std::pair<const int32_t, Lists>, kMemManager>>
        m_Lists;
};

// Update once per frame after the fixed-step loop.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(&Behaviour::Update); }
};

// FixedUpdate once per fixed time step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(&Behaviour::FixedUpdate); }
};

// LateUpdate once per frame after Update and the delayed calls.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(&Behaviour::LateUpdate); }
};

// Update once per frame after the native send-message queue.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(&Behaviour::Update); }
};

// The four managers exist from Behaviour's class initialization to its cleanup.
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
