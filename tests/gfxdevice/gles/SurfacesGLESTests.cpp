/*
 * Drives the device against a recorded GL driver and checks both the records it fills and the GL
 * calls it sends. Where a test needs an extension, entry point or limit, it sets up the driver
 * description first, because the device gets it on construction. The recorder is cleared after the
 * setup steps, so the calls read back by name afterwards belong to the step under test.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/gles/SparseTexturesGLES.h"
#include "runtime/gfxdevice/gles/SystemSurfacesGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"

// The shell's surface records, framebuffer labels and sparse textures.

TEST(SurfacesGLES, ShellSurfacesWrapItsGLObjects)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    SurfaceDescGLES desc;
    desc.width = 32;
    desc.height = 16;
    desc.samples = 16;
    desc.flags = 1;
    RenderSurfaceGLES* color =
        RegisterSystemColorSurfaceGLES(device, nullptr, true, kTexDim2D, 0, 5, GL_RGBA8, 0, desc);
    EXPECT_EQ(color->renderbuffer, 5u);
    EXPECT_EQ(color->format, 3u);
    EXPECT_EQ(color->samples, 4) << "clamped to the driver's samples";
    EXPECT_TRUE(color->backBuffer);
    RenderSurfaceGLES* placeholder = CreateSystemSurfaceRecordGLES(device, false, desc, nullptr);
    EXPECT_TRUE(SurfaceHasNoGLObjectsGLES(*placeholder));

    TextureID texture = RegisterNativeTextureIDGLES(device, color, 42);
    EXPECT_NE(texture, 0);
    EXPECT_EQ(device.GetNativeTexturePointer(texture), 42);
    // With no surface and a zero native name there is nothing to register, and the result is 0,
    // the value a real registration must differ from.
    EXPECT_EQ(RegisterNativeTextureIDGLES(device, nullptr, 0), 0);
    device.DeallocRenderSurface(color);
    device.DeallocRenderSurface(placeholder);
}

TEST(SurfacesGLES, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // The extension alone is not enough: both label functions also leave the missing set, so that
    // the driver offers them.
    driver.extensions = {"GL_EXT_debug_label"};
    driver.missing.erase("glLabelObjectEXT");
    driver.missing.erase("glGetObjectLabelEXT");
    for (bool same : {true, false})
    {
        RecordedDevice recorded(driver);
        GfxDeviceGLES& device = *recorded.device;
        // Stands in for the driver's label query: argument 0 is the object type and argument 4 the
        // output buffer, which travels as an integer and is cast back to a pointer. When same is
        // false, textures answer "Shadow" and other object types "Other", so the attachments
        // disagree and the framebuffer must stay unlabelled.
        recorded.recorder.SetHandler("glGetObjectLabelEXT",
                                     [same](const GLRecorder::Call& call) -> int64_t
                                     {
                                         char* out = reinterpret_cast<char*>(intptr_t(call.Int(4)));
                                         const char* label =
                                             same || call.Int(0) == GL_TEXTURE ? "Shadow" : "Other";
                                         std::strcpy(out, label);
                                         return 0;
                                     });
        RenderTarget target(device, 8, 8);
        recorded.recorder.Clear();
        device.SetRenderTargets(target.setup);
        bool labelled = false;
        for (const GLRecorder::Call& call : recorded.recorder.Calls("glLabelObjectEXT"))
            labelled = labelled || call.Int(0) == GL_FRAMEBUFFER;
        EXPECT_EQ(labelled, same);
    }
}

TEST(SurfacesGLES, SparseTilesCommitWithDataAndDecommitWithout)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.extensions = {"GL_EXT_sparse_texture"};
    driver.exported = {"glTexPageCommitmentEXT"};
    driver.pageSizeX = driver.pageSizeY = 64;
    driver.sparseLevels = 2;
    RecordedDevice recorded(driver);
    GfxDeviceGLES& device = *recorded.device;
    TextureID texture = device.CreateTextureID();
    SparseTextureInfo info =
        device.CreateSparseTexture(texture, 256, 128, kTexFormatRGBA32, 4, ColorSpace::kGamma);
    EXPECT_EQ(info.tileWidth, 64);
    EXPECT_EQ(info.tileHeight, 64);
    recorded.recorder.Clear();
    // One whole tile of 4-byte pixels: 64 * 64 * 4 = 16384 bytes, with rows of 64 * 4 = 256 bytes.
    std::vector<uint8_t> tile(64 * 64 * 4);
    device.UploadSparseTextureTile(texture, 1, 1, 1, tile.data(), int(tile.size()), 256);
    std::vector<GLRecorder::Call> commits = recorded.recorder.Calls("glTexPageCommitmentEXT");
    ASSERT_EQ(commits.size(), 1u);
    // Argument 2 is the x offset in texels: tile 1 with 64 texels per tile starts at 64.
    EXPECT_EQ(commits[0].Int(2), 64);
    EXPECT_EQ(commits[0].Int(8), GL_TRUE);
    std::vector<GLRecorder::Call> uploads = recorded.recorder.Calls("glTexSubImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Int(4), 64) << "min(tile width, 256 >> 1)";
    EXPECT_EQ(uploads[0].Int(5), 64) << "min(tile height, 128 >> 1)";
    recorded.recorder.Clear();
    device.UploadSparseTextureTile(texture, 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(recorded.recorder.Calls("glTexPageCommitmentEXT").at(0).Int(8), GL_FALSE);
    EXPECT_EQ(recorded.recorder.Count("glTexSubImage2D"), 0u) << "null data decommits and uploads nothing";
    device.DeleteTexture(texture);
    EXPECT_FALSE(ForgetSparseTextureGLES(texture)) << "deleting the texture forgot it";
}
