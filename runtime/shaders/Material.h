#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/shaders/MaterialCacheList.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/TavroPropertySheet.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

class Texture;
struct PassApplyContext;
namespace Tintforge
{
class ParsedShader;
class Pass;
} // namespace Tintforge

// A material's rendering view, shared by reference count with render nodes
// and copies: a holder copies it before changing it when others hold it.
class SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint32_t
    {
        kValuesChanged = 1,
        kBuilt = 2,
        kKeysStale = 4,
    };

    SharedMaterialData() : properties(kMemMaterial) {}
    SharedMaterialData(const SharedMaterialData& source);

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    uint32_t shadowCasterKey = 0;
    uint32_t stateKey = 0;
    uint32_t flags = 0;
};

// What materials need of the shader runtime beyond the asset: the default
// property values of a runtime form, its queue and passes, the state key of
// a pass and applying a pass. The shader asset binding installs the
// compiler's at start-up; tests put forms of their own in its place. The
// interface's own answers: no defaults, queue 2000, no passes, key 0, every
// property change may move the keys, and nothing applied.
class IMaterialForms
{
public:
    virtual ~IMaterialForms() = default;
    virtual const ShaderPropertySheet* DefaultProperties(Tintforge::ParsedShader&) { return nullptr; }
    virtual int Queue(Tintforge::ParsedShader&) { return 2000; }
    virtual int PassCount(Tintforge::ParsedShader&) { return 0; }
    virtual Tintforge::Pass* Pass(Tintforge::ParsedShader&, int, int) { return nullptr; }
    virtual uint32_t StateKey(Tintforge::ParsedShader&, const ShaderPropertySheet&,
                              const ShaderPropertySheet&)
    {
        return 0;
    }
    // Whether a change of the property can move the keys: it is among the
    // properties the form's render state reads or its shadow caster uses.
    virtual bool MovesKeys(Tintforge::ParsedShader&, Shader&, int32_t) { return true; }
    virtual const VertexChannelsInfo* ApplyPass(Tintforge::Pass&, uint32_t, const ShaderPropertySheet&,
                                                PassApplyContext&, Shader&)
    {
        return nullptr;
    }
};
// The installed forms (the interface's own when none are); null restores the
// interface's own. The caller keeps ownership.
IMaterialForms& GetMaterialForms();
void SetMaterialForms(IMaterialForms* forms);

// A shader with values for its properties, enabled keywords, an optional
// render queue and a few tags. The saved properties are what files store;
// the shared data holds the sheet shaders read, built from the shader's
// defaults merged with the saved values. Main thread.
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
    DECLARE_OBJECT_SERIALIZE()
public:
    using TagMap = std::map<int32_t, int32_t, std::less<int32_t>,
                            LabelAllocator<std::pair<const int32_t, int32_t>, kMemMaterial>>;

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;
    // The named object's figure, and with built shared data its sheet's
    // stored size and the shared record's 176 bytes.
    int64_t GetAdditionalMemorySize() const override;

    // --- creation ---
    static Material* NewMaterialObject(int loadMode = 4, MemLabelId label = kMemBaseObject);
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // A renderer's private copy (named "<name> (Instance)"); the material
    // itself when it already is that renderer's copy.
    static Material* GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, bool quiet);
    void CopySettingsFrom(const Material& source);

    // --- shader and properties ---
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    void BuildProperties();
    void ClearProperties();
    void UpdateStateKeys();

    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetTexture(int32_t name, Texture* texture);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    Texture* GetTexture(int32_t name) const;
    // (scale x, scale y, offset x, offset y).
    Vector4f GetTextureScaleAndOffset(int32_t name);
    bool HasProperty(int32_t name);

    int GetRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The value ID of a tag, -1 when absent.
    int32_t GetTag(int32_t tag) const;
    void SetTag(int32_t tag, int32_t value) { m_TagMap[tag] = value; }
    const TagMap& GetTagMap() const { return m_TagMap; }
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    int GetPassCount() const;
    int32_t GetInstanceOwner() const { return m_InstanceOwner; }

    // --- rendering ---
    const VertexChannelsInfo* SetPass(int pass, PassApplyContext& context, int subShader = 0);
    const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, PassApplyContext& context, Shader& shader,
                                        int passIndex);
    // Brings the shared data up to date and adds a reference for the caller.
    SharedMaterialData* AcquireSharedMaterialData();
    SharedMaterialData& GetSharedMaterialData();
    void ClearPassCaches();
    void LinkIntoCacheList() { LinkMaterialCacheNode(m_CacheNode); }

    TavroPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TavroPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    // The shader-less default material (hide flags 61).
    static Material* GetDefaultMaterial();
    // The default material for empty slots and for instancing nothing: a
    // material over the script mapper's "Standard", the error shader when
    // that is missing (hide flags 61). Both are made on first use, again
    // when destroyed, and forgotten at the class's clean-up.
    static Material* GetDefaultStandardMaterial();
    static void InitializeClass();
    static void CleanupClass();

private:
    void UnshareMaterialData();
    void NotePropertyChanged(int32_t name);
    void RefreshSavedPropertiesFromShader();
    Shader* ResolvedShaderOrError() const;
    template <class TransferFunction> void TransferSavedProperties(TransferFunction& transfer);
    template <class TransferFunction> void TransferTags(TransferFunction& transfer);

    PPtr<Shader> m_Shader;
    MaterialCacheNode m_CacheNode;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_InstanceOwner = 0;
    TavroPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedData = nullptr;
    TagMap m_TagMap;
};

// Stored forms of the saved properties: names as text, textures with their
// scale and offset.
struct StoredPropertyName
{
    EngineString name;
    bool operator<(const StoredPropertyName& other) const
    {
        return std::strcmp(name.c_str(), other.name.c_str()) < 0;
    }
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
};
struct StoredTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    static const char* GetTypeString() { return "TavroTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};
template <class T> using StoredPropertyMap = std::map<StoredPropertyName, T>;
struct StoredSavedProperties
{
    StoredPropertyMap<StoredTexEnv> m_TexEnvs;
    StoredPropertyMap<float> m_Floats;
    StoredPropertyMap<ColorRGBAf> m_Colors;
    static const char* GetTypeString() { return "TavroPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Shader, "m_Shader");
        for (auto& entry : m_SavedProperties.m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    if constexpr (!TransferFunction::IsReading())
        RefreshSavedPropertiesFromShader();
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    TransferTags(transfer);
    TransferSavedProperties(transfer);
}

template <class TransferFunction> void Material::TransferTags(TransferFunction& transfer)
{
    std::map<EngineString, EngineString> stored;
    if constexpr (!TransferFunction::IsReading())
        for (const auto& entry : m_TagMap)
            stored[Tintforge::GetTagName(entry.first)] = Tintforge::GetTagName(entry.second);
    transfer.Transfer(stored, "stringTagMap");
    if constexpr (TransferFunction::IsReading())
    {
        m_TagMap.clear();
        for (const auto& entry : stored)
            m_TagMap[Tintforge::GetTagID(entry.first.c_str())] = Tintforge::GetTagID(entry.second.c_str());
    }
}

template <class TransferFunction> void Material::TransferSavedProperties(TransferFunction& transfer)
{
    StoredSavedProperties stored;
    if constexpr (!TransferFunction::IsReading())
    {
        for (const auto& entry : m_SavedProperties.m_TexEnvs)
        {
            StoredTexEnv& env = stored.m_TexEnvs[StoredPropertyName{FastPropertyName::GetName(entry.first)}];
            env.m_Texture.SetInstanceID(entry.second.m_Texture.GetInstanceID());
            env.m_Scale = Vector2f(entry.second.m_Scale[0], entry.second.m_Scale[1]);
            env.m_Offset = Vector2f(entry.second.m_Offset[0], entry.second.m_Offset[1]);
        }
        for (const auto& entry : m_SavedProperties.m_Floats)
            stored.m_Floats[StoredPropertyName{FastPropertyName::GetName(entry.first)}] = entry.second;
        for (const auto& entry : m_SavedProperties.m_Colors)
            stored.m_Colors[StoredPropertyName{FastPropertyName::GetName(entry.first)}] = entry.second;
    }
    transfer.Transfer(stored, "m_SavedProperties");
    if constexpr (TransferFunction::IsReading())
    {
        auto index = [](const StoredPropertyName& name)
        {
            int32_t id = -1;
            FastPropertyName::Init(id, name.name.c_str());
            return id;
        };
        m_SavedProperties.m_TexEnvs.clear();
        m_SavedProperties.m_Floats.clear();
        m_SavedProperties.m_Colors.clear();
        for (const auto& entry : stored.m_TexEnvs)
        {
            TavroTexEnv env;
            env.m_Texture.SetInstanceID(entry.second.m_Texture.GetInstanceID());
            env.m_Scale[0] = entry.second.m_Scale.x;
            env.m_Scale[1] = entry.second.m_Scale.y;
            env.m_Offset[0] = entry.second.m_Offset.x;
            env.m_Offset[1] = entry.second.m_Offset.y;
            m_SavedProperties.m_TexEnvs.emplace(index(entry.first), env);
        }
        for (const auto& entry : stored.m_Floats)
            m_SavedProperties.m_Floats.emplace(index(entry.first), entry.second);
        for (const auto& entry : stored.m_Colors)
            m_SavedProperties.m_Colors.emplace(index(entry.first), entry.second);
    }
}
