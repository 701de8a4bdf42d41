/*
 * Checks which program types CreateGpuProgram accepts for a renderer and feature level, and how
 * that answer relates to IsGpuProgramTypeUnsupported. ProgramTypeDevice sets up the global state
 * for both functions: the capabilities, the real device and the two program makers. Creates goes
 * through CreateGpuProgram to an installed maker, which counts the call and returns a FakeProgram.
 * Because that state is global, a ProgramTypeDevice has to stay alive for the whole check, and two
 * of them must not overlap.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// A program object the fake makers hand out.
class FakeProgram : public GpuProgram
{
public:
    // Hands the buffer position back unmoved, so no parameter values are consumed.
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
};

// Calls that reached each maker since the last ProgramTypeDevice was constructed. They separate a
// type refused before any maker ran from a maker that returned null.
int g_GlslMade = 0;
int g_MetalMade = 0;

GpuProgram* MakeGlsl(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    ++g_GlslMade;
    // The memory label has to match the one Creates passes to TavroDelete.
    return TavroNew<FakeProgram>(kMemShader);
}

GpuProgram* MakeMetal(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    ++g_MetalMade;
    return TavroNew<FakeProgram>(kMemShader);
}
class GlslMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeGlsl(type, blob, blobSize, output);
    }
};
GlslMaker g_GlslMaker;
class MetalMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeMetal(type, blob, blobSize, output);
    }
};
MetalMaker g_MetalMaker;

// A recording device of a renderer and OpenGL ES level as the real device,
// with both program makers installed.
struct ProgramTypeDevice
{
    ProgramTypeDevice(GfxDeviceRenderer renderer, int level, bool es3Compatible = false)
        : device(std::make_unique<RecordingGfxDevice>(renderer))
    {
        // The whole structure is reset before the two fields are set, so nothing from an earlier
        // case or from constructing the device carries over. Setting the fields first would lose
        // them.
        GetGraphicsCapabilities() = GraphicsCapabilities();
        GetGraphicsCapabilities().gles.glesLevel = level;
        GetGraphicsCapabilities().gles.hasES3Compatibility = es3Compatible;
        SetRealGfxDevice(device.get());
        SetGlslGpuProgramMaker(&g_GlslMaker);
        SetMetalGpuProgramMaker(&g_MetalMaker);
        g_GlslMade = 0;
        g_MetalMade = 0;
    }
    ~ProgramTypeDevice()
    {
        // The destructor body runs before the device member is destroyed, so the global pointer is
        // cleared while the device still exists.
        SetRealGfxDevice(nullptr);
        SetGlslGpuProgramMaker(nullptr);
        SetMetalGpuProgramMaker(nullptr);
        GetGraphicsCapabilities() = GraphicsCapabilities();
    }
    // Whether a program of the type is made (and frees it).
    bool Creates(int32_t type)
    {
        GpuProgramCreateOutput output;
        // No blob is needed, since the fake makers ignore their arguments and the outcome depends
        // on the type and the global state alone.
        GpuProgram* program = CreateGpuProgram(type, nullptr, 0, output);
        // The result is taken before the program is freed. A refused type leaves program null, and
        // that null goes to TavroDelete as well.
        bool made = program != nullptr;
        TavroDelete(program, kMemShader);
        return made;
    }

    std::unique_ptr<RecordingGfxDevice> device;
};
} // namespace

TEST(GpuProgram, TypesFollowTheDeviceAndItsLevel)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int level;
        int32_t type;
        bool created;
        // Expected return of IsGpuProgramTypeUnsupported, where 1 means unsupported. In this table
        // it is the opposite of created: at level 2 an ES 3 program is made and gives 0, while an
        // ES 3.1 program is refused and gives 1.
        int unsupported;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeGLES2, true, 0},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeGLES3, true, 0},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeGLES31, false, 1},
        {kGfxRendererOpenGLES20, 1, kGpuProgramTypeGLES3, false, 1},
        {kGfxRendererOpenGLES3x, 4, kGpuProgramTypeGLES31AEP, true, 0},
        {kGfxRendererOpenGLES3x, 4, kGpuProgramTypeGLCore32, false, 1},
        {kGfxRendererOpenGLCore, 6, kGpuProgramTypeGLCore32, true, 0},
        {kGfxRendererOpenGLCore, 6, kGpuProgramTypeGLCore41, false, 1},
        {kGfxRendererOpenGLCore, 13, kGpuProgramTypeGLCore43, true, 0},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeMetalVertex, false, 1},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeMetalFragment, false, 1},
        {kGfxRendererMetal, 0, kGpuProgramTypeMetalVertex, true, 0},
        {kGfxRendererMetal, 0, kGpuProgramTypeMetalFragment, true, 0},
        {kGfxRendererMetal, 0, kGpuProgramTypeGLES3, false, 1},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramTypeNone, false, 1},
        {kGfxRendererOpenGLES3x, 2, 9, false, 1},
        {kGfxRendererOpenGLES3x, 2, 22, false, 1},
    };
    for (const Case& c : cases)
    {
        // Built anew for each row, so its destructor restores the globals before the next renderer
        // and level are installed.
        ProgramTypeDevice device(c.renderer, c.level);
        EXPECT_EQ(device.Creates(c.type), c.created) << "renderer " << c.renderer << " type " << c.type;
        EXPECT_EQ(IsGpuProgramTypeUnsupported(c.type), c.unsupported)
            << "renderer " << c.renderer << " type " << c.type;
    }
}

TEST(GpuProgram, CompatibilityWidensCreationButNotTheUsabilityTest)
{
    // The third argument turns on ES 3 compatibility for a desktop core device. Creation honours
    // it, but the usability test still answers 1, so the two functions can disagree about one
    // type.
    ProgramTypeDevice device(kGfxRendererOpenGLCore, 6, true);
    EXPECT_TRUE(device.Creates(kGpuProgramTypeGLES3));
    EXPECT_EQ(IsGpuProgramTypeUnsupported(kGpuProgramTypeGLES3), 1);
}

TEST(GpuProgram, UnrecognisedTypesWarnEveryTimeAndPassTheUsabilityTest)
{
    ProgramTypeDevice device(kGfxRendererOpenGLES3x, 2);
    ReportCapture capture;
    for (int32_t type : {0, 25, 1000})
    {
        EXPECT_FALSE(device.Creates(type));
        EXPECT_EQ(IsGpuProgramTypeUnsupported(type), 0);
    }
    // Three types, one creation each, give exactly three reports, so the usability test adds none
    // of its own.
    EXPECT_EQ(
        capture.CountContaining("GpuProgram creation error: shader program type is unrecognised. You might "
                                "have a precompiled shader asset from an old Tavro version."),
        3);
    // Type 25 was already reported in the loop. The count going from 3 to 4 shows that a repeated
    // type is reported again.
    EXPECT_FALSE(device.Creates(25));
    EXPECT_EQ(capture.CountContaining("shader program type is unrecognised"), 4);
}

TEST(GpuProgram, WithoutAGraphicsApiEveryTypePassesAndNoneIsCreated)
{
    ProgramTypeDevice device(kGfxRendererNull, 0);
    ReportCapture capture;
    for (int32_t type = 1; type < kGpuProgramTypeCount; ++type)
    {
        EXPECT_EQ(IsGpuProgramTypeUnsupported(type), 0) << type;
        EXPECT_FALSE(device.Creates(type)) << type;
    }
    // Zero calls in total means the types were turned away before a maker was asked, not that a
    // maker failed.
    EXPECT_EQ(g_GlslMade + g_MetalMade, 0);
}
