/*
 * Stores and serializes the project's render-path shaders and shader lists, and turns those
 * settings into materials and warmed-up shader variants. A caller picks a path's settings by index
 * and passes them to GetCustomPassMaterial together with a material slot that the caller keeps
 * between calls. The slot is filled once and afterwards only retargeted when the configured shader
 * changes. Preloaded collections are resolved and warmed up one by one. The single instance is
 * reached through its slot in the manager table.
 */
#include "runtime/graphics/renderers/GraphicsSettings.h"

#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr int32_t kInternalMaterialHideFlags = 61;

// The pass count of the shader's active subshader (0 when it has none); -1
// when the ID does not resolve to a shader.
int32_t ActivePassCount(Shader* shader)
{
    if (shader == nullptr)
        return -1;
    const Tintforge::ParsedShader* form = shader->GetParsedForm();
    const Tintforge::SubShader* active = form != nullptr ? form->GetActiveSubShader() : nullptr;
    return active != nullptr ? int32_t(active->passes.size()) : 0;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(GraphicsSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // One template body serves each transfer type that the macro below instantiates, so names and
    // order agree between them; the base class's fields come first.
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
    // The last field is a single bool, so the stream is padded back to its alignment after it.
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::ResetAfterAddComponent()
{
    // Only the three modes and the screen-space flag are reset; the shader references and both
    // shader lists keep their contents.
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
    int32_t shaderID = settings.m_Shader.instanceID;
    // An ID of 0 means that no shader is configured, which is not an error, so nothing is logged.
    if (shaderID == 0)
        return;
    Shader* shader = PPtr<Shader>(shaderID).Get();
    int32_t passes = ActivePassCount(shader);
    // Only an ID that does not resolve gives a negative count. A shader without an active
    // subshader counts 0 passes and goes on to the error below when at least one is required.
    if (passes < 0)
        return;
    // With 2 passes required, a shader with 1 is reported and rejected, while one with 2 or more
    // is accepted.
    if (passes < requiredPasses)
    {
        // The text with the longest possible int stays under 80 characters, so it fits without
        // being cut.
        char message[96];
        std::snprintf(message, sizeof(message),
                      "This custom render path shader needs to have at least %i passes.", requiredPasses);
        ErrorStringObject(message, shaderID);
        return;
    }
    // A slot whose material no longer exists is treated like an empty one and gets a new material.
    // A living material is kept, so its ID stays the same, and SetShader is called only if the
    // shader differs.
    Material* material = materialSlot != 0 ? PPtr<Material>(materialSlot).Get() : nullptr;
    if (material == nullptr)
        materialSlot = Material::CreateMaterial(shader, kInternalMaterialHideFlags)->GetInstanceID();
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    // Empty entries are skipped and the result is ignored, so a collection that cannot be resolved
    // does not stop the ones after it.
    for (const ShaderVariantCollectionReference& collection : m_PreloadedShaders)
        if (!collection.IsNull())
            WarmUpShaderVariantCollection(collection.instanceID);
}

bool GraphicsSettings::WarmUpShaderVariantCollection(int32_t collectionID)
{
    ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>(collectionID).Get();
    if (collection == nullptr)
        return false;
    collection->WarmUp();
    return true;
}

GraphicsSettings& GetGraphicsSettings()
{
    // The pointer is not checked, so this may be called only once the manager is in the table;
    // code that can run earlier has to test GraphicsSettingsExists.
    return *GraphicsSettingsExists();
}

GraphicsSettings* GraphicsSettingsExists()
{
    // The cast is unchecked: the slot must hold a GraphicsSettings or null.
    return static_cast<GraphicsSettings*>(GetManagerFromTable(kManagerGraphicsSettings));
}
