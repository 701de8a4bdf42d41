/*
 * Builds the GLES call layer over scripted drivers and compares what it resolved with what the
 * driver offers. A test edits a GLRecorder::Driver, constructs a RecordedLayer from it at a chosen
 * level, and then reads entry points, extension answers, caps or table rows. The driver has to be
 * complete before the layer is constructed, because resolving and detection are done by the time
 * the constructor returns. The recorder's Lookup gives the function behind a name, which tells a
 * test which name filled a slot.
 */
#include <gtest/gtest.h>

#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// The entry points, the extension queries and the translation tables.

TEST(CallLayerGLES, NamesTheDriverLacksStayNullAndCoreNamesResolve)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.missing.insert("glBlendBarrier");
    RecordedLayer recorded(driver, 2);
    const EntryPointsGLES& gl = recorded.layer.GL();
    EXPECT_NE(gl.glClear, nullptr);
    // glPolygonMode belongs to desktop GL and not to OpenGL ES, so it is null without being listed
    // as missing; glBlendBarrier is null because the driver was told to lack it.
    EXPECT_EQ(gl.glPolygonMode, nullptr);
    EXPECT_EQ(gl.glBlendBarrier, nullptr);
    EXPECT_EQ(gl.glTexPageCommitment, nullptr) << "keyed on an extension the driver does not report";
}

TEST(CallLayerGLES, ExtensionFallbacksFillEmptySlotsOnlyWithTheirExtension)
{
    struct Case
    {
        const char* missingCore;
        const char* extension;
        const char* exportedName;
        int slot;
    };
    // In each row the core name is missing and the driver exports the replacement. Only the
    // extension's presence in the driver's list changes between the two passes, so an exported
    // function alone must not fill the slot.
    const Case cases[] = {
        {"glInvalidateFramebuffer", "GL_EXT_discard_framebuffer", "glDiscardFramebufferEXT",
         kSlot_glInvalidateFramebuffer},
        {"glBindVertexArray", "GL_OES_vertex_array_object", "glBindVertexArrayOES", kSlot_glBindVertexArray},
        {"glTexImage3D", "GL_OES_texture_3D", "glTexImage3DOES", kSlot_glTexImage3D},
        {"glDrawBuffers", "GL_NV_draw_buffers", "glDrawBuffersNV", kSlot_glDrawBuffers},
        {"glUnmapBuffer", "GL_EXT_map_buffer_range", "glUnmapBufferOES", kSlot_glUnmapBuffer},
    };
    for (const Case& c : cases)
    {
        for (bool reported : {false, true})
        {
            // A fresh driver for each pass keeps the names and extensions of earlier rows from
            // filling this row's slot.
            GLRecorder::Driver driver = GLRecorder::ES2Driver();
            driver.missing.insert(c.missingCore);
            driver.exported.insert(c.exportedName);
            if (reported)
                driver.extensions.push_back(c.extension);
            RecordedLayer recorded(driver, 1);
            void* slot = recorded.layer.GL().GetSlot(c.slot);
            if (reported)
            {
                EXPECT_EQ(slot, recorded.recorder.Lookup(c.exportedName)) << c.exportedName;
            }
            else
                EXPECT_EQ(slot, nullptr) << c.exportedName;
        }
    }
}

TEST(CallLayerGLES, NoExtensionsSkipsExtensionKeyedFallbacksAndAnswersFalse)
{
    // The switch must be set before the layer is constructed. The driver below both reports and
    // exports the framebuffer fallback, so the null slot and the false caps can come only from the
    // switch.
    ScopedCommandLine commandLine({"-no-extensions"});
    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    driver.missing.insert("glInvalidateFramebuffer");
    driver.exported.insert("glDiscardFramebufferEXT");
    driver.extensions = {"GL_EXT_discard_framebuffer", "GL_OES_texture_3D", "GL_EXT_debug_label"};
    RecordedLayer recorded(driver, 1);
    EXPECT_FALSE(recorded.layer.HasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(recorded.layer.GL().glInvalidateFramebuffer, nullptr);
    EXPECT_FALSE(recorded.Caps().gles.hasDebugLabel);
    EXPECT_FALSE(recorded.Caps().gles.hasInvalidateFramebuffer);
}

TEST(CallLayerGLES, ExportedMultisampleStorageReplacesTheCoreName)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // Here the core name is present as well, and no extension is added to the driver's list. Being
    // exported is enough for this name to win, unlike the fallbacks that fill only empty slots.
    driver.exported.insert("glRenderbufferStorageMultisampleEXT");
    RecordedLayer recorded(driver, 2);
    EXPECT_EQ(recorded.layer.GL().glRenderbufferStorageMultisample,
              recorded.recorder.Lookup("glRenderbufferStorageMultisampleEXT"));
    // Shows that the two names resolve to different functions; if they were equal, the comparison
    // above would prove nothing.
    EXPECT_NE(recorded.layer.GL().glRenderbufferStorageMultisample,
              recorded.recorder.Lookup("glRenderbufferStorageMultisample"));
}

TEST(CallLayerGLES, ES2ExtensionListMatchesWholeEntriesOnly)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool expected;
    };
    // In the first row the name occurs first as the beginning of a longer entry, so the search has
    // to go on after a failed match. In the second row that longer entry is the only match, and
    // the answer is false.
    const Case cases[] = {
        {"GL_EXT_texture_rg_longer GL_EXT_texture_rg", "GL_EXT_texture_rg", true},
        {"GL_OES_texture_float_linear GL_OES_depth24", "GL_OES_texture_float", false},
        {"GL_OES_depth24", "GL_OES_depth24", true},
        // The character before the name matters too.
        {"XGL_OES_depth24 GL_OES_rgb8", "GL_OES_depth24", false},
        {"GL_A_XGL_OES_depth24", "GL_OES_depth24", false},
        {"", "GL_OES_depth24", false},
    };
    for (const Case& c : cases)
    {
        GLRecorder::Driver driver = GLRecorder::ES2Driver();
        driver.extensionString = c.list;
        RecordedLayer recorded(driver, 1);
        EXPECT_EQ(recorded.layer.HasExtension(c.name), c.expected) << c.list << " / " << c.name;
    }
}

TEST(CallLayerGLES, ES3ExtensionStringStartsWithABlankAndHoldsEveryNameOnce)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.extensions = {"GL_A", "GL_B"};
    RecordedLayer recorded(driver, 2);
    EXPECT_EQ(std::string(recorded.layer.GetExtensionString().c_str()), " GL_A GL_B");
    EXPECT_TRUE(recorded.layer.HasExtension("GL_B"));
    // "GL_" begins both names but is no entry itself, so prefixes are refused for the ES 3 list
    // too.
    EXPECT_FALSE(recorded.layer.HasExtension("GL_"));
}

TEST(CallLayerGLES, TranslationTablesHoldTheirRows)
{
    RecordedLayer recorded(GLRecorder::ES3Driver(), 2);
    // Rows are addressed by a plain index that the lookups return, so inserting or reordering rows
    // changes the numbers expected here.
    const TranslationTablesGLES& tables = recorded.layer.Tables();
    // ETC blocks are 8 bytes in every ETC row.
    for (uint32_t format : {49u, 50u, 51u, 52u, 53u, 54u})
        EXPECT_EQ(tables.GetFormatDesc(format).size, 8u) << format;
    EXPECT_EQ(tables.GetFormatDesc(55).size, 16u);
    // Render-texture formats from data are range-checked.
    EXPECT_EQ(tables.FormatForRenderTextureFormat(21, false), kFormatInvalidGLES);
    EXPECT_EQ(tables.FormatForRenderTextureFormat(22, false), kFormatInvalidGLES);
    EXPECT_EQ(tables.FormatForRenderTextureFormat(-1, false), kFormatInvalidGLES);
    EXPECT_EQ(tables.FormatForRenderTextureFormat(8, true), 11u) << "RGB10_A2 is its own sRGB twin";
    EXPECT_EQ(tables.FormatForRenderTextureFormat(0, true), 4u);
    EXPECT_EQ(tables.FormatForTextureFormat(kTexFormatRGBA32, false), 3u);
    EXPECT_EQ(tables.FormatForTextureFormat(kTexFormatASTC_RGBA_6x6, true), 66u);
    EXPECT_EQ(tables.FormatFromInternalFormat(GL_DEPTH24_STENCIL8), 30u);
    // An unknown internal format falls back to row 3, the one RGBA32 maps to, whereas the unknown
    // shader type below gives the invalid marker. Callers cannot tell this fallback from a real
    // match.
    EXPECT_EQ(tables.FormatFromInternalFormat(0x1234), 3u);
    EXPECT_EQ(TranslationTablesGLES::GetShaderStageFromType(GL_FRAGMENT_SHADER), 4u);
    EXPECT_EQ(TranslationTablesGLES::GetShaderStageFromType(0x1234), kInvalidGLValue);
    EXPECT_EQ(TranslationTablesGLES::GetTopology(kPrimitiveQuads), kInvalidGLValue);
    // 35 is the last blend operation with a GL value; 36 is already out of range and gives the
    // invalid marker.
    EXPECT_EQ(TranslationTablesGLES::GetBlendOp(35), uint32_t(GL_HSL_LUMINOSITY_KHR));
    EXPECT_EQ(TranslationTablesGLES::GetBlendOp(36), kInvalidGLValue);
    EXPECT_EQ(TranslationTablesGLES::GetMinFilter(2, false), kInvalidGLValue);
    EXPECT_EQ(tables.GetVertexType(kChannelFormatFloat16), uint32_t(GL_HALF_FLOAT));
    EXPECT_TRUE(IsDepthStencilFormatGLES(30));
    EXPECT_TRUE(IsFloatFormatGLES(21));
    EXPECT_TRUE(IsIntegerFormatGLES(26));
}

TEST(CallLayerGLES, ES2UsesUnsizedFormatsAndTheOESHalfFloat)
{
    RecordedLayer recorded(GLRecorder::ES2Driver(), 1);
    const TranslationTablesGLES& tables = recorded.layer.Tables();
    // The same row numbers hold other GL values at this level: row 3 uses the unsized GL_RGBA, and
    // row 49 uses the ETC1 extension's format.
    EXPECT_EQ(tables.GetFormatDesc(3).internalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(tables.GetFormatDesc(49).internalFormat, uint32_t(GL_ETC1_RGB8_OES));
    EXPECT_EQ(tables.GetVertexType(kChannelFormatFloat16), uint32_t(GL_HALF_FLOAT_OES));
    // Core ES 2.0 has no separate read and draw framebuffer targets, so this one becomes the
    // common target.
    EXPECT_EQ(tables.GetFramebufferTarget(1), uint32_t(GL_FRAMEBUFFER));
}
