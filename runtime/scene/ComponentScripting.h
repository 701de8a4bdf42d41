#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Object;
class Component;

// A managed class as the engine sees it: opaque, only the scripting bridge
// looks into it.
struct ScriptingClass;
using ScriptingClassPtr = ScriptingClass*;

// What adding components asks of the scripting bridge about script behaviours
// (class 114) and their script objects. The bridge installs its implementation
// when the managed runtime starts; until then the defaults answer that no
// script exists.
class IComponentScripting
{
public:
    virtual ~IComponentScripting();

    // The script object of a managed class, or null.
    virtual Object* FindScriptForClass(ScriptingClassPtr scriptClass);
    // The managed class of a script object that exists for a class of this name, or null.
    virtual ScriptingClassPtr FindScriptClassByName(const char* name);
    // Makes a script object for a managed class at run time (or returns the existing one).
    virtual Object* CreateScriptForClass(ScriptingClassPtr scriptClass);
    // 0 valid, -1 not compiled, -3 name mismatch, -4 abstract, -5 interface, -6 generic, other: not a
    // behaviour.
    virtual int GetScriptStatus(Object* script);
    virtual bool IsEditorScript(Object* script);
    virtual const char* GetScriptName(Object* script);
    virtual ScriptingClassPtr GetScriptClass(Object* script);
    // The managed class of a native class ID, or null.
    virtual ScriptingClassPtr ClassIDToScriptingClass(int32_t classID);
    // Whether the managed class derives from the managed script-behaviour class.
    virtual bool IsScriptBehaviourClass(ScriptingClassPtr scriptClass);
    virtual const char* GetClassName(ScriptingClassPtr scriptClass);
    // The engine class ID of the class the managed class is named after, or -1.
    virtual int32_t EngineClassIDOf(ScriptingClassPtr scriptClass);
    virtual const char* GetClassNamespace(ScriptingClassPtr scriptClass);
    // True for the class itself, a base, or an interface it implements.
    virtual bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base);
    // The class in the ancestry (the class included) allowed only once per game object, or null.
    virtual ScriptingClassPtr GetDisallowMultipleAncestor(ScriptingClassPtr scriptClass);
    // The types the class declares as required components.
    virtual void GetRequiredComponentTypes(ScriptingClassPtr scriptClass,
                                           dynamic_array<ScriptingClassPtr>& out);
    // The script's class of a script behaviour, or null.
    virtual ScriptingClassPtr GetBehaviourScriptClass(Component* behaviour);
    // Attaches a new script behaviour to its script and class.
    virtual void SetScript(Component* behaviour, ScriptingClassPtr scriptClass, Object* script);
};

IComponentScripting& GetComponentScripting();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetComponentScripting(IComponentScripting* componentScripting);
