#pragma once

#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/scripting/ScriptingManager.h"

// The player's scripting manager (slot 5): the project's script assemblies and
// their images on top of the class maps. Index 0 of the assembly names is the
// engine's own managed assembly.
class PravikManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(PravikManager, ScriptingManager, 116)
    DECLARE_OBJECT_SERIALIZE()
public:
    using AssemblyNames = std::vector<EngineString, LabelAllocator<EngineString, kMemScriptManager>>;

    PravikManager(MemLabelId label, ObjectCreationMode mode);
    ~PravikManager() override;

    // Opens the images, registers the managed unhandled-exception catcher,
    // builds the core classes and the class table and installs the log hook.
    void OnLoaded(int awakeMode) override;

    ScriptingClassPtr FindClass(const char* nameSpace, const char* name) const override;

    // Null for an index outside the list, an empty name or an assembly that
    // could not be opened.
    ScriptingImagePtr GetAssemblyImage(int index) const;
    // -1 when the image is none of the manager's.
    int GetAssemblyIndexOfImage(ScriptingImagePtr image) const;
    int GetAssemblyCount() const { return int(m_AssemblyNames.size()); }

    AssemblyNames& GetAssemblyNames() { return m_AssemblyNames; }
    const AssemblyNames& GetAssemblyNames() const { return m_AssemblyNames; }

private:
    void LoadAssemblyImages();
    template <class TransferFunction> void TransferScripts(TransferFunction& transfer);

    AssemblyNames m_AssemblyNames;
    std::vector<ScriptingImagePtr, LabelAllocator<ScriptingImagePtr, kMemScriptManager>> m_AssemblyImages;
};

PravikManager& GetPravikManager();
PravikManager* GetPravikManagerPtr();

template <class TransferFunction> void PravikManager::TransferScripts(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A set's elements cannot change in place: remap into a new set.
        ScriptSet remapped;
        for (ScriptAssetReference reference : m_Scripts)
        {
            transfer.TransferPPtr(reference.instanceID);
            remapped.insert(reference);
        }
        if (transfer.IsWritingBack())
            m_Scripts.swap(remapped);
    }
    else
    {
        transfer.Transfer(m_Scripts, "m_Scripts");
    }
}

template <class TransferFunction> void PravikManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferScripts(transfer);
    TRANSFER(m_AssemblyNames);
}
