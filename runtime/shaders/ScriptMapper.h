#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/shaders/Shader.h"

// Every shader of the build by the name its text declares, as the global
// managers file stores it, with a name index rebuilt after each read (names
// may repeat). Everything that looks a shader up by name comes here; old
// names are accepted through a fixed alias table. Main thread.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The bit of a transfer's flags that leaves the shader map out unless the
    // shaders are preloaded.
    static constexpr uint32_t kSkipShadersUnlessPreloaded = 1u << 25;

    using ObjectToName = std::map<PPtr<Shader>, EngineString, std::less<PPtr<Shader>>,
                                  LabelAllocator<std::pair<const PPtr<Shader>, EngineString>, kMemShader>>;
    using NameIndex = std::multimap<EngineString, PPtr<Shader>, std::less<EngineString>,
                                    LabelAllocator<std::pair<const EngineString, PPtr<Shader>>, kMemShader>>;

    // The stored form of the shader map.
    struct NameToObjectMap
    {
        ObjectToName m_ObjectToName;

        static const char* GetTypeString() { return "NameToObjectMap"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        }
    };

    ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ScriptMapper() override;

    // The last resolvable shader of the name that is not hidden and never
    // saved (hide flags 61), else the first resolvable one; then the same for
    // the name's alias. Null when neither names a shader.
    Shader* FindShader(const EngineString& name) const;

    // Adds a shader under a name (the builder's and the tests' way to fill it).
    void AddShader(Shader* shader, const EngineString& name);
    const ObjectToName& GetObjectToName() const { return m_Shaders.m_ObjectToName; }
    const NameIndex& GetNameIndex() const { return m_NameIndex; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    void RebuildNameIndex();
    Shader* FindShaderExact(const EngineString& name) const;

    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
    NameIndex m_NameIndex;
};

// The manager of global manager slot 4, or null.
ScriptMapper* GetScriptMapper();
// The current name of an old shader name, or null.
const char* LookupShaderAlias(const char* name);
// A shader a shader's text refers to (fallback, used pass, dependency). Baked
// shaders search their stored dependency list only; others ask the script
// mapper and remember what they found in the list.
Shader* FindShaderDependency(const EngineString& name, dynamic_array<PPtr<Shader>>& dependencies, bool baked);

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const bool skipShaders = (transfer.GetFlags() & kSkipShadersUnlessPreloaded) != 0 && !m_PreloadShaders;
    if (!skipShaders)
    {
        if constexpr (TransferFunction::IsReading())
        {
            NameToObjectMap stored;
            transfer.Transfer(stored, "m_Shaders");
            m_Shaders.m_ObjectToName.clear();
            for (const auto& entry : stored.m_ObjectToName)
                m_Shaders.m_ObjectToName.emplace(entry.first, entry.second);
        }
        else
        {
            transfer.Transfer(m_Shaders, "m_Shaders");
        }
    }
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    if constexpr (TransferFunction::IsReading())
        if (!skipShaders)
            RebuildNameIndex();
}
