#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/scripting/ScriptingTypes.h"

class PravikScriptCache;

// The stored hash of a script's serialized layout: sixteen "UInt8" fields.
struct ScriptPropertiesHash : Hash128
{
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The asset that names one script class by assembly, namespace and class
// name, carries its execution order and, once bound, the shared record of the
// class (unbound until its first load or its creation from a class).
class PravikScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(PravikScript, TextAsset, 115)
    DECLARE_OBJECT_SERIALIZE()
public:
    PravikScript(MemLabelId label, ObjectCreationMode mode);
    ~PravikScript() override;

    void ReleaseOnMainThread() override;
    // Binds to the class of the three names unless the mode has bit 0x2.
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override;
    bool HasClassTrait() const override { return true; }
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // Stores the text and the names, clears the properties hash and joins the
    // script manager's set.
    void Init(const EngineString& text, const char* className, const char* nameSpace,
              const char* assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);
    // Finds the class by the three names and takes its record (a missing
    // class gives a record of type -7).
    void Rebind();
    // Releases the old record, then takes the class's.
    void RebuildCache(ScriptingClassPtr klass);

    ScriptingClassPtr GetScriptClass() const;
    // -1 while unbound.
    int32_t GetScriptType() const;
    PravikScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // "namespace.name", or the name alone with an empty namespace.
    EngineString GetFullClassName() const;

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { static_cast<Hash128&>(m_PropertiesHash) = hash; }
    // The names as stored, without binding (the data builder's way).
    void SetNames(const char* className, const char* nameSpace, const char* assemblyName);

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    ScriptPropertiesHash m_PropertiesHash;
    PravikScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};

// The object when it is a script asset (by its class, so that objects a load
// has produced but not yet registered count too); else null.
PravikScript* DynamicCastToScript(Object* object);

// A script asset made at run time for a class that has none: fresh instance
// ID, reset, initialised from the class and bound.
PravikScript* CreatePravikScriptForClass(ScriptingClassPtr klass);

template <class TransferFunction> void ScriptPropertiesHash::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[16] = {
        "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
        "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(bytes[i], kNames[i]);
}
