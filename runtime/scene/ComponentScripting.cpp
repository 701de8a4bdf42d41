/*
 * Gives neutral answers about scripts while no scripting bridge is installed, and holds the one
 * global pointer through which callers reach the current implementation. That pointer starts at a
 * built-in default object and falls back to it on null, so GetComponentScripting always has an
 * object to return.
 */
#include "runtime/scene/ComponentScripting.h"

#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
// Constant initialization makes both ready before any static constructor runs, so an early
// GetComponentScripting call already works.
constinit IComponentScripting g_NoComponentScripting;
constinit IComponentScripting* g_ComponentScripting = &g_NoComponentScripting;
} // namespace

IComponentScripting::~IComponentScripting() = default;

Object* IComponentScripting::FindScriptForClass(ScriptingClassPtr)
{
    return nullptr;
}

ScriptingClassPtr IComponentScripting::FindScriptClassByName(const char*)
{
    return nullptr;
}

Object* IComponentScripting::CreateScriptForClass(ScriptingClassPtr)
{
    return nullptr;
}

int IComponentScripting::GetScriptStatus(Object*)
{
    return 0;
}

bool IComponentScripting::IsEditorScript(Object*)
{
    return false;
}

const char* IComponentScripting::GetScriptName(Object*)
{
    return "";
}

ScriptingClassPtr IComponentScripting::GetScriptClass(Object*)
{
    return nullptr;
}

ScriptingClassPtr IComponentScripting::ClassIDToScriptingClass(int32_t)
{
    return nullptr;
}

bool IComponentScripting::IsScriptBehaviourClass(ScriptingClassPtr)
{
    return false;
}

const char* IComponentScripting::GetClassName(ScriptingClassPtr)
{
    return "";
}

int32_t IComponentScripting::EngineClassIDOf(ScriptingClassPtr scriptClass)
{
    // Goes through the virtual GetClassName, so an implementation that overrides only that method
    // changes the result here too.
    return GetObjectRegistry().ClassIDOfName(GetClassName(scriptClass));
}

const char* IComponentScripting::GetClassNamespace(ScriptingClassPtr)
{
    return "";
}

bool IComponentScripting::IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base)
{
    // Without ancestry data only identity counts, and null is a subclass of nothing, not even of
    // null.
    return scriptClass != nullptr && scriptClass == base;
}

ScriptingClassPtr IComponentScripting::GetDisallowMultipleAncestor(ScriptingClassPtr)
{
    return nullptr;
}

void IComponentScripting::GetRequiredComponentTypes(ScriptingClassPtr, dynamic_array<ScriptingClassPtr>& out)
{
    // The caller may pass an array that was used before; entries left in it would read as
    // requirements.
    out.clear();
}

ScriptingClassPtr IComponentScripting::GetBehaviourScriptClass(Component*)
{
    return nullptr;
}

void IComponentScripting::SetScript(Component*, ScriptingClassPtr, Object*) {}

IComponentScripting& GetComponentScripting()
{
    return *g_ComponentScripting;
}

void SetComponentScripting(IComponentScripting* componentScripting)
{
    g_ComponentScripting = componentScripting != nullptr ? componentScripting : &g_NoComponentScripting;
}
