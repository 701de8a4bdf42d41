#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/object/PPtr.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstancePackageData.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralTexture;

// A material whose textures the kit generates from a package: the stored
// settings, the processing state every queued job copies, and the life cycle
// of loading, rebuilding, cloning, reloading and release. Main thread; jobs
// work on copies of the state.
class ProceduralMaterial : public Material
{
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, 185)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override {}

    static ProceduralMaterial* CreateProceduralMaterial(MemLabelId label = kMemBaseObject);
    // A renderer's own copy: the same textures until its first rebuild.
    ProceduralMaterial* Clone() const;

    void ResolveReferences();
    void ResolveAlphaSources();
    void RebuildTextures();
    void CloneTexturesAndRebuild();
    static void ReloadAll(bool unload, bool load);
    void TakeComputedState(const ProceduralMaterialState& job);
    void ReleaseLinkedData();
    // False (after the managed exception) when the source data was released.
    bool CheckNotFrozen(const char* operation) const;
    proctex_handle* GetSubstanceHandle() const;

    // Inputs.
    SubstanceInput* FindInput(const char* name);
    bool CanSetInputs() const;
    void SetInputValue(const char* name, float x, float y, float z, float w);
    void ApplyInputValue(SubstanceInput& input, const SubstanceValue& value);
    void UpdateAnimation(float time);

    ProceduralMaterialState& GetState() { return m_State; }
    const ProceduralMaterialState& GetState() const { return m_State; }
    uint32_t GetFlags() const { return m_State.m_Flags; }
    void SetFlags(uint32_t flags) { m_State.m_Flags = flags; }
    bool IsBroken() const { return (m_State.m_Flags & kSubstanceBroken) != 0; }
    bool IsReadable() const { return (m_State.m_Flags & kSubstanceReadable) != 0; }
    int32_t GetLoadingBehavior() const { return m_State.m_LoadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_State.m_LoadingBehavior = behavior; }
    std::vector<SubstanceInput>& GetInputs() { return m_State.m_Inputs; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    const std::vector<PPtr<ProceduralTexture>>& GetTextures() const { return m_Textures; }
    PPtr<SubstanceArchive>& GetSubstancePackage() { return m_SubstancePackage; }
    const EngineString& GetPrototypeName() const { return m_State.m_PrototypeName; }
    void SetPrototypeName(const char* name) { m_State.m_PrototypeName = name; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    int32_t GetPendingComputations() const { return m_PendingComputations; }
    void AddPendingComputations(int32_t delta) { m_PendingComputations += delta; }
    void SetPendingComputations(int32_t count) { m_PendingComputations = count; }
    // The system's load counter when the material was made.
    int32_t GetLoadCounter() const { return m_LoadCounter; }

private:
    int32_t m_PendingComputations = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialState m_State;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0;
    int32_t m_LoadCounter = 0;
};

// The player never registers the module's classes (the module is dormant);
// tests and the benchmark do, before they make procedural objects.
void RegisterSubstanceClasses();
