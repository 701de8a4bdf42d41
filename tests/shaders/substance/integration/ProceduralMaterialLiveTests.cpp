/*
 * Builds an archive, two textures and a material as engine objects, loads them and compares single
 * pixels before and after a change of the tint. Set-up runs from the device through the cache
 * folder and the classes to the substance system, and teardown runs the other way round. Textures
 * are loaded before the material, since loading the material starts the computation that fills
 * them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "tests/shaders/substance/SubstanceTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"

// A procedural material computed by the worker and uploaded to real OpenGL ES
// (Mesa llvmpipe through headless EGL), its outputs read back from the device.
using namespace substance_test;

namespace
{
struct LiveGLES : LiveDevice
{
    LiveGLES() : LiveDevice(HeadlessGLES::Options(), true) {}

    // Level 0 of a 2-D device texture, RGBA bytes in the order uploaded.
    std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
    {
        // OpenGL ES has no call that reads a texture directly. The texture is therefore described
        // as a colour surface, and the pixels are read through a framebuffer made for it.
        RenderSurfaceGLES surface = {};
        surface.textureID = texture;
        surface.width = width;
        surface.height = height;
        surface.samples = 1;
        surface.dim = kTexDim2D;
        surface.format = 3;
        surface.colorSurface = true;
        uint32_t framebuffer = device->Framebuffers().FramebufferForColorSurface(&surface);
        CallLayerGLES& layer = device->GetCallLayer();
        layer.BindFramebuffer(1, framebuffer);
        // Rows of four-byte pixels are multiples of four bytes long, so the default pack alignment
        // of glReadPixels adds no padding and this size is exact.
        std::vector<uint8_t> read(size_t(width) * height * 4);
        layer.GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        // Going back to framebuffer 0 through the same layer keeps the texture from staying bound
        // for the rendering or reading that follows.
        layer.BindFramebuffer(1, 0);
        return read;
    }
};

// The objects of a test, deleted before the device goes.
struct Objects
{
    // Deletion runs against the order of creation: the material, added last, goes before the
    // textures and the archive it refers to.
    ~Objects()
    {
        for (auto object = list.rbegin(); object != list.rend(); ++object)
            DeleteObjectLocked(*object);
    }
    template <class T> T* Add(Object* object)
    {
        list.push_back(object);
        // The cast is unchecked, so T has to be the class whose ID was used to create the object.
        return static_cast<T*>(object);
    }
    std::vector<Object*> list;
};

// The index counts pixels, not bytes: pixel 63 of an 8 x 8 image starts at byte 252 and is the
// last one.
std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, size_t index)
{
    return std::vector<uint8_t>(pixels.begin() + 4 * index, pixels.begin() + 4 * index + 4);
}

TEST(ProceduralMaterialLive, BothOutputsReadBackFromTheDeviceAndANewTintShowsAfterTheNextWait)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TemporaryCacheRoot cache;
    RegisterSubstanceClasses();
    CreateSubstanceSystem();
    {
        ReportCapture capture;
        // Declared after the capture, the objects are destroyed before it, and both are gone
        // before the substance system is destroyed below.
        Objects objects;
        SubstanceArchive* archive =
            objects.Add<SubstanceArchive>(CreateObjectOfClass(SubstanceArchive::kClassID));
        std::vector<uint8_t> package = BrickPackage();
        ASSERT_TRUE(archive->SetPackage(package.data(), uint32_t(package.size())));
        std::vector<ProceduralTexture*> textures;
        // This order makes textures[0] the tinted output and textures[1] the checker.
        for (uint32_t uid : {kTintedUid, kCheckerUid})
        {
            ProceduralTexture* texture =
                objects.Add<ProceduralTexture>(CreateObjectOfClass(ProceduralTexture::kClassID));
            texture->Reset();
            // The output's uid sits in the upper 32 bits of the 64-bit value; the lower half is
            // zero.
            texture->GetOutputInfo().m_SubstanceTextureUID = uint64_t(uid) << 32;
            texture->GetOutputInfo().Format = 1;
            texture->GetOutputInfo().m_Mipmaps = 1;
            texture->OnLoaded(4);
            textures.push_back(texture);
        }
        ProceduralMaterial* material =
            objects.Add<ProceduralMaterial>(CreateObjectOfClass(ProceduralMaterial::kClassID));
        material->Reset();
        material->SetName("Live brick");
        material->GetSubstancePackage().SetInstanceID(archive->GetInstanceID());
        material->SetPrototypeName("Brick");
        material->SetLoadingBehavior(kSubstanceCacheAtLoad);
        // As every read leaves it: the first computation renders every output.
        material->SetFlags(kSubstanceFullRebuild);
        material->GetInputs() = {Input("$outputsize", 8, 0), Input("$randomseed", 4, 1), Input("tint", 3, 2)};
        material->GetInputs()[0].value.scalar[0] = 3;
        material->GetInputs()[0].value.scalar[1] = 3;
        // The tint is listed as altering the tinted output and not the checker, so a new tint
        // concerns textures[0] alone.
        material->GetInputs()[2].alteredTexturesUID = {kTintedUid};
        float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        std::copy(tint, tint + 4, material->GetInputs()[2].value.scalar);
        for (ProceduralTexture* texture : textures)
            material->GetTextures().emplace_back(texture);
        // Loading starts the computation. The wait covers the worker's part and the upload on this
        // thread, so the device textures can be read right after it.
        material->OnLoaded(0);
        GetSubstanceSystem()->WaitForCompletion();

        ASSERT_EQ(textures[0]->GetUploadState(), 4);
        ASSERT_EQ(textures[1]->GetUploadState(), 4);
        std::vector<uint8_t> tinted = live.ReadTexture(textures[0]->GetTextureID(), 8, 8);
        std::vector<uint8_t> checker = live.ReadTexture(textures[1]->GetTextureID(), 8, 8);
        // Channels are rounded to bytes: 0.5 x 255 = 127.5 gives 128, and 0.25 x 255 = 63.75 gives
        // 64.
        EXPECT_EQ(PixelAt(tinted, 0), (std::vector<uint8_t>{255, 128, 64, 255}));
        EXPECT_EQ(PixelAt(tinted, 63), (std::vector<uint8_t>{255, 128, 64, 255}));
        EXPECT_EQ(PixelAt(checker, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
        // Two checker cells across 8 pixels are 4 pixels wide each, so pixel 4 is the first of the
        // second cell in row 0.
        EXPECT_EQ(PixelAt(checker, 4), (std::vector<uint8_t>{255, 255, 255, 255}));

        material->SetInputValue("tint", 0.5f, 1.0f, 0.5f, 1.0f);
        // Setting the value does not touch the texture by itself; the rebuild and the following
        // wait bring it to the device.
        material->RebuildTextures();
        GetSubstanceSystem()->WaitForCompletion();
        tinted = live.ReadTexture(textures[0]->GetTextureID(), 8, 8);
        EXPECT_EQ(PixelAt(tinted, 0), (std::vector<uint8_t>{128, 255, 128, 128}));
        EXPECT_EQ(capture.CountContaining("Error"), 0);
    }
    DestroySubstanceSystem();
}
} // namespace
