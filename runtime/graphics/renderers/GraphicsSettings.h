#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/graphics/renderers/ObjectReference.h"

// The shader of one built-in render path and its mode (1 on; 0 turns the
// deferred reflections off).
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    ShaderReference m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

struct PlatformShaderSettings
{
    bool useScreenSpaceShadows = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
    }
};

// The project's graphics settings: the shaders of the deferred render paths,
// the always-included shaders, the shader-variant collections warmed up at
// graphics start-up and whether shadows are collected in screen space.
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)
    DECLARE_OBJECT_SERIALIZE()
public:
    // GetBuiltinShaderSettings indices.
    enum BuiltinShaderIndex : int
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
    };

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    void OnLoaded(int) override {}
    void ResetAfterAddComponent() override;
    void Reset() override { ResetAfterAddComponent(); }

    // 1 the deferred reflections, 2 the legacy deferred lighting, any other
    // value the deferred shading.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int index);
    // Fills or retargets the cached material of a path's shader; the slot
    // stays unchanged without a shader or when the shader has too few passes.
    void GetCustomPassMaterial(const BuiltinShaderSettings& settings, int32_t& materialSlot,
                               int requiredPasses);
    void WarmUpPreloadedShaders();
    // Resolves one collection (loading it when it is not in memory yet) and
    // warms it up once; false when the ID names no collection.
    static bool WarmUpShaderVariantCollection(int32_t collectionID);

    bool UseScreenSpaceShadows() const { return m_ShaderSettings.useScreenSpaceShadows; }
    dynamic_array<ShaderReference>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    dynamic_array<ShaderVariantCollectionReference>& GetPreloadedShaders() { return m_PreloadedShaders; }
    PlatformShaderSettings& GetShaderSettings() { return m_ShaderSettings; }

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    dynamic_array<ShaderReference> m_AlwaysIncludedShaders;
    dynamic_array<ShaderVariantCollectionReference> m_PreloadedShaders;
    PlatformShaderSettings m_ShaderSettings;
};

// The manager in its slot of the manager table; GraphicsSettingsExists is null
// before the global managers are loaded.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GraphicsSettingsExists();
