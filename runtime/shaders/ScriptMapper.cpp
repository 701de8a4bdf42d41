/*
 * Answers which shader object a name stands for. The stored map runs from object to name, and
 * RebuildNameIndex turns it round into the index that lookups search, so the index must be rebuilt
 * after a change to the map. A lookup tries the name as given and then its current name from two
 * fixed alias tables. FindShaderDependency serves shaders that name other shaders: it searches
 * either the stored dependency list or the mapper, and parses what it finds. As parsing changes
 * the global current shader name, that name is saved and put back around such work.
 */
#include "runtime/shaders/ScriptMapper.h"

#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/shaders/tintforge/ParseDriver.h"

IMPLEMENT_OBJECT_CLASS(ScriptMapper, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

namespace
{
constexpr int kScriptMapperSlot = 4;
// All five bits of 61 (1, 4, 8, 16, 32) must be set for a shader to count as hidden; one with
// flags 60 is still treated as visible.
constexpr int kMapperHiddenNeverSaved = 61;

// Old shader names and the names they go by now. The first rows keep their
// name under "Legacy Shaders/".
const char* const kLegacyNames[] = {
    "Diffuse",
    "Bumped Specular",
    "Bumped Diffuse",
    "VertexLit",
    "Parallax Specular",
    "Parallax Diffuse",
    "Specular",
    "Diffuse Detail",
    "Decal",
    "Reflective/Bumped Diffuse",
    "Reflective/VertexLit",
    "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse",
    "Reflective/Specular",
    "Reflective/Diffuse",
    "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular",
    "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular",
    "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular",
    "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular",
    "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse",
    "Transparent/VertexLit",
    "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse",
    "Transparent/Specular",
    "Transparent/Diffuse",
    "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit",
    "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse",
    "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse",
};
constexpr int kLegacyRowCount = int(sizeof(kLegacyNames) / sizeof(kLegacyNames[0]));

// Names are compared byte for byte, so the leading space in entries such as " Diffuse" is part of
// the old name. It also keeps that row distinct from "Diffuse" in the table above.
struct ShaderAlias
{
    const char* oldName;
    const char* currentName;
};
const ShaderAlias kRenamedShaders[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// 38 prefixed rows and 40 renamed ones; adding or removing a row has to change this number too.
static_assert(kLegacyRowCount + sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]) == 78,
              "the alias table has 78 rows");

// The current names of the first rows, built once.
const EngineString& LegacyName(int row)
{
    // A slot is filled on first use and not changed afterwards, so the character pointers
    // LookupShaderAlias hands out stay valid. The filling takes no lock.
    static EngineString names[kLegacyRowCount];
    if (names[row].empty())
        names[row] = EngineString("Legacy Shaders/") + kLegacyNames[row];
    return names[row];
}

// Parses a shader that another one refers to, possibly while that other one is itself being
// parsed.
void ParseDependencyIfNeeded(Shader& shader)
{
    if (!shader.NeedsParse())
        return;
    // A copy, not a reference: parsing overwrites the global string, and the outer Shader::Parse
    // still has to read its own name from it.
    const EngineString saved = Tintforge::CurrentShaderName();
    shader.ParseIfNeeded();
    Tintforge::CurrentShaderName() = saved;
}
} // namespace

ScriptMapper::~ScriptMapper() = default;

// Also null when the object in the slot is of another class, as the cast is checked.
ScriptMapper* GetScriptMapper()
{
    return dynamic_object_cast<ScriptMapper>(GetManagerPtrFromTable(kScriptMapperSlot));
}

// Translates a single step and does not check that the result exists: "Diffuse" gives "Legacy
// Shaders/Diffuse", "Alpha/Glossy" gives "Legacy Shaders/Transparent/Specular". The returned text
// has static storage, so the caller does not free it. The name must not be null, since it goes
// straight to strcmp.
const char* LookupShaderAlias(const char* name)
{
    for (int row = 0; row < kLegacyRowCount; ++row)
        if (std::strcmp(name, kLegacyNames[row]) == 0)
            return LegacyName(row).c_str();
    for (const ShaderAlias& alias : kRenamedShaders)
        if (std::strcmp(name, alias.oldName) == 0)
            return alias.currentName;
    return nullptr;
}

// A multimap keeps equal keys in the order they were inserted, so shaders of one name stand in the
// order of their object keys. FindShaderExact relies on that order when it picks the last one.
void ScriptMapper::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const auto& entry : m_Shaders.m_ObjectToName)
        m_NameIndex.emplace(entry.second, entry.first); // after the entries of the same name
}

void ScriptMapper::AddShader(Shader* shader, const EngineString& name)
{
    // A shader that is already in the map keeps its first name, as emplace does not overwrite.
    m_Shaders.m_ObjectToName.emplace(PPtr<Shader>(shader), name);
    RebuildNameIndex();
}

Shader* ScriptMapper::FindShaderExact(const EngineString& name) const
{
    Shader* result = nullptr;
    auto range = m_NameIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // The first resolvable shader is taken whatever its flags, and later ones replace it only
        // when not hidden. For hidden A, visible B, visible C, hidden D the result goes A, B, C
        // and stays C.
        if (result == nullptr ||
            (shader->GetHideFlags() & kMapperHiddenNeverSaved) != kMapperHiddenNeverSaved)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const EngineString& name) const
{
    // The exact name goes first, so a shader that really is called "Diffuse" wins over the one its
    // alias points to.
    if (Shader* shader = FindShaderExact(name))
        return shader;
    const char* alias = LookupShaderAlias(name.c_str());
    return alias != nullptr ? FindShaderExact(EngineString(alias)) : nullptr;
}

Shader* FindShaderDependency(const EngineString& name, dynamic_array<PPtr<Shader>>& dependencies, bool baked)
{
    const EngineString saved = Tintforge::CurrentShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        // In a baked shader the name and its alias count equally: the first entry of the list that
        // matches either one is taken.
        const char* alias = LookupShaderAlias(name.c_str());
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* shader = dependency.Get();
            if (shader == nullptr)
                continue;
            // A shader learns its name by parsing, so an entry has to be parsed before its name
            // can be compared. Entries behind the match are left alone.
            ParseDependencyIfNeeded(*shader);
            const char* shaderName = shader->GetShaderName();
            if (name == shaderName || (alias != nullptr && std::strcmp(alias, shaderName) == 0))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
    {
        result = mapper->FindShader(name);
    }
    Tintforge::CurrentShaderName() = saved;
    if (result == nullptr)
        return nullptr;
    // This matters for a shader from the mapper, which has not been parsed on this path yet.
    ParseDependencyIfNeeded(*result);
    if (!baked)
    {
        // Compared by instance ID, so a shader that the text refers to twice is listed once.
        bool listed = false;
        for (const PPtr<Shader>& dependency : dependencies)
            listed = listed || dependency.GetInstanceID() == result->GetInstanceID();
        if (!listed)
            dependencies.push_back(PPtr<Shader>(result));
    }
    return result;
}
