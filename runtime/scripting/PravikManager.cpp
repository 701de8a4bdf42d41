/*
 * Loads the project's script assemblies into the managed domain and answers class and image
 * lookups against them. OnLoaded opens the assemblies first, then builds the class tables, and
 * last installs the log hook that the owning manager's destructor takes down. Names and images
 * share one index, so an assembly that did not open keeps an empty place. The accessors at the end
 * reach the manager through its slot in the manager table.
 */
#include "runtime/scripting/PravikManager.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"

IMPLEMENT_OBJECT_CLASS(PravikManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PravikManager)

namespace
{
// The manager whose load installed the log hook; only it removes the hook.
const PravikManager* g_LogHookOwner = nullptr;
} // namespace

PravikManager::PravikManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

PravikManager::~PravikManager()
{
    if (g_LogHookOwner == this)
    {
        RemoveScriptingLogPreprocessHook();
        g_LogHookOwner = nullptr;
    }
}

void PravikManager::LoadAssemblyImages()
{
    // Filled with nulls up front so that indices hold: if the second of three names is empty,
    // index 2 still refers to the third assembly.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        if (PravikAssembly* assembly =
                pravik_domain_assembly_open(ScriptingGetDomain(), m_AssemblyNames[i].c_str()))
            m_AssemblyImages[i] = pravik_assembly_get_image(assembly);
    }
}

void PravikManager::OnLoaded(int)
{
    // The images come first because FindClass searches them; until then it has nothing to add to
    // the base class's result.
    LoadAssemblyImages();

    // The lookup reports a missing catcher; a null method is never invoked.
    if (ScriptingMethodPtr catcher = ScriptingFindMethodOrLog(
            "TavroEngine.dll", "TavroEngine", "UnhandledExceptionHandler", "RegisterUECatcher"))
    {
        ScriptingInvocation invocation(catcher);
        ScriptingExceptionPtr exception = nullptr;
        // An exception from the registration is taken here and not looked at, so loading goes on.
        invocation.Invoke(&exception);
    }

    BuildCoreScriptingClasses();
    RebuildClassIDToScriptingClass();
    InstallScriptingLogPreprocessHook();
    g_LogHookOwner = this;
}

ScriptingClassPtr PravikManager::FindClass(const char* nameSpace, const char* name) const
{
    if (ScriptingClassPtr klass = ScriptingManager::FindClass(nameSpace, name))
        return klass;
    // Images are searched in index order, so the first one wins where two assemblies define the
    // same full name.
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image != nullptr)
            if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingImagePtr PravikManager::GetAssemblyImage(int index) const
{
    if (index < 0 || size_t(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[size_t(index)];
}

int PravikManager::GetAssemblyIndexOfImage(ScriptingImagePtr image) const
{
    // Places of unopened assemblies hold null, so a null image would otherwise match the first of
    // them.
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return int(i);
    return -1;
}

PravikManager* GetPravikManagerPtr()
{
    Object* manager = GetManagerPtrFromTable(kManagerPravikManager);
    // The class ID must match exactly before the downcast; a manager of another class in the slot
    // gives null.
    if (manager == nullptr || manager->GetClassID() != PravikManager::kClassID)
        return nullptr;
    return static_cast<PravikManager*>(manager);
}

PravikManager& GetPravikManager()
{
    return *GetPravikManagerPtr();
}

ScriptingManager* GetScriptingManagerPtr()
{
    return GetPravikManagerPtr();
}

ScriptingManager& GetScriptingManager()
{
    return *GetScriptingManagerPtr();
}
