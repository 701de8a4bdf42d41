/*
 * Checks what warming up a shader variant collection makes the device do, and what of the
 * collection survives being written and read back. Each warm-up test adds variants to the
 * fixture's collection and reads the stencil references out of the recording device's call log, so
 * the order of the numbers is the order in which passes were applied. The log also holds calls
 * made during set-up, so it is cleared just before the call being checked. The storage tests turn
 * the collection into bytes and read them into new objects, which each test deletes itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace ShaderVariantCollectionTests
{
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

// Every pass names itself by its stencil reference, which the device logs
// with each stencil state it binds. The first subshader is above the LOD
// limit the tests set; the forward-base pass of the second comes after an
// always pass and before a second forward-base pass; the grab pass has the
// shadow-caster light mode.
const char* const kWarmUpShader = R"(Shader "Tests/WarmUp" {
SubShader {
    LOD 500
    Pass { Tags { "LightMode" = "ForwardBase" } Stencil { Ref 9 Comp Always }
           Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
}
SubShader {
    LOD 100
    Pass { Tags { "LightMode" = "Always" } Stencil { Ref 1 Comp Always }
           Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
    Pass { Tags { "LightMode" = "ForwardBase" } Stencil { Ref 4 Comp Always }
           Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
    Pass { Tags { "LightMode" = "ForwardBase" } Stencil { Ref 5 Comp Always }
           Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
    GrabPass { Tags { "LightMode" = "ShadowCaster" } }
}
})";

// Member order matters here. The saved LOD is taken before the constructor body lowers the limit,
// and the device is a member, so it is still there while the destructor body deletes the
// collection and the shader.
class ShaderVariantCollectionTest : public ::testing::Test
{
protected:
    ShaderVariantCollectionTest()
    {
        EnableRenderTextures(m_Device.Caps());
        m_Shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
        m_Shader->SetScript(EngineString(kWarmUpShader));
        // 200 lies between the two subshaders' LODs: 500 is over the limit and 100 is within it.
        // With a limit of 500 or more the first subshader would qualify, and reference 9 could
        // turn up in the results.
        Tintforge::SetGlobalMaximumLOD(200);
        m_Collection =
            static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
    }
    ~ShaderVariantCollectionTest() override
    {
        // The collection goes first, because its variants refer to the shader.
        DeleteObjectLocked(m_Collection);
        DeleteObjectLocked(m_Shader);
        // The limit is global, so leaving it at 200 would change subshader choice in later tests
        // of the same process.
        Tintforge::SetGlobalMaximumLOD(m_SavedLOD);
    }
    RecordingGfxDevice& Device() { return m_Device.Device(); }
    // The stencil references of the passes applied, in order.
    std::vector<std::string> AppliedPasses() const
    {
        std::vector<std::string> refs;
        // Keeps what follows "ref=" to the end of the argument text, so a state logged with ref=4
        // at its end gives "4". This relies on the reference being the last argument logged.
        for (const RecordingGfxDevice::Call& call : m_Device.Device().Calls())
            if (call.name == "SetStencilState")
                refs.push_back(call.arguments.substr(call.arguments.find("ref=") + 4));
        return refs;
    }

    int32_t m_SavedLOD = Tintforge::GetGlobalMaximumLOD();
    // Mutable because AppliedPasses is const while the device accessor is not.
    mutable ShaderTestDevice m_Device;
    ReportCapture m_Quiet; // text programs carry no program type
    Shader* m_Shader = nullptr;
    ShaderVariantCollection* m_Collection = nullptr;
};
} // namespace

TEST_F(ShaderVariantCollectionTest, WarmUpAppliesTheFirstEligiblePassOfEachVariantOnce)
{
    // Without a parsed form there would be no passes to choose from, and the expectations below
    // would fail for an unrelated reason.
    ASSERT_NE(m_Shader->GetParsedForm(), nullptr);
    m_Collection->AddVariant(m_Shader, EngineString(""), 4);  // forward base: the second subshader's first
    m_Collection->AddVariant(m_Shader, EngineString(""), 0);  // always
    m_Collection->AddVariant(m_Shader, EngineString(""), 8);  // matches the grab pass: skipped
    m_Collection->AddVariant(m_Shader, EngineString(""), 12); // not a light mode
    m_Collection->AddVariant(m_Shader, EngineString(""), 7);  // no such pass
    PassApplyContext& context = GetPassApplyContext();
    // A copy, not a reference, so that it can be compared with the shared context after the
    // warm-up has used it.
    ShaderKeywordSet before = context.keywords;
    Device().ClearCalls();

    m_Collection->WarmUp();
    // Five variants give two passes, in the order the variants were added. Type 4 gives reference
    // 4 and not 5, because the search stops at the first match; type 0 gives reference 1; types 8,
    // 12 and 7 apply nothing and do not stop the others.
    EXPECT_EQ(AppliedPasses(), (std::vector<std::string>{"4", "1"}));
    EXPECT_EQ(Device().CountCalls("GrabIntoRenderTexture"), 0);
    // No frame is open at this point, so the warm-up has to open one and close it again, once for
    // the whole collection and not once per variant.
    EXPECT_EQ(Device().CountCalls("BeginFrame"), 1);
    EXPECT_EQ(Device().CountCalls("EndFrame"), 1);
    EXPECT_TRUE(context.keywords == before);
    EXPECT_TRUE(m_Collection->IsWarmedUp());

    // A collection that is already warm must not touch the device at all, not even to open an
    // empty frame.
    Device().ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(Device().Calls().empty());
}

TEST_F(ShaderVariantCollectionTest, WarmUpInsideAFrameLeavesTheFrameOpen)
{
    m_Collection->AddVariant(m_Shader, EngineString(""), 4);
    Device().BeginFrame();
    // Cleared after BeginFrame, so that the test's own call is not counted as one made by the
    // warm-up.
    Device().ClearCalls();
    m_Collection->WarmUp();
    EXPECT_EQ(AppliedPasses(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(Device().CountCalls("BeginFrame"), 0);
    EXPECT_EQ(Device().CountCalls("EndFrame"), 0);
    Device().EndFrame();
}

TEST_F(ShaderVariantCollectionTest, ADeviceThatCannotRenderEndsTheFrameAndStillCountsAsWarmedUp)
{
    m_Collection->AddVariant(m_Shader, EngineString(""), 4);
    Device().SetReadyToRender(false);
    Device().ClearCalls();
    m_Collection->WarmUp();
    // Made ready again before the second warm-up. If nothing is applied then, the reason is the
    // warmed-up state and not the device.
    Device().SetReadyToRender(true);
    EXPECT_TRUE(AppliedPasses().empty());
    EXPECT_EQ(Device().CountCalls("EndFrame"), 1);
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    m_Collection->WarmUp();
    EXPECT_TRUE(AppliedPasses().empty());
}

TEST_F(ShaderVariantCollectionTest, TheStoredFormRoundTripsAndReadingWarmsUpAgain)
{
    m_Collection->SetName("variants");
    m_Collection->AddVariant(m_Shader, EngineString("KEY_A KEY_B"), 4);
    m_Collection->AddVariant(m_Shader, EngineString(""), 0);
    // Warmed up before writing, so that the copy's cold state below shows that being warm is not
    // carried over by the stored form.
    m_Collection->WarmUp();
    const Bytes bytes = Write(*m_Collection);

    auto* copy =
        static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
    ASSERT_TRUE(Read(*copy, bytes));
    EXPECT_STREQ(copy->GetName(), "variants");
    ASSERT_EQ(copy->GetShaders().size(), 1u);
    const auto& entry = *copy->GetShaders().begin();
    // The stored reference leads back to the same live shader, and both variants sit under that
    // one entry in the order they were added.
    EXPECT_EQ(entry.first.GetInstanceID(), m_Shader->GetInstanceID());
    ASSERT_EQ(entry.second.variants.size(), 2u);
    EXPECT_EQ(entry.second.variants[0].keywords, EngineString("KEY_A KEY_B"));
    EXPECT_EQ(entry.second.variants[0].passType, 4);
    EXPECT_EQ(entry.second.variants[1].passType, 0);
    EXPECT_FALSE(copy->IsWarmedUp());
    // Writing the copy again must give identical bytes, which also covers stored data that the
    // expectations above do not look at.
    EXPECT_EQ(Write(*copy), bytes);
    DeleteObjectLocked(copy);
}

TEST_F(ShaderVariantCollectionTest, TruncatedAndFlippedFormsAreReadSafely)
{
    m_Collection->SetName("variants");
    m_Collection->AddVariant(m_Shader, EngineString("KEY_A"), 4);
    m_Collection->AddVariant(m_Shader, EngineString("KEY_B"), 5);
    const Bytes bytes = Write(*m_Collection);
    // Tries each proper prefix, from no bytes at all to one byte short of the full form. None of
    // them may be reported as a successful read.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        auto* copy =
            static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
        const Bytes truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(Read(*copy, truncated)) << length;
        copy->WarmUp(); // whatever was read applies safely
        DeleteObjectLocked(copy);
    }
    // Flipped bits may read as anything (a pass type out of range, a shader
    // that does not resolve, a huge count); a warm-up of it stays safe.
    std::mt19937 random(7);
    // The fixed seed makes the same 200 damaged forms on each run, so a failure can be repeated.
    for (int round = 0; round < 200; ++round)
    {
        Bytes flipped = bytes;
        for (int flip = 0; flip < 3; ++flip)
        {
            // Picks one bit of the whole form: bit 19 is in byte 19 / 8 = 2, with mask 1 << 3 = 8.
            // Picking the same bit twice in a round undoes the first flip.
            const size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        auto* copy =
            static_cast<ShaderVariantCollection*>(CreateObjectOfClass(ShaderVariantCollection::kClassID));
        // The result is not checked, since a form with flipped bits may still read to its end.
        Read(*copy, flipped);
        copy->WarmUp();
        DeleteObjectLocked(copy);
    }
}
} // namespace ShaderVariantCollectionTests
