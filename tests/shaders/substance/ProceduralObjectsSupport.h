/*
 * Provides the fixture on which the substance object tests build their materials, textures and
 * packages. SetUp registers the classes and makes a recording device current; the New functions
 * then create objects by class id, fill them in and, on request, load them. Each created object
 * goes through Track, which hands it to TearDown for deletion. Textures are made before the
 * material that takes them.
 */
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "tests/shaders/substance/SubstanceTestSupport.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace substance_test
{
// Procedural materials, their textures and package on a recording device.
// The module's classes are registered first, as the player never does.
class ProceduralObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSubstanceClasses();
        m_Caps->npotSupport = 2;
        m_Caps->maxTextureSize = 4096;
        m_Current = std::make_unique<ScopedCurrentGfxDevice>(&m_Device);
    }
    // Deletes the newest objects first, so a material goes before the textures that were made for
    // it. The device stays current until all of them are gone.
    void TearDown() override
    {
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DeleteObjectLocked(*object);
        m_Objects.clear();
        m_Current.reset();
    }

    RecordingGfxDevice& Device() { return m_Device; }
    // The fixture takes over the deletion, so an object may be tracked only once and must not be
    // deleted by the test.
    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    // An output texture of the brick (RAW, one mip level); loaded it shows
    // its placeholder.
    ProceduralTexture* NewTexture(uint32_t uid, bool load = true)
    {
        ProceduralTexture* texture = Track(static_cast<ProceduralTexture*>(CreateObjectOfClass(186)));
        texture->Reset();
        SubstanceOutputInfo& info = texture->GetOutputInfo();
        // The package uid sits in the upper 32 bits: uid 13 is stored as 0xD00000000.
        info.m_SubstanceTextureUID = uint64_t(uid) << 32;
        info.Format = 1;
        info.m_Mipmaps = 1;
        // Loading comes last, when the output information is complete.
        if (load)
            texture->OnLoaded(4);
        return texture;
    }

    SubstanceArchive* NewArchive()
    {
        SubstanceArchive* archive = Track(static_cast<SubstanceArchive*>(CreateObjectOfClass(184)));
        std::vector<uint8_t> package = BrickPackage();
        // EXPECT_TRUE is used because the ASSERT macros cannot leave a function that returns a
        // value.
        EXPECT_TRUE(archive->SetPackage(package.data(), uint32_t(package.size())));
        return archive;
    }

    // A material of the brick over the textures, with the brick's inputs;
    // loaded it resolves its references and, with a system, queues its
    // first generation as its behaviour says.
    ProceduralMaterial* NewMaterial(int32_t behavior, const std::vector<ProceduralTexture*>& textures,
                                    bool load = true, SubstanceArchive* archive = nullptr)
    {
        ProceduralMaterial* material = Track(static_cast<ProceduralMaterial*>(CreateObjectOfClass(185)));
        material->Reset();
        material->SetName("Brick material");
        material->GetSubstancePackage().SetInstanceID(
            (archive != nullptr ? archive : NewArchive())->GetInstanceID());
        material->SetPrototypeName("Brick");
        material->SetLoadingBehavior(behavior);
        // The order matters to the tests, which reach the tint as input 2.
        material->GetInputs() = {Input("$outputsize", 8, 0), Input("$randomseed", 4, 1), Input("tint", 3, 2)};
        SubstanceInput& tint = material->GetInputs()[2];
        tint.alteredTexturesUID = {kTintedUid};
        tint.value.scalar[0] = 1.0f;
        tint.value.scalar[1] = 0.5f;
        tint.value.scalar[2] = 0.25f;
        tint.value.scalar[3] = 1.0f;
        // Size 3 in both directions gives outputs of 2^3 = 8 pixels each way.
        material->GetInputs()[0].value.scalar[0] = 3;
        material->GetInputs()[0].value.scalar[1] = 3;
        for (ProceduralTexture* texture : textures)
            material->GetTextures().emplace_back(texture);
        if (load)
            material->OnLoaded(0);
        return material;
    }

    // The index follows the order in which the textures were passed to NewMaterial and must be in
    // range. This name hides the engine's Texture class inside the fixtures, so tests there write
    // ::Texture for the class.
    static ProceduralTexture* Texture(ProceduralMaterial* material, size_t index)
    {
        return material->GetTextures()[index].Get();
    }

private:
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Declared after the device, so it is also destroyed before the device it points to.
    std::unique_ptr<ScopedCurrentGfxDevice> m_Current;
    std::vector<Object*> m_Objects;
};
} // namespace substance_test
