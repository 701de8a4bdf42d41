/*
 * Keeps the current scripting bridge pointer and supplies the defaults used while none is
 * installed: queries answer false and the other calls do nothing, so callers need no null check.
 */
#include "runtime/scene/LifetimeScripting.h"

namespace
{
constinit ILifetimeScripting g_NoLifetimeScripting;
// Constant initialization sets the pointer before any dynamic initializer runs, so the getter
// already works during static start-up.
constinit ILifetimeScripting* g_LifetimeScripting = &g_NoLifetimeScripting;
} // namespace

ILifetimeScripting::~ILifetimeScripting() = default;

bool ILifetimeScripting::IsBehaviourDestructionBegun(Component*)
{
    return false;
}

void ILifetimeScripting::CopyScriptReference(Component*, Component*) {}

void ILifetimeScripting::RunDisableNotifications(Component*) {}

bool ILifetimeScripting::BeginManagedHeapWalk(UnusedAssetCollector&)
{
    return false;
}

void ILifetimeScripting::MarkManagedStaticFields(UnusedAssetCollector&) {}

void ILifetimeScripting::EndManagedHeapWalk(UnusedAssetCollector&) {}

bool ILifetimeScripting::MarkBehaviourManagedReferences(Component*, UnusedAssetCollector&)
{
    return false;
}

ILifetimeScripting& GetLifetimeScripting()
{
    return *g_LifetimeScripting;
}

void SetLifetimeScripting(ILifetimeScripting* lifetimeScripting)
{
    g_LifetimeScripting = lifetimeScripting != nullptr ? lifetimeScripting : &g_NoLifetimeScripting;
}
