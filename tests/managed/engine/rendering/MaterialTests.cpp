// Material's managed side over recording natives: every name-keyed member
// asks PropertyToID anew, vectors and integers reuse the colour and float
// stores, and texture scale and offset are the halves of one vector.
#include <gtest/gtest.h>

#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

namespace MaterialTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::LastCall;
using managed_tests::RenderingNatives;

// Allocates the object without running a Material constructor, so no create call enters the record
// and calls[0] is the first call a test makes on the material.
Material* NewMaterial()
{
    auto* material = static_cast<Material*>(pravik::AllocateObject(pravik::ClassOf<Material>()));
    material->m_InstanceID = 3;
    return material;
}

TEST(MaterialWrappers, NameOverloadsLookTheNameUpOnEveryCall)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    Material* material = NewMaterial();
    material->SetFloat(pravik::Str("_Glossiness"), 0.5f);
    material->SetFloat(pravik::Str("_Glossiness"), 0.25f);
    ASSERT_EQ(record.calls.size(), 4u);
    EXPECT_EQ(record.calls[0], "Shader::PropertyToID(\"_Glossiness\")");
    // The recorder gives out a new ID at each lookup, even for a repeated name, starting at 100.
    // The pair 100 and 101 therefore proves two lookups; a cached ID would show 100 twice.
    EXPECT_EQ(record.calls[1], "Material::SetFloat(100, 0.5)");
    EXPECT_EQ(record.calls[2], "Shader::PropertyToID(\"_Glossiness\")");
    EXPECT_EQ(record.calls[3], "Material::SetFloat(101, 0.25)");
    // A null name is -1 and still reaches the material, which finds nothing.
    material->SetFloat(static_cast<System::String*>(nullptr), 1.0f);
    // The null lookup takes no ID from the counter, and the wrapper forwards the -1 instead of
    // returning early.
    EXPECT_EQ(LastCall(), "Material::SetFloat(-1, 1)");
}

TEST(MaterialWrappers, VectorsAreColoursAndIntegersAreFloats)
{
    RenderingNatives();
    Material* material = NewMaterial();
    material->SetVector(pravik::Str("_Offset"), Vector4(1, 2, 3, 4));
    // Components keep their order in the colour: x, y, z, w arrive as r, g, b, a.
    EXPECT_EQ(LastCall(), "Material::SetColor(100, 1 2 3 4)");
    material->SetInt(pravik::Str("_Mode"), 7);
    // The integer 7 is converted to a float on the way, and the recorder prints it without a
    // decimal point.
    EXPECT_EQ(LastCall(), "Material::SetFloat(101, 7)");
}

TEST(MaterialWrappers, MainColourAndTextureUseTheEnginesPropertyNames)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    Material* material = NewMaterial();
    material->set_color(Color(1, 0, 0, 1));
    // Each property call leaves two entries, lookup then access. The colour setter fills 0 and 1,
    // the texture setter 2 and 3, and the texture getter 4 and 5, which is why the lookups are
    // checked at the even indices.
    EXPECT_EQ(record.calls[0], "Shader::PropertyToID(\"_Color\")");
    material->set_mainTexture(nullptr);
    EXPECT_EQ(record.calls[2], "Shader::PropertyToID(\"_MainTex\")");
    EXPECT_EQ(LastCall(), "Material::SetTexture(101, null)");
    // The recorder answers with the record's result, null here, so the getter has to pass a
    // missing texture back without raising.
    EXPECT_EQ(material->get_mainTexture(), nullptr);
    EXPECT_EQ(record.calls[4], "Shader::PropertyToID(\"_MainTex\")");
}

TEST(MaterialWrappers, ScaleAndOffsetAreTheHalvesOfOneVector)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    // Four different values make a swap visible: x and y (2, 3) must come back as the scale, z and
    // w (0.25, 0.5) as the offset.
    record.scaleAndOffset = Vector4(2, 3, 0.25f, 0.5f);
    Material* material = NewMaterial();
    Vector2 scale = material->GetTextureScale(pravik::Str("_MainTex"));
    Vector2 offset = material->GetTextureOffset(pravik::Str("_MainTex"));
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(scale.y, 3.0f);
    EXPECT_EQ(offset.x, 0.25f);
    EXPECT_EQ(offset.y, 0.5f);
    // One read of the whole vector each, by name (no ID lookup on this side).
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[1], "Material::Internal_GetTextureScaleAndOffset(\"_MainTex\")");
}

TEST(MaterialWrappers, GetColorStartsFromZero)
{
    RenderingNatives();
    // The recorder for this getter writes nothing to its colour argument, so an uninitialised
    // local in the wrapper would surface here as garbage.
    Color color = NewMaterial()->GetColor(pravik::Str("_Tint"));
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.a, 0.0f);
}

TEST(MaterialWrappers, ConstructorCreatesTheEngineMaterialOverTheShader)
{
    RenderingNatives();
    auto* shader = static_cast<Shader*>(pravik::AllocateObject(pravik::ClassOf<Shader>()));
    shader->m_InstanceID = 9;
    pravik::New<Material>(shader);
    // The recorder prints the shader's instance ID, so the 9 set above shows that this very object
    // reached the native.
    EXPECT_EQ(LastCall(), "Material::Internal_CreateWithShader(id 9)");
}

} // namespace
} // namespace MaterialTests
