/*
 * Routes scripting calls about behaviours and the managed heap through one replaceable hooks
 * object, whose base version answers false or does nothing, so the getter has an object to return
 * before any installation.
 */
#include "runtime/scene/LifetimeScriptingHooks.h"

namespace
{
LifetimeScriptingHooks g_DefaultHooks;
LifetimeScriptingHooks* g_Hooks = &g_DefaultHooks;
} // namespace

LifetimeScriptingHooks::~LifetimeScriptingHooks() = default;

bool LifetimeScriptingHooks::IsBehaviourDestructionBegun(Component*)
{
    return false;
}

void LifetimeScriptingHooks::CopyScriptReference(Component*, Component*) {}

void LifetimeScriptingHooks::RunDisableNotifications(Component*) {}

bool LifetimeScriptingHooks::BeginManagedHeapWalk(UnusedAssetCollector&)
{
    return false;
}

void LifetimeScriptingHooks::MarkManagedStaticFields(UnusedAssetCollector&) {}

void LifetimeScriptingHooks::EndManagedHeapWalk(UnusedAssetCollector&) {}

bool LifetimeScriptingHooks::MarkBehaviourManagedReferences(Component*, UnusedAssetCollector&)
{
    return false;
}

LifetimeScriptingHooks& GetLifetimeScriptingHooks()
{
    return *g_Hooks;
}

void SetLifetimeScriptingHooks(LifetimeScriptingHooks* hooks)
{
    // Stores only the pointer, so an installed object must stay alive until another, or null,
    // takes its place.
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}
