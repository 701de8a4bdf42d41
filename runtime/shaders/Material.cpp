#include "runtime/shaders/Material.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"

IMPLEMENT_OBJECT_CLASS(Material, &Material::InitializeClass, nullptr, &Material::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Material)

namespace
{
IMaterialForms g_NoMaterialForms;
IMaterialForms* g_MaterialForms = &g_NoMaterialForms;
// By instance ID: a default material destroyed (a level's unload of unused
// objects, a test) is made again on its next use.
int32_t g_DefaultMaterial = 0;
int32_t g_DefaultStandardMaterial = 0;
constexpr int kHiddenNeverSaved = 61;
// What a material's shared data adds to its sheet, in bytes.
constexpr int64_t kSharedMaterialDataSize = 176;

Material* FindDefault(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_object_cast<Material>(FindLiveObjectByInstanceID(instanceID)) : nullptr;
}

void ClearMaterialCaches(void* owner)
{
    static_cast<Material*>(owner)->ClearPassCaches();
}
} // namespace

IMaterialForms& GetMaterialForms()
{
    return *g_MaterialForms;
}

void SetMaterialForms(IMaterialForms* forms)
{
    g_MaterialForms = forms != nullptr ? forms : &g_NoMaterialForms;
}

SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : ThreadSharedObject(), shader(source.shader), properties(kMemMaterial, source.properties),
      keywords(source.keywords), shadowCasterKey(source.shadowCasterKey), stateKey(source.stateKey),
      flags(source.flags & 7u)
{
}

Material::Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_CacheNode.owner = this;
    m_CacheNode.clear = &ClearMaterialCaches;
}

Material::~Material()
{
    UnlinkMaterialCacheNode(m_CacheNode);
    if (m_SharedData != nullptr)
        ThreadSharedObject::Release(m_SharedData, kMemMaterial);
    m_SharedData = nullptr;
}

namespace
{
// Unused-asset collection: the shader and every saved texture.
void WalkMaterial(Object& object, bool, UnusedAssetCollector& collector)
{
    const Material& material = static_cast<const Material&>(object);
    collector.MarkInstanceID(material.GetShaderInstanceID());
    for (const auto& [name, texEnv] : material.GetSavedProperties().m_TexEnvs)
        collector.MarkInstanceID(texEnv.m_Texture.GetInstanceID());
}
} // namespace

void Material::InitializeClass()
{
    UnusedAssetCollector::RegisterWalker(Material::kClassID, &WalkMaterial);
}

void Material::CleanupClass()
{
    g_DefaultMaterial = 0;
    g_DefaultStandardMaterial = 0;
}

int64_t Material::GetAdditionalMemorySize() const
{
    int64_t size = Super::GetAdditionalMemorySize();
    if (m_SharedData != nullptr && (m_SharedData->flags & SharedMaterialData::kBuilt) != 0)
        size += int64_t(m_SharedData->properties.GetSerializedSize()) + kSharedMaterialDataSize;
    return size;
}

// Only the material's own reference goes: a render node may still hold the
// shared data and releases it when it is done.
void Material::ReleaseOnMainThread()
{
    if (m_SharedData != nullptr)
        ThreadSharedObject::Release(m_SharedData, kMemMaterial);
    m_SharedData = nullptr;
    UnlinkMaterialCacheNode(m_CacheNode);
    Super::ReleaseOnMainThread();
}

SharedMaterialData& Material::GetSharedMaterialData()
{
    if (m_SharedData == nullptr)
        m_SharedData = TavroNew<SharedMaterialData>(kMemMaterial);
    return *m_SharedData;
}

void Material::UnshareMaterialData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = TavroNew<SharedMaterialData>(kMemMaterial, *m_SharedData);
    ThreadSharedObject::Release(m_SharedData, kMemMaterial);
    m_SharedData = copy;
}

Shader* Material::ResolvedShaderOrError() const
{
    Shader* shader = m_Shader.Get();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

Shader* Material::GetShader() const
{
    return ResolvedShaderOrError();
}

void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ClearProperties();
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    GetSharedMaterialData().shader = m_Shader.Get();
    if (m_Shader.Get() == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    KeywordStringToSet(m_ShaderKeywords, GetSharedMaterialData().keywords);
    BuildProperties();
}

void Material::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    UnshareMaterialData();
    KeywordStringToSet(m_ShaderKeywords, GetSharedMaterialData().keywords);
    ClearProperties();
    BuildProperties();
}

void Material::ClearProperties()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties.Clear(true);
    data.flags |= SharedMaterialData::kValuesChanged;
    data.flags &= ~uint32_t(SharedMaterialData::kBuilt);
}

void Material::BuildProperties()
{
    Shader* shader = ResolvedShaderOrError();
    if (shader == nullptr)
        return;
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    Tintforge::ParsedShader* form = shader->GetParsedForm();
    const ShaderPropertySheet* defaults =
        form != nullptr ? g_MaterialForms->DefaultProperties(*form) : nullptr;
    if (defaults != nullptr)
    {
        data.properties.CopyFrom(*defaults);
        m_SavedProperties.AddFromSheet(data.properties);
    }
    m_SavedProperties.AssignToSheet(data.properties);
    data.shader = shader;
    data.flags |= SharedMaterialData::kBuilt;
    UpdateStateKeys();
}

void Material::UpdateStateKeys()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.flags &= ~uint32_t(SharedMaterialData::kKeysStale);
    data.shadowCasterKey = 0;
    data.stateKey = 0;
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || !(data.flags & SharedMaterialData::kBuilt) || shader->GetParsedForm() == nullptr)
        return;
    data.stateKey = g_MaterialForms->StateKey(*shader->GetParsedForm(), data.properties,
                                              GetPassApplyContext().globalProperties);
}

void Material::RefreshSavedPropertiesFromShader()
{
    if (m_SharedData != nullptr && (m_SharedData->flags & SharedMaterialData::kBuilt))
        return;
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return;
    if (const ShaderPropertySheet* defaults = g_MaterialForms->DefaultProperties(*shader->GetParsedForm()))
        m_SavedProperties.AddFromSheet(*defaults);
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    BuildProperties();
    m_CustomRenderQueue = -1;
    ClearPassCaches();
}

void Material::NotePropertyChanged(int32_t name)
{
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || m_SharedData == nullptr || !(m_SharedData->flags & SharedMaterialData::kBuilt))
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    // Without the compiler's lists of state and shadow-caster properties every
    // change may move the keys.
    Tintforge::ParsedShader* form = shader->GetParsedForm();
    if (form == nullptr || g_MaterialForms->MovesKeys(*form, *shader, name))
        m_SharedData->flags |= SharedMaterialData::kKeysStale;
}

void Material::SetFloat(int32_t name, float value)
{
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    UnshareMaterialData();
    GetSharedMaterialData().flags |= SharedMaterialData::kValuesChanged;
    GetSharedMaterialData().properties.SetFloat(name, false, value);
    NotePropertyChanged(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    UnshareMaterialData();
    GetSharedMaterialData().flags |= SharedMaterialData::kValuesChanged;
    GetSharedMaterialData().properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    NotePropertyChanged(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale[0] = scale.x;
        saved->second.m_Scale[1] = scale.y;
        saved->second.m_Offset[0] = offset.x;
        saved->second.m_Offset[1] = offset.y;
    }
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    UnshareMaterialData();
    GetSharedMaterialData().flags |= SharedMaterialData::kValuesChanged;
    GetSharedMaterialData().properties.SetTextureScaleOffset(name, scale.x, scale.y, offset.x, offset.y);
    NotePropertyChanged(name);
}

void Material::SetTexture(int32_t name, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return;
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    UnshareMaterialData();
    GetSharedMaterialData().flags |= SharedMaterialData::kValuesChanged;
    GetSharedMaterialData().properties.SetTexture(name, texture);
    NotePropertyChanged(name);
}

float Material::GetFloat(int32_t name)
{
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int position = sheet.FindPosition(ShaderPropertySheet::kTypeFloat, name);
    return position >= 0 ? sheet.GetFloat(position) : 0.0f;
}

ColorRGBAf Material::GetColor(int32_t name)
{
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int position = sheet.FindPosition(ShaderPropertySheet::kTypeVector, name);
    if (position < 0)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f value = sheet.GetVector(position);
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}

Texture* Material::GetTexture(int32_t name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Get() : nullptr;
}

Vector4f Material::GetTextureScaleAndOffset(int32_t name)
{
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int position = sheet.FindPosition(ShaderPropertySheet::kTypeTexture, name);
    if (position >= 0)
    {
        const SheetTextureValue* value = sheet.GetTextureValue(sheet.GetValueOffset(position));
        if (value->scaleOffset < 0)
            return Vector4f(1, 1, 0, 0);
        return *sheet.GetVectorValue(value->scaleOffset);
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale[0], saved->second.m_Scale[1], saved->second.m_Offset[0],
                        saved->second.m_Offset[1]);
    return Vector4f(1, 1, 0, 0);
}

bool Material::HasProperty(int32_t name)
{
    if (!(GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        BuildProperties();
    return GetSharedMaterialData().properties.HasProperty(name);
}

int Material::GetRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = ResolvedShaderOrError();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return 2000;
    return g_MaterialForms->Queue(*shader->GetParsedForm());
}

int32_t Material::GetTag(int32_t tag) const
{
    auto found = m_TagMap.find(tag);
    return found != m_TagMap.end() ? found->second : -1;
}

void Material::EnableKeyword(const char* name)
{
    UnshareMaterialData();
    const int32_t index = ShaderKeywordMap::Create(name);
    ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    if (keywords.IsEnabled(index))
        return;
    keywords.Enable(index);
    KeywordSetToString(keywords, m_ShaderKeywords);
    GetSharedMaterialData().flags |= SharedMaterialData::kKeysStale;
}

void Material::DisableKeyword(const char* name)
{
    UnshareMaterialData();
    const int32_t index = ShaderKeywordMap::Create(name);
    ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    if (!keywords.IsEnabled(index))
        return;
    keywords.Disable(index);
    KeywordSetToString(keywords, m_ShaderKeywords);
    GetSharedMaterialData().flags |= SharedMaterialData::kKeysStale;
}

int Material::GetPassCount() const
{
    Shader* shader = ResolvedShaderOrError();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return 0;
    return g_MaterialForms->PassCount(*shader->GetParsedForm());
}

const VertexChannelsInfo* Material::SetPass(int pass, PassApplyContext& context, int subShader)
{
    Shader* shader = ResolvedShaderOrError();
    if (shader == nullptr || shader->GetParsedForm() == nullptr)
        return nullptr;
    Tintforge::Pass* chosen = g_MaterialForms->Pass(*shader->GetParsedForm(), subShader, pass);
    if (chosen == nullptr)
        return nullptr;
    return ApplyPass(*chosen, context, *shader, pass);
}

const VertexChannelsInfo* Material::ApplyPass(Tintforge::Pass& pass, PassApplyContext& context,
                                              Shader& shader, int)
{
    const ShaderKeywordSet saved = context.keywords;
    SharedMaterialData& data = GetSharedMaterialData();
    context.keywords.Add(data.keywords);
    if (!(data.flags & SharedMaterialData::kBuilt))
        BuildProperties();
    if (GetSharedMaterialData().flags & SharedMaterialData::kKeysStale)
        UpdateStateKeys();
    if (GetSharedMaterialData().flags & SharedMaterialData::kValuesChanged)
        ClearPassCaches();
    if (GfxDevice* device = CurrentGfxDevice())
        device->AddSetPassCall();
    const VertexChannelsInfo* channels = g_MaterialForms->ApplyPass(
        pass, GetSharedMaterialData().stateKey, GetSharedMaterialData().properties, context, shader);
    context.keywords = saved;
    return channels;
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    SharedMaterialData& data = GetSharedMaterialData();
    if (!(data.flags & SharedMaterialData::kBuilt))
        BuildProperties();
    if (GetSharedMaterialData().flags & SharedMaterialData::kKeysStale)
        UpdateStateKeys();
    if (GetSharedMaterialData().flags & SharedMaterialData::kValuesChanged)
        ClearPassCaches();
    m_SharedData->AddRef();
    return m_SharedData;
}

void Material::ClearPassCaches()
{
    UnlinkMaterialCacheNode(m_CacheNode);
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedData->flags &= ~uint32_t(SharedMaterialData::kValuesChanged);
}

void Material::CopySettingsFrom(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this)
        m_TagMap = source.m_TagMap;
    m_LightmapFlags = source.m_LightmapFlags;
    UnshareMaterialData();
    if (source.m_SharedData != nullptr)
        GetSharedMaterialData().keywords = source.m_SharedData->keywords;
}

Material* Material::NewMaterialObject(int loadMode, MemLabelId label)
{
    Material* material =
        static_cast<Material*>(CreateObjectOfClass(kClassID, 0, label, kCreateObjectDefault));
    material->Reset();
    material->OnLoaded(loadMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = NewMaterialObject();
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = shader;
    material->GetSharedMaterialData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = CreateMaterial(source.m_Shader.Get(), hideFlags);
    material->SetName(source.GetName());
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, bool quiet)
{
    if (material == nullptr)
        material = GetDefaultStandardMaterial();
    if (material->m_InstanceOwner == rendererInstanceID)
        return material;
    (void)quiet; // the player always plays: the edit-mode warning never applies here
    if (!(material->GetSharedMaterialData().flags & SharedMaterialData::kBuilt))
        material->BuildProperties();
    Material* copy = NewMaterialObject();
    EngineString name = EngineString(material->GetName()) + " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_InstanceOwner = rendererInstanceID;
    if (copy->m_SharedData != nullptr)
        ThreadSharedObject::Release(copy->m_SharedData, kMemMaterial);
    copy->m_SharedData = material->m_SharedData != nullptr
                             ? TavroNew<SharedMaterialData>(kMemMaterial, *material->m_SharedData)
                             : nullptr;
    copy->CopySettingsFrom(*material);
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

Material* Material::GetDefaultMaterial()
{
    if (Material* material = FindDefault(g_DefaultMaterial))
        return material;
    Material* material = NewMaterialObject();
    material->SetHideFlags(kHiddenNeverSaved);
    g_DefaultMaterial = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultStandardMaterial()
{
    if (Material* material = FindDefault(g_DefaultStandardMaterial))
        return material;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(EngineString("Standard"));
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = CreateMaterial(shader, kHiddenNeverSaved);
    g_DefaultStandardMaterial = material->GetInstanceID();
    return material;
}
