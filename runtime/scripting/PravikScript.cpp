/*
 * Ties a script asset to a managed class by assembly, namespace and class name. The names come
 * from serialized data or from Init; Rebind then looks the class up and acquires a script cache,
 * which answers for the class and the script type. The script holds one such cache at a time and
 * gives it up on rebinding, on main-thread release and on destruction. Old data that names its
 * assembly differently is converted while it is read.
 */
#include "runtime/scripting/PravikScript.h"

#include <cstring>
#include <type_traits>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

IMPLEMENT_OBJECT_CLASS(PravikScript, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PravikScript)

namespace
{
// Assembly identifiers of data stored before the assembly file names were.
void ConvertAssemblyIdentifier(EngineString& assemblyName, EngineString& nameSpace)
{
    if (assemblyName == "Tavro Engine Special")
    {
        assemblyName = "TavroEngine.dll";
        nameSpace = "TavroEngine";
    }
    else if (assemblyName == "Tavro Editor Special")
    {
        assemblyName = "TavroEditor.dll";
        nameSpace = "TavroEditor";
    }
    else
    {
        // For example, "CSharp" becomes "Assembly - CSharp.dll"; the namespace keeps the value it
        // already has.
        assemblyName = EngineString("Assembly - ") + assemblyName + ".dll";
    }
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

PravikScript::PravikScript(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

PravikScript::~PravikScript()
{
    // Does nothing when ReleaseOnMainThread has already let the cache go.
    ReleaseCache();
}

template <class TransferFunction> void PravikScript::Transfer(TransferFunction& transfer)
{
    // The text and path of the text asset are not part of a script's data.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    // These fields hold no object references, so a remapping pass has nothing to visit.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
        transfer.Transfer(m_ClassName, "m_ClassName", 16);
        transfer.Transfer(m_Namespace, "m_Namespace", 16);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
        if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
        {
            // Data of version 1 or lower carries the old identifier. It is read into
            // m_AssemblyName and then turned into a file name in place, which may also set the
            // namespace.
            if (transfer.FieldVersionAtMost(1))
            {
                transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
                ConvertAssemblyIdentifier(m_AssemblyName, m_Namespace);
            }
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(PravikScript)

void PravikScript::ReleaseOnMainThread()
{
    ReleaseCache();
    Super::ReleaseOnMainThread();
}

void PravikScript::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Bit 0x2 leaves the binding out here; OnLoadedThreaded binds without such a test.
    if ((awakeMode & 0x2) == 0)
        Rebind();
}

void PravikScript::OnLoadedThreaded()
{
    Super::OnLoadedThreaded();
    Rebind();
}

// Sets the names but leaves the script cache as it was, so a later Rebind has to pick up the new
// class.
void PravikScript::Init(const EngineString& text, const char* className, const char* nameSpace,
                        const char* assemblyName, bool isEditorScript)
{
    SetScript(text);
    SetNames(className, nameSpace, assemblyName);
    m_IsEditorScript = isEditorScript;
    static_cast<Hash128&>(m_PropertiesHash) = Hash128();
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->AddScript(*this);
}

void PravikScript::InitFromClass(ScriptingClassPtr klass)
{
    // The runtime names an assembly by its file; the ".dll" is added only
    // where the name does not carry it yet.
    EngineString assembly(OrEmpty(ScriptingClassGetAssemblyName(klass)));
    // The size test goes first: on a shorter name, size() - 4 would wrap around. "Game" becomes
    // "Game.dll", and "Game.dll" stays as it is.
    if (assembly.size() < 4 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0)
        assembly += ".dll";
    Init(EngineString(), OrEmpty(ScriptingClassGetName(klass)), OrEmpty(ScriptingClassGetNamespace(klass)),
         assembly.c_str(), false);
}

void PravikScript::SetNames(const char* className, const char* nameSpace, const char* assemblyName)
{
    m_ClassName = OrEmpty(className);
    m_Namespace = OrEmpty(nameSpace);
    m_AssemblyName = OrEmpty(assemblyName);
}

void PravikScript::Rebind()
{
    RebuildCache(ScriptingFindClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void PravikScript::RebuildCache(ScriptingClassPtr klass)
{
    ReleaseCache();
    m_ScriptCache = AcquireScriptCache(klass, this);
}

void PravikScript::ReleaseCache()
{
    if (m_ScriptCache == nullptr)
        return;
    PravikScriptCache* cache = m_ScriptCache;
    // Cleared before the release, so that code reached from Release sees no cache here and a
    // second ReleaseCache does nothing.
    m_ScriptCache = nullptr;
    cache->Release();
}

ScriptingClassPtr PravikScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int32_t PravikScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeUnbuilt;
}

EngineString PravikScript::GetFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    // Namespace "Game" and class "Player" give "Game.Player"; the early return above avoids a
    // leading dot.
    return m_Namespace + "." + m_ClassName;
}

PravikScript* DynamicCastToScript(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), PravikScript::kClassID))
        return nullptr;
    return static_cast<PravikScript*>(object);
}

PravikScript* CreatePravikScriptForClass(ScriptingClassPtr klass)
{
    PravikScript* script = DynamicCastToScript(
        CreateObjectOfClass(PravikScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // The names must be set before OnLoaded, because Rebind looks the class up by them and does
    // not receive klass.
    script->InitFromClass(klass);
    script->OnLoaded(kAwakeFromLoadCopied);
    return script;
}
