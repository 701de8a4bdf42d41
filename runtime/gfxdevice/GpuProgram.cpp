/*
 * Chooses the maker that builds a GPU program, from the program type and the real device's
 * renderer. CreateGpuProgram checks the type, the renderer and, for GLSL, the level table before
 * it calls the installed maker; IsGpuProgramTypeUnsupported consults the same table without
 * building anything. The maker pointers are shared state, so a maker has to be installed before
 * programs of its types are created.
 */
#include "runtime/gfxdevice/GpuProgram.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
// Used while no maker is installed, so the two pointers below are never null and a call through
// them simply yields a null program.
IGpuProgramMaker g_NoMaker;
IGpuProgramMaker* g_GlslMaker = &g_NoMaker;
IGpuProgramMaker* g_MetalMaker = &g_NoMaker;

// The OpenGL ES levels (glesLevel) each GLSL type runs on; the compatibility
// flags of desktop levels widen creation only.
struct GlslTypeLevels
{
    int lowest;
    int highest;
};
const GlslTypeLevels kGlslTypeLevels[] = {
    {4, 4},   // 2: ES 3.1 with the extension pack
    {3, 4},   // 3: ES 3.1
    {2, 4},   // 4: ES 3.0
    {1, 4},   // 5: ES 2.0
    {6, 13},  // 6: desktop 3.2 core
    {9, 13},  // 7: desktop 4.1 core
    {11, 13}, // 8: desktop 4.3 core
};

bool IsGlslType(int32_t type)
{
    return type >= kGpuProgramTypeGLES31AEP && type <= kGpuProgramTypeGLCore43;
}

bool LevelRunsGlslType(int32_t type, int level)
{
    // The table starts at type 2, so type 6 reads row 4, levels 6 to 13. Callers must test
    // IsGlslType first, or the index leaves the table.
    const GlslTypeLevels& levels = kGlslTypeLevels[type - kGpuProgramTypeGLES31AEP];
    return level >= levels.lowest && level <= levels.highest;
}

bool CanCreateGlslType(int32_t type, const GraphicsCapsGLES& caps)
{
    if (LevelRunsGlslType(type, caps.glesLevel))
        return true;
    // With glesLevel 11, type 4 misses its row of 2 to 4 but can still be created when
    // hasES3Compatibility is set.
    if (type == kGpuProgramTypeGLES31AEP || type == kGpuProgramTypeGLES31)
        return caps.hasES31Compatibility;
    if (type == kGpuProgramTypeGLES3)
        return caps.hasES3Compatibility;
    return false;
}

int32_t RealRenderer()
{
    GfxDevice* device = GetRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}
} // namespace

GpuProgramCreateOutput::~GpuProgramCreateOutput()
{
    // Whoever wants to keep either object must take it and null the pointer before the record is
    // destroyed.
    TavroDelete(parameters, kMemShader);
    TavroDelete(channelBindings, kMemShader);
}

void SetGlslGpuProgramMaker(IGpuProgramMaker* maker)
{
    g_GlslMaker = maker != nullptr ? maker : &g_NoMaker;
}

void SetMetalGpuProgramMaker(IGpuProgramMaker* maker)
{
    g_MetalMaker = maker != nullptr ? maker : &g_NoMaker;
}

bool IsGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

GpuProgram* CreateGpuProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                             GpuProgramCreateOutput& output)
{
    int32_t renderer = RealRenderer();
    if (type == kGpuProgramTypeInvalid || type >= kGpuProgramTypeCount || type < 0)
    {
        WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a "
                      "precompiled shader asset from an old Tavro version.");
        return nullptr;
    }
    if (type == kGpuProgramTypeMetalVertex || type == kGpuProgramTypeMetalFragment)
        return renderer == kGfxRendererMetal ? g_MetalMaker->MakeProgram(type, blob, blobSize, output)
                                             : nullptr;
    if (IsGlslType(type) && IsGLESRenderer(renderer) &&
        CanCreateGlslType(type, GetGraphicsCapabilities().gles))
        return g_GlslMaker->MakeProgram(type, blob, blobSize, output);
    // Types 1 and 9 to 22 end here, as does a GLSL type the renderer or level cannot run: null,
    // but no warning.
    return nullptr;
}

int IsGpuProgramTypeUnsupported(int32_t type)
{
    int32_t renderer = RealRenderer();
    // Without a real device, or with the null renderer, no type is reported as unsupported.
    if (renderer == kGfxRendererNull)
        return 0;
    if (IsGlslType(type))
        return IsGLESRenderer(renderer) && LevelRunsGlslType(type, GetGraphicsCapabilities().gles.glesLevel)
                   ? 0
                   : 1;
    if (type == kGpuProgramTypeMetalVertex || type == kGpuProgramTypeMetalFragment)
        return renderer == kGfxRendererMetal ? 0 : 1;
    if (type == kGpuProgramTypeNone || (type >= 9 && type <= 22))
        return 1;
    return 0;
}
