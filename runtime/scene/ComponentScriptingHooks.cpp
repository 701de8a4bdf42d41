/*
 * Answers script queries as if no script existed until other hooks are set, and keeps the pointer
 * to the hooks in use. Callers fetch them through GetComponentScriptingHooks and can rely on a
 * non-null target, because setting null selects the default object again.
 */
#include "runtime/scene/ComponentScriptingHooks.h"

#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
ComponentScriptingHooks g_DefaultHooks;
// Starting with the address of the default object spares GetComponentScriptingHooks a null test.
ComponentScriptingHooks* g_Hooks = &g_DefaultHooks;
} // namespace

ComponentScriptingHooks::~ComponentScriptingHooks() = default;

Object* ComponentScriptingHooks::FindScriptForClass(ScriptingClassPtr)
{
    return nullptr;
}

ScriptingClassPtr ComponentScriptingHooks::FindScriptClassByName(const char*)
{
    return nullptr;
}

Object* ComponentScriptingHooks::CreateScriptForClass(ScriptingClassPtr)
{
    return nullptr;
}

int ComponentScriptingHooks::GetScriptStatus(Object*)
{
    return 0;
}

bool ComponentScriptingHooks::IsEditorScript(Object*)
{
    return false;
}

const char* ComponentScriptingHooks::GetScriptName(Object*)
{
    return "";
}

ScriptingClassPtr ComponentScriptingHooks::GetScriptClass(Object*)
{
    return nullptr;
}

ScriptingClassPtr ComponentScriptingHooks::ClassIDToScriptingClass(int32_t)
{
    return nullptr;
}

bool ComponentScriptingHooks::IsScriptBehaviourClass(ScriptingClassPtr)
{
    return false;
}

const char* ComponentScriptingHooks::GetClassName(ScriptingClassPtr)
{
    return "";
}

int32_t ComponentScriptingHooks::EngineClassIDOf(ScriptingClassPtr scriptClass)
{
    // The name comes from the virtual GetClassName, so hooks that override only the name also
    // steer this lookup.
    return GetObjectRegistry().ClassIDOfName(GetClassName(scriptClass));
}

const char* ComponentScriptingHooks::GetClassNamespace(ScriptingClassPtr)
{
    return "";
}

bool ComponentScriptingHooks::IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base)
{
    // A class counts only as a subclass of itself here; the null test keeps two null arguments
    // from matching.
    return scriptClass != nullptr && scriptClass == base;
}

ScriptingClassPtr ComponentScriptingHooks::GetDisallowMultipleAncestor(ScriptingClassPtr)
{
    return nullptr;
}

void ComponentScriptingHooks::GetRequiredComponentTypes(ScriptingClassPtr,
                                                        dynamic_array<ScriptingClassPtr>& out)
{
    // The result replaces what the array held, so a reused array does not carry types over from an
    // earlier query.
    out.clear();
}

ScriptingClassPtr ComponentScriptingHooks::GetBehaviourScriptClass(Component*)
{
    return nullptr;
}

void ComponentScriptingHooks::SetScript(Component*, ScriptingClassPtr, Object*) {}

ComponentScriptingHooks& GetComponentScriptingHooks()
{
    return *g_Hooks;
}

// Only the pointer is stored: the hooks must stay alive until others are set.
void SetComponentScriptingHooks(ComponentScriptingHooks* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}
