#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoredBytes.h"

namespace
{
using Bytes = StoredBytes;

template <class T> Bytes Write(T& value)
{
    return WriteStoredBytes(value);
}

template <class T> bool Read(T& value, const Bytes& bytes)
{
    return ReadStoredBytes(value, bytes);
}

// A material as a file stores it, every field free.
struct StoredMaterial
{
    EngineString name = "stored";
    PPtr<Shader> shader;
    EngineString keywords;
    uint32_t lightmapFlags = 5;
    int32_t customRenderQueue = -1;
    std::map<EngineString, EngineString> tags;
    StoredSavedProperties saved;
    // Entries written as they are, duplicates included.
    std::vector<std::pair<StoredPropertyName, StoredTexEnv>> texEnvs;

    // One list serves both directions, so bytes written by a material can be read into this struct
    // and bytes written from it can be read by a material. Its fields therefore have to match what
    // a material stores.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(shader, "m_Shader");
        transfer.Transfer(keywords, "m_ShaderKeywords");
        transfer.Transfer(lightmapFlags, "m_LightmapFlags");
        transfer.Transfer(customRenderQueue, "m_CustomRenderQueue");
        transfer.Transfer(tags, "stringTagMap");
        // The vector takes the place of the saved texture map under the same field name, since a
        // map could not hold two entries with one key.
        transfer.Transfer(texEnvs, "m_TexEnvs");
        transfer.Transfer(saved.m_Floats, "m_Floats");
        transfer.Transfer(saved.m_Colors, "m_Colors");
    }
};

// A runtime form whose defaults declare "_Color" and "_Glossiness".
struct FakeForm
{
    ShaderPropertySheet defaults{kMemShader};
};
// Created by the fixture's constructor and deleted by its destructor, so each test starts with
// fresh defaults. The fakes below reach the form through this pointer.
FakeForm* g_Form = nullptr;

// Every text gives the one stand-in form.
class FakeShaderForms final : public IShaderForms
{
public:
    Tintforge::ParsedShader* ParseAndBuild(const char*, size_t, dynamic_array<PPtr<Shader>>&, bool, int,
                                           Shader&) override
    {
        // The cast only carries the pointer through an interface that wants a ParsedShader.
        // Nothing may read it as a real one; FakeMaterialForms casts it back.
        return reinterpret_cast<Tintforge::ParsedShader*>(g_Form);
    }
};

// The stand-in form's defaults, at queue 2450.
class FakeMaterialForms : public IMaterialForms
{
public:
    const ShaderPropertySheet* DefaultProperties(Tintforge::ParsedShader& form) override
    {
        // Undoes the cast made in ParseAndBuild, which is valid because the form passed in is
        // g_Form itself.
        return &reinterpret_cast<FakeForm&>(form).defaults;
    }
    int Queue(Tintforge::ParsedShader&) override { return 2450; }
};

class MaterialTest : public ::testing::Test
{
protected:
    // The form and both fakes have to be in place before SetScript, because that is where the
    // shader gets its form. Materials made later take their defaults from it.
    MaterialTest()
    {
        g_Form = new FakeForm;
        g_Form->defaults.SetVector(PropertyID("_Color"), Vector4f(1, 0.5f, 0.25f, 1), true);
        g_Form->defaults.SetFloat(PropertyID("_Glossiness"), false, 0.5f);
        SetShaderForms(&m_ShaderForms);
        SetMaterialForms(&m_MaterialForms);
        m_Shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
        // The text has no influence on the form, as the fake returns g_Form whatever it is given.
        m_Shader->SetScript(EngineString("Shader \"Tests/Material\" { SubShader { Pass { } } }"));
    }
    // Tears down in reverse: materials first, then the shader they refer to, while the fakes are
    // still installed. The form goes last, since the shader was given a pointer to it.
    ~MaterialTest() override
    {
        for (Material* material : m_Materials)
            DeleteObjectLocked(material);
        DeleteObjectLocked(m_Shader);
        SetMaterialForms(&m_SavedMaterialForms);
        SetShaderForms(&m_SavedShaderForms);
        delete g_Form;
    }
    // The fixture deletes what is made here, so a test must not delete it as well.
    Material* Make()
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Materials.push_back(material);
        return material;
    }
    // Hands over a material made some other way, such as an instance or one read from bytes, for
    // the same deletion at the end.
    Material* Keep(Material* material)
    {
        m_Materials.push_back(material);
        return material;
    }

    // Both references are initialized before the constructor's body installs the fakes, so they
    // name the interfaces that were in place earlier. The fakes are members too and still exist
    // while the destructor's body puts the earlier ones back.
    IShaderForms& m_SavedShaderForms = GetShaderForms();
    IMaterialForms& m_SavedMaterialForms = GetMaterialForms();
    FakeShaderForms m_ShaderForms;
    FakeMaterialForms m_MaterialForms;
    ShaderTestDevice m_Device;
    Shader* m_Shader = nullptr;
    std::vector<Material*> m_Materials;
};
} // namespace

TEST_F(MaterialTest, BuildingSavesTheShadersDefaultsAndKeepsUndeclaredSetsOutOfTheSavedProperties)
{
    Material* material = Make();
    // The form declares "_Color", so building the material was enough to save it; nothing has set
    // it here.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(PropertyID("_Color")), 1u);
    EXPECT_FLOAT_EQ(material->GetFloat(PropertyID("_Glossiness")), 0.5f);
    // A declared property is written to both places: the sheet that GetFloat reads and the saved
    // properties that get stored.
    material->SetFloat(PropertyID("_Glossiness"), 0.75f);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Floats[PropertyID("_Glossiness")], 0.75f);
    material->SetFloat(PropertyID("_Undeclared"), 3.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(PropertyID("_Undeclared")), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(PropertyID("_Undeclared")), 0u);
    material->Reset();
    EXPECT_FALSE(material->HasProperty(PropertyID("_Undeclared")));
}

TEST_F(MaterialTest, TheQueueIsTheShadersUntilSetAndSetShaderResetsIt)
{
    Material* material = Make();
    EXPECT_EQ(material->GetRenderQueue(), 2450);
    // Zero is a queue like any other; only -1 means that the shader's own queue applies.
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(material->GetRenderQueue(), 0);
    // Even setting the shader the material already has drops the custom queue.
    material->SetShader(m_Shader);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
}

TEST_F(MaterialTest, KeywordsChangeTheStoredStringOnlyWhenTheirBitChanges)
{
    Material* material = Make();
    // Enabled as B, A, A, the keywords are stored as "TESTS_A TESTS_B": in name order, with the
    // repeated one listed once.
    material->EnableKeyword("TESTS_B");
    material->EnableKeyword("TESTS_A");
    material->EnableKeyword("TESTS_A");
    EXPECT_EQ(material->GetShaderKeywords(), "TESTS_A TESTS_B");
    // This keyword was not enabled, so there is no bit to clear and the string stays as it is.
    material->DisableKeyword("TESTS_C");
    EXPECT_EQ(material->GetShaderKeywords(), "TESTS_A TESTS_B");
    material->DisableKeyword("TESTS_B");
    EXPECT_EQ(material->GetShaderKeywords(), "TESTS_A");
}

TEST_F(MaterialTest, ASharedDataHeldElsewhereIsCopiedBeforeASetterChangesIt)
{
    Material* material = Make();
    // Acquiring adds a reference, so the material no longer owns its data alone. The setter has to
    // move the material to a copy: the new record gets 0.1 while the held one keeps the default
    // 0.5.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetFloat(PropertyID("_Glossiness"), 0.1f);
    EXPECT_NE(&material->GetSharedMaterialData(), held);
    EXPECT_FLOAT_EQ(material->GetFloat(PropertyID("_Glossiness")), 0.1f);
    // A position belongs to one sheet, so it is looked up in the held record and not taken from
    // the material's new one.
    const int position =
        held->properties.FindPosition(ShaderPropertySheet::kTypeFloat, PropertyID("_Glossiness"));
    EXPECT_FLOAT_EQ(held->properties.GetFloat(position), 0.5f);
    // Gives back the reference taken by AcquireSharedMaterialData; the material holds another
    // record by now.
    ThreadSharedObject::Release(held, kMemMaterial);
}

TEST_F(MaterialTest, ApplyingAPassLeavesTheContextsKeywordsAsTheyWere)
{
    Material* material = Make();
    material->EnableKeyword("TESTS_PASS");
    PassApplyContext& context = GetPassApplyContext();
    const ShaderKeywordSet before = context.keywords;
    // One pass, noting the keywords it is applied with.
    class NotingForms final : public FakeMaterialForms
    {
    public:
        int Queue(Tintforge::ParsedShader&) override { return 2000; }
        Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int, int) override
        {
            // The pass is not read as one, because ApplyPass below ignores it. The form's address
            // just serves as a pointer that is not null.
            return reinterpret_cast<Tintforge::Pass*>(&form);
        }
        const VertexChannelsInfo* ApplyPass(Tintforge::Pass&, uint32_t, const ShaderPropertySheet&,
                                            PassApplyContext& applied, Shader&) override
        {
            // The keywords have to be copied during the call: they include the material's own only
            // while the pass is being applied, and SetPass puts the context's set back before it
            // returns.
            seen = applied.keywords;
            return nullptr;
        }
        ShaderKeywordSet seen;
    } forms;
    SetMaterialForms(&forms);
    material->SetPass(0, context);
    // The local forms object is about to go out of scope, so the fixture's fake is installed again
    // before the test ends.
    SetMaterialForms(&m_MaterialForms);
    const ShaderKeywordSet seen = forms.seen;
    EXPECT_TRUE(seen.IsEnabled(ShaderKeywordMap::Create("TESTS_PASS")));
    EXPECT_TRUE(context.keywords == before);
    EXPECT_EQ(m_Device.Device().GetFrameStats().GetCounters().setPassCalls, 1);
}

TEST_F(MaterialTest, AnInstanceIsNamedAfterItsSourceAndComesBackForItsRenderer)
{
    Material* material = Make();
    material->SetName("Stone");
    // The source is not an instance owned by 4242, so this makes a copy, adds the suffix to its
    // name and records the owner.
    Material* copy = Keep(Material::GetInstantiatedMaterial(material, 4242, true));
    EXPECT_STREQ(copy->GetName(), "Stone (Instance)");
    EXPECT_EQ(copy->GetInstanceOwner(), 4242);
    // The copy already belongs to 4242, so the same request returns it unchanged. Without this,
    // repeated requests for one renderer would pile up instances.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, 4242, true), copy);
    EXPECT_EQ(copy->GetSavedProperties().m_Colors.size(), material->GetSavedProperties().m_Colors.size());
}

// The default for empty slots and for instancing nothing is one material over
// the script mapper's "Standard", made again when it is gone; without a
// "Standard" (and here without an error shader) it has no shader.
TEST_F(MaterialTest, TheDefaultStandardMaterialIsMadeOverTheMappersStandardShader)
{
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    mapper->AddShader(m_Shader, EngineString("Standard"));
    // The default material finds "Standard" through the manager table, so the mapper has to be
    // registered before the first request.
    SetManagerPtrInTable(kManagerScriptMapper, mapper);
    Material* standard = Material::GetDefaultStandardMaterial();
    EXPECT_EQ(standard->GetShader(), m_Shader);
    EXPECT_EQ(standard->GetHideFlags(), 61);
    EXPECT_EQ(Material::GetDefaultStandardMaterial(), standard);
    EXPECT_NE(Material::GetDefaultMaterial(), standard);
    // A null source falls back to the standard default; the result is still an instance with its
    // own owner, which the fixture deletes.
    Material* instance = Keep(Material::GetInstantiatedMaterial(nullptr, 4242, true));
    EXPECT_EQ(instance->GetShader(), m_Shader);
    EXPECT_EQ(instance->GetInstanceOwner(), 4242);

    // The default is handed out again as long as it lives, so it has to be deleted before a
    // request can make a new one. It was not given to the fixture, which leaves the deletion to
    // this test.
    DeleteObjectLocked(standard);
    // The table entry is cleared before the mapper is deleted, so that the next request finds no
    // mapper and not a dangling pointer.
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    DeleteObjectLocked(mapper);
    Material* remade = Material::GetDefaultStandardMaterial();
    EXPECT_EQ(remade->GetShaderInstanceID(), 0);
    DeleteObjectLocked(remade);
}

// A built material counts its sheet's stored size and the shared record.
TEST_F(MaterialTest, TheMemorySizeCountsTheBuiltSheetAndTheSharedRecord)
{
    Material* material = Make();
    // The qualified call bypasses the material's own override and gives the base part alone. The
    // expected total adds the sheet's stored size and a fixed 176 to it.
    const int64_t named = material->NamedObject::GetAdditionalMemorySize();
    const SharedMaterialData& data = material->GetSharedMaterialData();
    // Both conditions guard the sum below, which would say nothing about the sheet if its size
    // were zero.
    ASSERT_NE(data.flags & SharedMaterialData::kBuilt, 0u);
    ASSERT_GT(data.properties.GetSerializedSize(), 0u);
    EXPECT_EQ(material->GetAdditionalMemorySize(),
              named + int64_t(data.properties.GetSerializedSize()) + 176);
}

TEST_F(MaterialTest, TheStoredFormRoundTripsInNameOrder)
{
    Material* material = Make();
    material->SetCustomRenderQueue(3000);
    material->SetLightmapFlags(2);
    material->EnableKeyword("TESTS_STORED");
    material->SetTag(Tintforge::GetTagID("RenderType"), Tintforge::GetTagID("Opaque"));
    // These go straight into the saved map, past the setters, with "_Zeta" before "_Alpha" so that
    // insertion order differs from name order.
    material->GetSavedProperties().m_Floats[PropertyID("_Zeta")] = 1.0f;
    material->GetSavedProperties().m_Floats[PropertyID("_Alpha")] = 2.0f;
    Bytes bytes = Write(*material);

    StoredMaterial stored;
    ASSERT_TRUE(Read(stored, bytes));
    std::vector<std::string> names;
    for (const auto& entry : stored.saved.m_Floats)
        names.push_back(entry.first.name.c_str());
    // The default "_Glossiness" joins the two floats added above, so the names read back in the
    // order "_Alpha", "_Glossiness", "_Zeta".
    ASSERT_GE(names.size(), 3u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // The same bytes are read a second time, now into an empty material; OnLoaded follows the read
    // and comes before the values are checked.
    Material* read = Keep(Material::NewMaterialObject());
    ASSERT_TRUE(Read(*read, bytes));
    read->OnLoaded(0);
    EXPECT_EQ(read->GetCustomRenderQueue(), 3000);
    EXPECT_EQ(read->GetLightmapFlags(), 2u);
    EXPECT_EQ(read->GetShaderKeywords(), "TESTS_STORED");
    EXPECT_EQ(read->GetTag(Tintforge::GetTagID("RenderType")), Tintforge::GetTagID("Opaque"));
    EXPECT_FLOAT_EQ(read->GetSavedProperties().m_Floats[PropertyID("_Alpha")], 2.0f);
}

TEST_F(MaterialTest, StoredDuplicatesKeepTheFirstAndCaseVariantTagsShareOneEntry)
{
    StoredMaterial stored;
    StoredTexEnv first;
    // The scales 2 and 3 differ so that the surviving entry can be recognized: the material must
    // end up with 2, the first one written.
    first.m_Scale = Vector2f(2, 2);
    StoredTexEnv second;
    second.m_Scale = Vector2f(3, 3);
    stored.texEnvs.push_back({StoredPropertyName{"_MainTex"}, first});
    stored.texEnvs.push_back({StoredPropertyName{"_MainTex"}, second});
    // The struct's map is keyed by text and stores both spellings. The material's map is keyed by
    // tag ID, which is the same for both, so one entry remains.
    stored.tags["Queue"] = "Geometry";
    stored.tags["queue"] = "Transparent";
    Bytes bytes = Write(stored);
    Material* read = Keep(Material::NewMaterialObject());
    ASSERT_TRUE(Read(*read, bytes));
    ASSERT_EQ(read->GetSavedProperties().m_TexEnvs.size(), 1u);
    EXPECT_FLOAT_EQ(read->GetSavedProperties().m_TexEnvs.begin()->second.m_Scale[0], 2.0f);
    EXPECT_EQ(read->GetTagMap().size(), 1u);
}

// On the compiler's own form: a material's state key covers the properties
// every pass's render state reads, not only the first pass's; changing one
// of them moves the key, changing any other property leaves it.
TEST(MaterialStateKey, CoversTheStatePropertiesOfEveryPass)
{
    ShaderTestDevice device;
    ReportCapture quiet; // text programs carry no program type
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    // A name in brackets, as in ZTest [_ZTest], makes the pass read that state from the material's
    // property. Each pass reads a different one, and "_Gloss" is read by neither.
    ASSERT_TRUE(shader->SetScript(EngineString(R"(Shader "Tests/Keyed" {
Properties {
    _ZTest ("ZTest", Float) = 4
    _Cull ("Cull", Float) = 2
    _Gloss ("Gloss", Float) = 0.5
}
SubShader {
    Pass { ZTest [_ZTest] Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
    Pass { Cull [_Cull] Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
}
})")));
    Material* material = Material::CreateMaterial(shader, 0);
    struct Case
    {
        const char* property;
        float value;
        bool movesKey;
    };
    const Case cases[] = {
        {"_ZTest", 8.0f, true},  // the first pass's state
        {"_Cull", 0.0f, true},   // the second pass's state
        {"_Gloss", 0.9f, false}, // read by no state
    };
    for (const Case& c : cases)
    {
        // Brings the key up to date first, so that a stale flag seen after the setter comes from
        // this case and not from an earlier one.
        material->UpdateStateKeys();
        const uint32_t before = material->GetSharedMaterialData().stateKey;
        material->SetFloat(PropertyID(c.property), c.value);
        // The setter marks the keys as stale and UpdateStateKeys computes them later, so the two
        // effects are checked apart. Taking "_Cull" from 2 to 0 sets the flag and changes the key;
        // taking "_Gloss" from 0.5 to 0.9 does neither.
        const bool stale = (material->GetSharedMaterialData().flags & SharedMaterialData::kKeysStale) != 0;
        EXPECT_EQ(stale, c.movesKey) << c.property;
        material->UpdateStateKeys();
        EXPECT_EQ(material->GetSharedMaterialData().stateKey != before, c.movesKey) << c.property;
    }
    DeleteObjectLocked(material);
    DeleteObjectLocked(shader);
}

namespace
{
// The collection walks a material with its own walker: its shader and its
// saved textures stay while the material does, a texture nothing holds goes.
TEST_F(MaterialTest, TheUnusedAssetCollectionKeepsAMaterialsTexturesAndShader)
{
    // Without a walker for materials, the collection could not follow the references that the
    // checks below depend on.
    ASSERT_TRUE(UnusedAssetCollector::HasWalker(Material::kClassID));
    Material* material = Make();
    material->SetHideFlags(32); // kept by the collection, a root of it
    auto* texture = static_cast<Texture*>(CreateObjectOfClass(Texture2D::kClassID));
    auto* stray = static_cast<Texture*>(CreateObjectOfClass(Texture2D::kClassID));
    // Apart from the test's local pointer, this saved slot is the only thing that refers to the
    // texture, so its survival shows that the slot was walked.
    material->GetSavedProperties().GetTexEnv(1).m_Texture = PPtr<Texture>(texture->GetInstanceID());
    // The IDs are read before the collection, because the stray texture is deleted by it and its
    // pointer must not be used afterwards.
    const int32_t textureID = texture->GetInstanceID();
    const int32_t strayID = stray->GetInstanceID();
    {
        ReportCapture quiet;
        UnloadUnusedAssetsNow(false);
    }
    EXPECT_NE(FindLiveObjectByInstanceID(material->GetInstanceID()), nullptr);
    EXPECT_NE(FindLiveObjectByInstanceID(m_Shader->GetInstanceID()), nullptr);
    EXPECT_NE(FindLiveObjectByInstanceID(textureID), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(strayID), nullptr);
    // Only the surviving texture is left to delete; the collection has already removed the stray
    // one.
    DeleteObjectLocked(texture);
}
} // namespace
