// Natives of the managed TavroEngine.Shader, TavroEngine.Material and
// TavroEngine.SortingLayer, and the immediate-mode pass that Material.SetPass
// makes current for GL drawing.
#include <cstdio>

#include "runtime/bindings/rendering/ImmediatePass.h"
#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr uint32_t kSoftVegetationOption = 1;

ImmediatePass g_ImmediatePass;

// What the current quality level makes available to passes drawn from script;
// nothing before the settings exist, so passes that need an option are refused.
uint32_t CurrentQualityOptions()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() && quality->GetCurrent().softVegetation
               ? kSoftVegetationOption
               : 0;
}

Material& MaterialSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Material>(self);
}

int32_t PropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    EngineString text = ScriptingStringToUTF8(&name);
    FastPropertyName property(text.c_str());
    return property.index;
}

// ---- Shader

ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr || name == nullptr)
        return nullptr;
    return BindingWrapperOf(mapper->FindShader(ScriptingStringToUTF8(&name)));
}
int32_t Shader_get_isSupported(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Shader>(self).IsSupported() ? 1 : 0;
}
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    return PropertyID(name);
}

// ---- Material

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return BindingWrapperOf(MaterialSelf(self).GetShader());
}
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t name, const ColorRGBAf* color)
{
    MaterialSelf(self).SetColor(name, *color);
}
void Material_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, int32_t name, ColorRGBAf* out)
{
    *out = MaterialSelf(self).GetColor(name);
}
void Material_SetTexture(ScriptingObjectPtr self, int32_t name, ScriptingObjectPtr texture)
{
    MaterialSelf(self).SetTexture(name, OptionalBindingObject<Texture>(texture));
}
ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t name)
{
    return BindingWrapperOf(MaterialSelf(self).GetTexture(name));
}
void Material_Internal_GetTextureScaleAndOffset(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                Vector4f* out)
{
    Material& material = MaterialSelf(self);
    *out = material.GetTextureScaleAndOffset(PropertyID(name));
}
void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name,
                                             const Vector2f* offset)
{
    Material& material = MaterialSelf(self);
    int32_t id = PropertyID(name);
    Vector4f current = material.GetTextureScaleAndOffset(id);
    material.SetTextureScaleAndOffset(id, Vector2f(current.x, current.y), *offset);
}
void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name,
                                            const Vector2f* scale)
{
    Material& material = MaterialSelf(self);
    int32_t id = PropertyID(name);
    Vector4f current = material.GetTextureScaleAndOffset(id);
    material.SetTextureScaleAndOffset(id, *scale, Vector2f(current.z, current.w));
}
void Material_SetFloat(ScriptingObjectPtr self, int32_t name, float value)
{
    MaterialSelf(self).SetFloat(name, value);
}
int32_t Material_HasProperty(ScriptingObjectPtr self, int32_t name)
{
    return MaterialSelf(self).HasProperty(name) ? 1 : 0;
}
int32_t Material_get_passCount(ScriptingObjectPtr self)
{
    return MaterialSelf(self).GetPassCount();
}

// Whether the current quality level offers every option the pass needs.
bool QualityAllows(Material& material, int pass)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return true;
    Tintforge::Pass* chosen = GetMaterialForms().Pass(*shader->GetParsedForm(), 0, pass);
    uint32_t required = chosen != nullptr && chosen->requiresSoftVegetation != 0 ? kSoftVegetationOption : 0;
    uint32_t available = CurrentQualityOptions();
    return (required & ~available) == 0;
}

int32_t Material_SetPass(ScriptingObjectPtr self, int32_t pass)
{
    Material& material = MaterialSelf(self);
    int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        char message[1024];
        std::snprintf(message, sizeof(message),
                      "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                      pass, material.GetName(), passCount);
        ErrorStringObject(message, material.GetInstanceID());
        return 0;
    }
    if (!QualityAllows(material, pass))
        return 0;
    Shader* shader = material.GetShader();
    g_ImmediatePass.shaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    g_ImmediatePass.channels = material.SetPass(pass, GetPassApplyContext());
    return g_ImmediatePass.channels != nullptr ? 1 : 0;
}
int32_t Material_get_renderQueue(ScriptingObjectPtr self)
{
    return MaterialSelf(self).GetRenderQueue();
}
void Material_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shaderObject)
{
    Shader& shader = GetBindingReceiver<Shader>(shaderObject);
    Material* material = Material::CreateMaterial(&shader, 0);
    ScriptingTieWrapper(self, material);
}
void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr sourceObject)
{
    Material& source = GetBindingReceiver<Material>(sourceObject);
    Material* material = Material::CreateMaterialCopy(source, 0);
    ScriptingTieWrapper(self, material);
}
void Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material& material = MaterialSelf(self);
    material.EnableKeyword(ScriptingStringToUTF8(&keyword).c_str());
}
void Material_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material& material = MaterialSelf(self);
    material.DisableKeyword(ScriptingStringToUTF8(&keyword).c_str());
}

// ---- SortingLayer

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    if (id == 0)
        return 0;
    TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->SortingLayerIndexOfID(uint32_t(id)) : 0;
}

const ScriptingBindingEntry kShaderBindings[] = {
    TAVRO_BINDING(Shader, Find),
    TAVRO_BINDING(Shader, get_isSupported),
    TAVRO_BINDING(Shader, PropertyToID),
};

const ScriptingBindingEntry kMaterialBindings[] = {
    TAVRO_BINDING(Material, get_shader),
    TAVRO_BINDING(Material, INTERNAL_CALL_SetColor),
    TAVRO_BINDING(Material, INTERNAL_CALL_GetColor),
    TAVRO_BINDING(Material, SetTexture),
    TAVRO_BINDING(Material, GetTexture),
    TAVRO_BINDING(Material, Internal_GetTextureScaleAndOffset),
    TAVRO_BINDING(Material, INTERNAL_CALL_SetTextureOffset),
    TAVRO_BINDING(Material, INTERNAL_CALL_SetTextureScale),
    TAVRO_BINDING(Material, SetFloat),
    TAVRO_BINDING(Material, HasProperty),
    TAVRO_BINDING(Material, get_passCount),
    TAVRO_BINDING(Material, SetPass),
    TAVRO_BINDING(Material, get_renderQueue),
    TAVRO_BINDING(Material, Internal_CreateWithShader),
    TAVRO_BINDING(Material, Internal_CreateWithMaterial),
    TAVRO_BINDING(Material, EnableKeyword),
    TAVRO_BINDING(Material, DisableKeyword),
};

const ScriptingBindingEntry kSortingLayerBindings[] = {
    TAVRO_BINDING(SortingLayer, GetLayerValueFromID),
};
} // namespace

ImmediatePass& GetImmediatePass()
{
    return g_ImmediatePass;
}

ScriptingBindingTable GetShaderBindings()
{
    return {kShaderBindings, int(sizeof(kShaderBindings) / sizeof(kShaderBindings[0]))};
}

ScriptingBindingTable GetMaterialBindings()
{
    return {kMaterialBindings, int(sizeof(kMaterialBindings) / sizeof(kMaterialBindings[0]))};
}

ScriptingBindingTable GetSortingLayerBindings()
{
    return {kSortingLayerBindings, int(sizeof(kSortingLayerBindings) / sizeof(kSortingLayerBindings[0]))};
}
