#pragma once

#include "runtime/foundation/object/Object.h"

// What the object model asks of the scripting bridge to keep an engine object
// and its managed wrapper tied together. The bridge installs its
// implementation when the managed runtime starts; until then the null
// implementation stands in: it hands out no handles and touches no wrapper.
class ScriptingTie
{
public:
    virtual ~ScriptingTie();

    // A handle that keeps the managed object alive (0 = none).
    virtual ScriptingGCHandle GCHandleNew(ScriptingObjectPtr object);
    virtual void GCHandleFree(ScriptingGCHandle handle);
    virtual ScriptingObjectPtr GCHandleGetTarget(ScriptingGCHandle handle);
    // Clears the wrapper's cached pointer to its native object.
    virtual void ObjectClearCachedPtr(ScriptingObjectPtr object);
    // Makes a native function callable from managed code under the name.
    virtual void AddInternalCall(const char* name, const void* function);
};

ScriptingTie& GetScriptingTie();
// Installs the tie; null restores the null implementation. The caller keeps
// ownership and must uninstall before destroying it.
void SetScriptingTie(ScriptingTie* tie);

// Registration of scripting bindings: each subsystem that implements bindings
// adds its table once; RegisterAllBindings passes every entry to the tie.
struct ScriptingBindingEntry
{
    const char* name; // "TavroEngine.Input::GetKeyInt"
    const void* function;
};
// The entry of the managed method TavroEngine.<Class>::<method>, whose native
// is the function Class_method.
#define TAVRO_BINDING(Class, method)                                                                         \
    {                                                                                                        \
        "TavroEngine." #Class "::" #method, reinterpret_cast<const void*>(&Class##_##method)                 \
    }
// Keeps the table pointer (the table must outlive start-up). At most 64 tables.
bool AddScriptingBindingTable(const ScriptingBindingEntry* entries, int count);
// Registers every binding of every added table, once per process.
void RegisterAllBindings();
// Visits every entry of every added table, in registration order.
void VisitScriptingBindings(void (*visit)(const ScriptingBindingEntry& entry, void* userData),
                            void* userData);
