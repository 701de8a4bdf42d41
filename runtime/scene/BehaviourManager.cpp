/*
 * Runs one member function over linked behaviours, execution order by execution order, and owns
 * the four global managers that do so. AddBehaviour only ever fills a pending list; CommonUpdate
 * moves pending nodes to the active lists and then makes the calls. The lists link nodes that
 * belong to the behaviours, so destroying a manager unlinks them and frees no behaviour.
 */
#include "runtime/scene/BehaviourManager.h"

namespace
{
BaseBehaviourManager* g_BehaviourManager = nullptr;
BaseBehaviourManager* g_FixedBehaviourManager = nullptr;
BaseBehaviourManager* g_LateBehaviourManager = nullptr;
BaseBehaviourManager* g_UpdateManager = nullptr;

template <class T> BaseBehaviourManager& Ensure(BaseBehaviourManager*& manager)
{
    if (manager == nullptr)
        manager = TavroNew<T>(kMemManager);
    return *manager;
}
} // namespace

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        entry.second.active.clear();
        entry.second.pending.clear();
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    Lists& lists = m_Lists.try_emplace(executionOrder).first->second;
    // Unlinking first turns a repeated add into a move: a node already active goes back to pending
    // and waits for the next pass.
    node.RemoveFromList();
    lists.pending.push_back(node);
}

int BaseBehaviourManager::CountBehaviours() const
{
    int count = 0;
    for (const auto& entry : m_Lists)
        count += entry.second.active.size_slow() + entry.second.pending.size_slow();
    return count;
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*call)())
{
    // Every order is spliced before the first call. A behaviour added by a call therefore waits
    // even if its order comes later in this pass; an order created meanwhile is met with an empty
    // active list.
    for (auto& entry : m_Lists)
        entry.second.active.splice_back(entry.second.pending);

    for (auto& entry : m_Lists)
    {
        // Each node goes back to the active list just before its call, so a
        // node unlinked during the pass, wherever it is, is simply gone.
        List<Behaviour> running;
        running.splice_back(entry.second.active);
        // The head is asked for anew each turn, since the previous call may have unlinked any
        // waiting node.
        while (BehaviourListNode* node = running.first())
        {
            node->RemoveFromList();
            entry.second.active.push_back(*node);
            (node->owner->*call)();
        }
    }
}

BaseBehaviourManager& GetBehaviourManager()
{
    return Ensure<BehaviourManager>(g_BehaviourManager);
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return Ensure<FixedBehaviourManager>(g_FixedBehaviourManager);
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return Ensure<LateBehaviourManager>(g_LateBehaviourManager);
}

BaseBehaviourManager& GetUpdateManager()
{
    return Ensure<UpdateManager>(g_UpdateManager);
}

void CreateBehaviourManagers()
{
    GetBehaviourManager();
    GetFixedBehaviourManager();
    GetLateBehaviourManager();
    GetUpdateManager();
}

void DestroyBehaviourManagers()
{
    for (BaseBehaviourManager** manager :
         {&g_BehaviourManager, &g_FixedBehaviourManager, &g_LateBehaviourManager, &g_UpdateManager})
    {
        TavroDelete(*manager, kMemManager);
        *manager = nullptr;
    }
}
