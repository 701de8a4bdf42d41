#include "runtime/graphics/renderers/GraphicsSettings.h"

#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/renderers/RenderingServices.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
constexpr int32_t kInternalMaterialHideFlags = 61;
CameraRegistryLifetime g_RegistryLifetime;

void GraphicsSettingsClassInitialize()
{
    if (g_RegistryLifetime.create != nullptr)
        g_RegistryLifetime.create();
}

void GraphicsSettingsClassCleanup()
{
    if (g_RegistryLifetime.destroy != nullptr)
        g_RegistryLifetime.destroy();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(GraphicsSettings, &GraphicsSettingsClassInitialize, nullptr,
                       &GraphicsSettingsClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

void SetCameraRegistryLifetime(const CameraRegistryLifetime& lifetime)
{
    g_RegistryLifetime = lifetime;
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::ResetAfterAddComponent()
{
    m_Deferred.m_Mode = 1;
    m_DeferredReflections.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
    m_ShaderSettings.useScreenSpaceShadows = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int index)
{
    switch (index)
    {
    case kDeferredReflections:
        return m_DeferredReflections;
    case kLegacyDeferredLighting:
        return m_LegacyDeferred;
    default:
        return m_Deferred;
    }
}

void GraphicsSettings::GetCustomPassMaterial(const BuiltinShaderSettings& settings, int32_t& materialSlot,
                                             int requiredPasses)
{
    int32_t shader = settings.m_Shader.instanceID;
    if (shader == 0)
        return;
    RenderingServices& services = GetRenderingServices();
    int32_t passes = services.GetShaderActivePassCount(shader);
    if (passes < 0)
        return;
    if (passes < requiredPasses)
    {
        char message[96];
        std::snprintf(message, sizeof(message),
                      "This custom render path shader needs to have at least %i passes.", requiredPasses);
        ErrorStringObject(message, shader);
        return;
    }
    if (materialSlot == 0)
        materialSlot = services.CreateMaterialForShader(shader, kInternalMaterialHideFlags);
    else if (services.GetMaterialShader(materialSlot) != shader)
        services.SetMaterialShader(materialSlot, shader);
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    RenderingServices& services = GetRenderingServices();
    for (const ShaderVariantCollectionReference& collection : m_PreloadedShaders)
        if (!collection.IsNull())
            services.WarmUpShaderVariantCollection(collection.instanceID);
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GraphicsSettingsExists();
}

GraphicsSettings* GraphicsSettingsExists()
{
    return static_cast<GraphicsSettings*>(GetManagerFromTable(kManagerGraphicsSettings));
}
