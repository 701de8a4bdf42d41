/*
 * Fills GraphicsCapabilities for a GL context from its level, driver strings, extensions and
 * queried limits. DetectCapsGLES comes first: it resets caps.gles, settles the level, reads the
 * strings and derives the flags, calling DetectTextureFormats near its end because that relies on
 * earlier results. DetectRenderTextureFormatsGLES then reads the stored level and clamp flag and
 * probes formats by building small framebuffers through the layer. The command-line switch
 * "force-clamped" makes rules that use Clampable ignore their extensions, which leaves them what
 * the level itself grants.
 */
#include "runtime/gfxdevice/gles/CapsGLES.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"

namespace
{
bool InRange(int level, int first, int last)
{
    return level >= first && level <= last;
}

// Desktop levels follow the GL version, as the bound in DetectCapsGLES shows: 6 stands for 3.0 to
// 3.2, 7 for 3.3, and 8 to 13 for 4.0 to 4.5. Levels 0 and 5 are neither desktop nor ES, so rules
// built on these helpers leave them to extensions or a default.
bool IsDesktop(int level)
{
    return InRange(level, 6, 13);
}

bool IsES3(int level)
{
    return InRange(level, 2, 4);
}

bool IsES(int level)
{
    return InRange(level, 1, 4);
}

bool Contains(const EngineString& text, const char* part)
{
    return text.find(part) != EngineString::npos;
}

// Extension tests of the detection rules.
class ExtensionTest
{
public:
    // Keeps a reference to the layer, so the object must not outlive it; the uses here are locals
    // and temporaries.
    ExtensionTest(const CallLayerGLES& layer, bool forceClamped)
        : m_Layer(layer), m_ForceClamped(forceClamped)
    {
    }

    // The names are alternatives: one present extension is enough, and a null name is skipped.
    bool Has(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr) const
    {
        return m_Layer.HasExtension(a) || (b != nullptr && m_Layer.HasExtension(b)) ||
               (c != nullptr && m_Layer.HasExtension(c)) || (d != nullptr && m_Layer.HasExtension(d));
    }
    // A clampable rule reads its extensions only without "force-clamped".
    bool Clampable(const char* a, const char* b = nullptr, const char* c = nullptr,
                   const char* d = nullptr) const
    {
        return !m_ForceClamped && Has(a, b, c, d);
    }

private:
    const CallLayerGLES& m_Layer;
    bool m_ForceClamped;
};

// Indexed by level, so the order of the entries matters: level 1 gives 30 and level 9 gives 41. A
// level outside 0 to 13 gives 20, the same as level 0.
int ShaderLevelForContext(int level)
{
    static const int kShaderLevels[14] = {20, 30, 40, 50, 50, 30, 40, 40, 40, 41, 41, 50, 50, 50};
    return level >= 0 && level <= 13 ? kShaderLevels[level] : 20;
}

// Splits the version string at blanks. "OpenGL ES 3.2 build 7" gives the parts "OpenGL", "ES",
// "3.2" and "build 7", so the ES version becomes 3 and the driver string "build 7". Without the
// two leading words the version stays 0 and the driver string "n/a".
void ParseVersionString(GraphicsCapabilities& caps)
{
    caps.driverVersionString = "n/a";
    caps.gles.glesVersionFromString = 0;
    // At most four blank-separated parts; the fourth keeps the rest.
    std::string_view text(caps.versionString.c_str());
    // The views point into caps.versionString, so that string must not change while parts is in
    // use.
    std::string_view parts[4];
    int count = 0;
    size_t position = 0;
    while (count < 4)
    {
        while (position < text.size() && text[position] == ' ')
            ++position;
        if (position >= text.size())
            break;
        if (count == 3)
        {
            parts[count++] = text.substr(position);
            break;
        }
        size_t end = text.find(' ', position);
        if (end == std::string_view::npos)
            end = text.size();
        parts[count++] = text.substr(position, end - position);
        position = end;
    }
    if (count >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        // std::atoi needs a terminated string, which a view does not promise, hence the copy. It
        // stops at the dot, so "3.2" gives 3.
        caps.gles.glesVersionFromString = std::atoi(std::string(parts[2]).c_str());
        if (count == 4)
            caps.driverVersionString = EngineString(parts[3].data(), parts[3].size());
    }
    // A string that starts with a bare number gets a prefix: "4.5.0 build 7" becomes "OpenGL 4.5.0
    // build 7". An empty version string leaves the prefix alone as the name.
    if (count == 0 || parts[0] != "OpenGL")
        caps.apiName = EngineString("OpenGL ") + caps.versionString;
    else
        caps.apiName = caps.versionString;
}

// Needs the driver strings, and must run before the rules that consult the family flags, such as
// those for cube depth textures, uniform buffers and ETC2. Matching is by case-sensitive
// substring, for two families in the vendor string and for the others in the renderer string.
void DetectGPUFamily(GraphicsCapabilities& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    gles.isPowerVR = Contains(caps.rendererString, "PowerVR");
    gles.isMali = Contains(caps.rendererString, "Mali");
    gles.isAdreno = Contains(caps.rendererString, "Adreno");
    gles.isTegra = Contains(caps.rendererString, "Tegra");
    gles.isIntel = Contains(caps.rendererString, "Intel");
    gles.isAMD = Contains(caps.rendererString, "AMD") || Contains(caps.rendererString, "ATI");
    gles.isVivante = Contains(caps.vendorString, "Vivante");
    gles.isNVIDIA = Contains(caps.vendorString, "NVIDIA");

    caps.hasClearWithoutQuad = false;
    // Every GPU is treated as a tile-based one: pass-end clears run everywhere.
    gles.isPowerVR = true;
    caps.hasRenderTargetDiscard = true;
    caps.hasDeferredLightPassBlend = true;
    gles.invalidateOnRenderPassEnd = gles.isAdreno;
    // isPowerVR was forced to true just above, so this is true on each GPU and isMali does not
    // change it. The invalidate flag before it still depends on the renderer string.
    gles.clearOnRenderPassEnd = gles.isPowerVR || gles.isMali;
    gles.reservedI = true;
}

// Fills supportsTextureFormat, indexed by format number. isAMD and textureSwizzleSupport must be
// settled beforehand. Entries that are not assigned here, such as 13, keep the value they had.
void DetectTextureFormats(const CallLayerGLES& layer, GraphicsCapabilities& caps, int level, bool clamped)
{
    ExtensionTest ext(layer, clamped);
    const GraphicsCapsGLES& gles = caps.gles;
    const bool desktop = IsDesktop(level), es3 = IsES3(level);
    const bool s3tc = HasS3TC(layer, clamped);
    const bool halfTextures =
        desktop || es3 || ext.Clampable("GL_OES_texture_half_float", "GL_ARB_texture_float");
    const bool floatTextures =
        desktop || es3 || ext.Clampable("GL_OES_texture_float", "GL_ARB_texture_float");
    const bool rg = HasRGTextures(layer, level, clamped);
    // isAMD switches this off whatever the level and the extensions say.
    const bool etc2 =
        !gles.isAMD && (InRange(level, 11, 13) || es3 ||
                        ext.Clampable("GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"));
    // Level 4 keeps certain extension tests even under "force-clamped". Such rules must use Has,
    // since Clampable would refuse regardless of level.
    const bool unclampedOr4 = !clamped || level == 4;
    uint8_t* f = caps.supportsTextureFormat;

    f[2] = f[5] = f[6] = 0;
    f[7] = 1;
    f[8] = desktop;
    // Entry 9 needs a swizzle support of exactly 2, while entry 14 below accepts any value but 0.
    f[9] = (!IsES(level) || ext.Has("GL_EXT_texture_norm16")) && gles.textureSwizzleSupport == 2;
    // s3tc already includes the clamp, but Has does not, so !clamped has to guard the whole
    // expression here and in the next two entries.
    f[10] =
        !clamped && (s3tc || ext.Has("GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"));
    f[11] = !clamped &&
            (s3tc || ext.Has("GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"));
    f[12] = !clamped &&
            (s3tc || ext.Has("GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"));
    f[14] = gles.textureSwizzleSupport != 0;
    f[15] = f[16] = halfTextures && rg;
    f[17] = halfTextures;
    f[18] = f[19] = floatTextures && rg;
    f[20] = floatTextures;
    bool pvrtc = ext.Clampable("GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc");
    for (int format = 30; format <= 33; ++format)
        f[format] = pvrtc;
    // ETC2 decoders also read ETC1 data, so etc2 is enough without an ETC1 extension.
    f[34] = ext.Clampable("GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1") || etc2;
    f[35] = f[36] = ext.Clampable("GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc",
                                  "WEBGL_compressed_texture_atc");
    for (int format = 41; format <= 47; ++format)
        f[format] = etc2;
    bool astc =
        unclampedOr4 && ext.Has("GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr");
    for (int format = 48; format <= 59; ++format)
        f[format] = astc;
}
} // namespace

// Shared by the texture and the render texture detection, so that both judge two-channel formats
// by the same rule.
bool HasRGTextures(const CallLayerGLES& layer, int level, bool forceClamped)
{
    return IsDesktop(level) || IsES3(level) ||
           ExtensionTest(layer, forceClamped).Clampable("GL_EXT_texture_rg", "GL_ARB_texture_rg");
}

bool HasMSAARenderToTexture(const CallLayerGLES& layer, bool forceClamped)
{
    return ExtensionTest(layer, forceClamped)
        .Clampable("GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture");
}

// Beyond the format table, this also decides hasMipMapGenerationFormats and takes part in
// hasSRGBCompressedDXT, so a change here reaches further than sampling.
bool HasS3TC(const CallLayerGLES& layer, bool forceClamped)
{
    return ExtensionTest(layer, forceClamped)
        .Clampable("GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc",
                   "WEBKIT_WEBGL_compressed_texture_s3tc");
}

// The order of the tests matters: levels that have the feature in core pass even when clamped, and
// only then does the clamp refuse the extension routes.
bool HasTextureStorage(const CallLayerGLES& layer, int level, bool forceClamped, int glesVersionFromString)
{
    if (InRange(level, 10, 13) || IsES3(level))
        return true;
    if (forceClamped)
        return false;
    if (layer.HasExtension("GL_ARB_texture_storage"))
        return true;
    if (!layer.HasExtension("GL_EXT_texture_storage"))
        return false;
    // At level 1, with the EXT extension but no way to cap the mip level, the version string
    // decides: a driver reporting ES 3.0 gives 3 and passes, ES 2.0 gives 2 and fails. A string
    // that could not be parsed counts as 0 and fails too.
    if (level == 1 && !layer.HasExtension("GL_APPLE_texture_max_level"))
        return glesVersionFromString > 2;
    return true;
}

// Takes no clamp flag, so "force-clamped" does not affect it. At level 1 the NV route needs both
// extensions, one for writing several outputs and one for the additional color attachments.
bool HasDrawBuffers(const CallLayerGLES& layer, int level)
{
    if (IsES3(level) || IsDesktop(level))
        return true;
    if (level == 1)
        return layer.HasExtension("WEBGL_draw_buffers") ||
               (layer.HasExtension("GL_NV_draw_buffers") &&
                layer.HasExtension("GL_NV_fbo_color_attachments"));
    return false;
}

// May lower level, which is written back to the caller. Needs a current context, since it queries
// GL throughout. Many rules read flags set further up, so a rule must not be moved above its
// inputs.
void DetectCapsGLES(CallLayerGLES& layer, GraphicsCapabilities& caps, int& level)
{
    // A device made again in the same process starts from a clean part.
    caps.gles = GraphicsCapsGLES();
    GraphicsCapsGLES& gles = caps.gles;
    const EntryPointsGLES& gl = layer.GL();

    // Level and version.
    if (level == 1)
    {
        // ES 2.0 has no query for GL_MAJOR_VERSION, so the version is written down instead of
        // asked for.
        gles.glMajorVersion = 2;
        gles.glMinorVersion = 0;
    }
    else
    {
        gles.glMajorVersion = layer.GetInteger(GL_MAJOR_VERSION);
        gles.glMinorVersion = layer.GetInteger(GL_MINOR_VERSION);
        if (IsDesktop(level))
        {
            int major = gles.glMajorVersion, minor = gles.glMinorVersion;
            // Limits the requested level to what the context offers. Version 4.1 gives 8 + 1 = 9,
            // so a request for 13 drops to 9 while a request for 7 stays 7. Version 4.6 gives 14,
            // above the highest desktop level, and so lowers nothing.
            int bound = major == 4 ? 8 + minor : major == 3 ? (minor > 2 ? 7 : 6) : 13;
            level = std::min(level, bound);
        }
    }
    gles.glesLevel = level;
    caps.requiredVertexChannels = 0x86;
    caps.shaderLevel = ShaderLevelForContext(level);
    const bool desktop = IsDesktop(level), es3 = IsES3(level), es = IsES(level);

    // Strings and the GPU family.
    caps.vendorString = layer.GetDriverString(0);
    caps.rendererString = layer.GetDriverString(1);
    caps.versionString = layer.GetDriverString(2);
    const bool clamped = HasCommandLineArgument("force-clamped");
    gles.isForceClamped = clamped;
    ParseVersionString(caps);
    caps.usesOpenGLClipSpace = true;
    if (es)
    {
        FramebufferBitsGLES bits = layer.GetFramebufferBits();
        // A 5-6-5 back buffer is recorded as 4, any other layout as 0.
        gles.backBufferFormat = bits.red == 5 && bits.green == 6 && bits.blue == 5 ? 4 : 0;
    }
    DetectGPUFamily(caps);
    int memoryMB = GetGfxDevicePlatform().PhysicalMemoryMB();
    // Estimated from system memory, not queried from GL: rounded up to a power of two, then
    // quartered. 3000 MB becomes 4096 and gives 1024. The clamp keeps zero and negative values out
    // of the unsigned conversion and the rounded result within an int.
    caps.videoMemoryMB = float(int(std::bit_ceil(uint32_t(std::clamp(memoryMB, 1, 1 << 30)))) / 4);
    // GL_STEREO belongs to desktop GL; the && keeps the query away from an ES context.
    caps.hasStereoscopic3D = desktop && layer.GetInteger(GL_STEREO) == 1;
    gles.hasKHRDebug = false;
    gles.hasDebugOutput = false;
    gles.hasDebugLabel = layer.HasExtension("GL_EXT_debug_label");

    ExtensionTest ext(layer, clamped);
    const bool unclampedOr4 = !clamped || level == 4;

    gles.hasNonlinearDepth = ext.Clampable("GL_NV_depth_nonlinear");
    gles.hasCoverageSample = ext.Clampable("GL_NV_coverage_sample");
    // The three extensions are tested in separate calls because they are needed together; a single
    // Clampable call would be satisfied by one of them.
    caps.hasComputeShaders =
        InRange(level, 11, 13) || InRange(level, 3, 4) ||
        (ext.Clampable("GL_ARB_compute_shader") && ext.Clampable("GL_ARB_shader_image_load_store") &&
         ext.Clampable("GL_ARB_shader_storage_buffer_object"));
    // These limits exist only with compute support, so without it the defaults from the reset
    // stay. The driver's numbers are cut to the slot counts of the call layer.
    if (caps.hasComputeShaders)
    {
        gles.maxShaderStorageBufferBindings =
            std::min(layer.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), kMaxStorageBufferSlotsGLES);
        gles.maxAtomicCounterBufferBindings =
            std::min(layer.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), kMaxAtomicCounterSlotsGLES);
    }
    gles.hasDrawIndirect =
        InRange(level, 8, 13) || InRange(level, 3, 4) || ext.Clampable("GL_ARB_draw_indirect");
    gles.hasDrawBaseVertex =
        desktop || ext.Clampable("GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                 "GL_ARB_draw_elements_base_vertex");
    gles.hasMultiDrawIndirect =
        InRange(level, 11, 13) || ext.Clampable("GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect");
    caps.hasInstancing =
        desktop || es3 ||
        ext.Clampable("GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced");

    // Identification goes to the console once the instancing rule has run.
    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    ConsolePrintf("GLES:     %d\n", gles.glesVersionFromString);
    EngineString extensions = layer.GetExtensionString();
    if (extensions.empty())
        ConsolePrintf("%s\n", "glGetString(GL_EXTENSIONS) - failure");
    else
        PrintLongTextByLines(extensions.c_str(), 1023);

    gles.hasDirectStateAccess = level == 13 || ext.Clampable("GL_ARB_direct_state_access");
    // Uses the real context version, 4.5 giving 45, because level can be lower when the caller
    // asked for less.
    gles.rebindsFramebuffersForBlit = gles.glMajorVersion * 10 + gles.glMinorVersion >= 45 && gles.isAMD;
    // The conditional operator binds more loosely than ||, so the whole chain selects between 2
    // and 1. npotSupport below is built the same way.
    gles.genericBufferTarget = desktop || es3 || ext.Clampable("GL_ARB_copy_buffer") ? 2 : 1;
    const bool msaaRenderToTexture = HasMSAARenderToTexture(layer, clamped);
    caps.hasMultiSampleAutoResolve = msaaRenderToTexture;
    // The first match wins. Under "force-clamped" msaaRenderToTexture is already false, so a level
    // outside 2 to 4 and desktop ends up without multisampling.
    if (InRange(level, 2, 4) || desktop)
        caps.hasMultiSample = true;
    else if (clamped || msaaRenderToTexture)
        caps.hasMultiSample = msaaRenderToTexture;
    else if (ext.Has("GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"))
        caps.hasMultiSample = true;
    else if (ext.Has("GL_NV_framebuffer_multisample"))
        caps.hasMultiSample = ext.Has("GL_NV_framebuffer_blit");
    else
        caps.hasMultiSample = false;
    gles.maxAntiAliasingSamples = 1;
    if (caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
    {
        // The IMG extension has its own enum for the sample limit.
        int samples = layer.GetInteger(ext.Has("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG
                                                                                        : GL_MAX_SAMPLES);
        // A limit of 0 withdraws both multisample flags, and the count is set to 1 so that it
        // never reads as 0.
        if (samples == 0)
        {
            caps.hasMultiSample = false;
            caps.hasMultiSampleAutoResolve = false;
            samples = 1;
        }
        gles.maxAntiAliasingSamples = samples;
    }
    gles.hasSRGB = desktop || es3 || ext.Clampable("GL_EXT_sRGB", "GL_EXT_texture_sRGB");
    gles.hasSRGBDecode = ext.Clampable("GL_EXT_texture_sRGB_decode");
    gles.hasSRGBCompressedDXT = (desktop && HasS3TC(layer, clamped)) || ext.Has("GL_NV_sRGB_formats");
    gles.hasSRGBCompressedPVRTC = es && ext.Has("GL_EXT_pvrtc_sRGB");
    caps.buggySRGBBlit = false;
    caps.buggyRenderTargetSwitch = false;
    caps.clearBeforeCoveringDraw = true;
    caps.hasMipLevelBias = desktop;
    // Has to agree with hasTextureMaxLevel further down: AllocateTexture uses that flag to choose
    // how many levels to reserve and this one to hide the unusable ones.
    caps.hasMipMaxLevel = level == 1 ? ext.Has("GL_APPLE_texture_max_level") : true;
    gles.hasTextureBaseLevel = level != 1;
    caps.npotSupport =
        desktop || es3 || ext.Clampable("GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two") ? 2 : 1;
    // Relies on ParseVersionString having stored the ES version.
    gles.hasTextureStorage = HasTextureStorage(layer, level, clamped, gles.glesVersionFromString);
    gles.hasMultisampleTextures =
        desktop || InRange(level, 3, 4) || ext.Clampable("GL_ARB_texture_multisample");
    caps.hasSparseTextures = ext.Clampable("GL_ARB_sparse_texture", "GL_EXT_sparse_texture");
    gles.hasTextureStorageOnES2 =
        level == 1 ? HasTextureStorage(layer, 1, clamped, gles.glesVersionFromString) : false;
    // The renderer test stands first so that it overrides the level. After it, levels 2 to 4 and 7
    // to 13 give 2 and level 6 gives 1, clamped or not; extensions decide only for the remaining
    // levels.
    if (Contains(caps.rendererString, "Radeon HD 2") || Contains(caps.rendererString, "Radeon HD 3") ||
        Contains(caps.rendererString, "Radeon HD 4"))
        gles.textureSwizzleSupport = 0;
    else if (InRange(level, 2, 4) || InRange(level, 7, 13))
        gles.textureSwizzleSupport = 2;
    else if (level == 6)
        gles.textureSwizzleSupport = 1;
    else if (clamped)
        gles.textureSwizzleSupport = 0;
    else if (ext.Has("GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"))
        gles.textureSwizzleSupport = 2;
    else if (ext.Has("GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888"))
        gles.textureSwizzleSupport = 1;
    else
        gles.textureSwizzleSupport = ext.Has("GL_IMG_texture_format_BGRA8888") ? 1 : 0;
    gles.isES = !desktop;
    caps.has3DTextures = level == 1 ? ext.Has("GL_OES_texture_3D") : true;
    gles.hasHalfFloatLinearFilter =
        level == 1 ? ext.Has("GL_OES_texture_half_float_linear", "GL_ARB_texture_float") : true;
    gles.hasFloatLinearFilter = desktop || ext.Has("GL_OES_texture_float_linear", "GL_ARB_texture_float");
    gles.isNotESLevel = !es;
    gles.hasSeamlessCubeMap = desktop || HasCommandLineArgument("force-desktop-glcontext");
    gles.hasStencilTexturing =
        InRange(level, 11, 13) || InRange(level, 3, 4) || ext.Clampable("GL_ARB_stencil_texturing");
    gles.hasSamplerObjects = InRange(level, 7, 13) || es3 || ext.Clampable("GL_ARB_sampler_objects");
    gles.hasInternalFormatQuery = InRange(level, 11, 13) || ext.Clampable("GL_ARB_internalformat_query2");
    // The state cache of the call layer has room for kMaxTextureUnitsGLES units, so a larger
    // driver count is cut. DeleteTexture bounds its search with maxTextureCoords, which is copied
    // from this value.
    caps.maxTextureUnits =
        std::min(layer.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), kMaxTextureUnitsGLES);
    caps.maxTextureImageUnits = caps.maxTextureUnits;
    caps.maxTextureCoords = caps.maxTextureUnits;
    gles.hasVertexTextureFetch = layer.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = layer.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = layer.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // The limit is queried only where the extension defines it. Otherwise 1 stands for no
    // anisotropy, and hasAnisoFilter becomes false from it.
    caps.maxAnisoLevel =
        ext.Clampable("GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic")
            ? layer.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
            : 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    caps.hasRenderToTexture = true;
    caps.hasRenderTargetStencil = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3DTexture = caps.has3DTextures && caps.hasComputeShaders;
    if (InRange(level, 2, 4) || desktop)
        caps.hasNativeDepthTextureCube = true;
    else if (level == 1)
        caps.hasNativeDepthTextureCube = !gles.isAdreno || ext.Has("GL_OES_depth_texture_cube_map");
    else
        caps.hasNativeDepthTextureCube = false;
    // Has takes at most four names, so the fifth needs a second call.
    caps.hasNativeDepthTexture = level == 1 ? ext.Has("GL_OES_depth_texture", "GL_GOOGLE_depth_texture",
                                                      "WEBGL_depth_texture", "GL_WEBGL_depth_texture") ||
                                                  ext.Has("GL_ARB_depth_texture")
                                            : true;
    if (InRange(level, 2, 4) || desktop)
        gles.hasPackedDepthStencil = true;
    else if (level == 1)
        gles.hasPackedDepthStencil = ext.Has("GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil");
    else
        gles.hasPackedDepthStencil = false;
    caps.hasStencilInDepthTexture =
        caps.hasNativeDepthTexture && caps.hasNativeDepthTextureCube && gles.hasPackedDepthStencil;
    caps.hasStencil = true;
    // Render textures: OpenGL ES renders them the right way up; their depth can
    // be sampled where depth textures exist.
    caps.noRenderTargetFlip = true;
    caps.canSampleRenderTextureDepth = caps.hasNativeDepthTexture;
    caps.supportsMipmappedRenderTextures = level != 1;
    caps.canFilterHalfRenderTextures = gles.hasHalfFloatLinearFilter;
    caps.canFilterFloatRenderTextures = gles.hasFloatLinearFilter;
    caps.canFilterDepthTextures = level != 1;
    caps.hasFramebufferColorRead = true;
    gles.hasInvalidateFramebuffer = InRange(level, 11, 13) || es3 ||
                                    ext.Clampable("GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer");
    // Blitting and separate read and draw targets are tracked apart, because
    // GL_APPLE_framebuffer_multisample brings the two targets but no general blit. The NV blit
    // counts only together with GL_NV_read_buffer; failing that, the last branch looks for the ARB
    // extension.
    if (desktop || es3)
    {
        gles.hasBlitFramebuffer = true;
        gles.hasReadDrawFramebuffer = true;
    }
    else if (clamped)
    {
        gles.hasBlitFramebuffer = false;
        gles.hasReadDrawFramebuffer = ext.Has("GL_APPLE_framebuffer_multisample");
    }
    else if (ext.Has("GL_NV_framebuffer_blit") && ext.Has("GL_NV_read_buffer"))
    {
        gles.hasBlitFramebuffer = true;
        gles.hasReadDrawFramebuffer = true;
    }
    else
    {
        gles.hasBlitFramebuffer = ext.Has("GL_ARB_framebuffer_blit");
        gles.hasReadDrawFramebuffer = gles.hasBlitFramebuffer || ext.Has("GL_APPLE_framebuffer_multisample");
    }
    gles.hasBlitScaled = ext.Clampable("GL_EXT_framebuffer_multisample_blit_scaled");
    gles.needsDesktopShaderPath =
        desktop && (!ext.Has("GL_ARB_ES2_compatibility") || gles.isIntel || gles.isAMD);
    gles.hasDrawBuffers = HasDrawBuffers(layer, level);
    gles.hasDepth24 = level == 1 ? ext.Has("GL_OES_depth24") : true;
    caps.hasClipControl = level != 1;
    // The attachment limit is queried only when draw buffers exist. A report of 16 becomes 8 and a
    // report of 0 becomes 1.
    caps.maxMRTs = gles.hasDrawBuffers ? std::clamp(layer.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.isGLES2 = level == 1;
    caps.hasES3Features = desktop;
    // The isIntel exclusion sits inside the right-hand part, so an ES level gets true on such a
    // GPU as well.
    gles.hasImplementationColorRead =
        es || ((InRange(level, 9, 13) || ext.Clampable("GL_ARB_ES2_compatibility")) && !gles.isIntel);
    gles.hasSRGBWriteControl =
        desktop || ext.Clampable("GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB");
    gles.framebufferAttachTarget =
        gles.hasReadDrawFramebuffer && gles.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    caps.hasSRGBReadWrite = false;
    gles.hasClearDepthf = InRange(level, 9, 13) || es || ext.Clampable("GL_ARB_ES2_compatibility");
    caps.maxRenderTextureSize = layer.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasNativeShadowMaps = level == 1 ? ext.Has("GL_EXT_shadow_samplers") : true;
    caps.hasShadowCollectorPass = caps.hasNativeShadowMaps;
    gles.hasMapBuffer = desktop || ext.Clampable("GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object");
    gles.hasMapBufferRange =
        desktop || es3 || ext.Clampable("GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range");
    gles.hasCopyBuffer = desktop || es3 || ext.Clampable("GL_ARB_copy_buffer");
    caps.hasHalfFloatVertex = desktop || es3 || ext.Clampable("GL_OES_vertex_half_float");
    gles.bindsDefaultVertexArray = InRange(level, 3, 4) || desktop;
    gles.hasIndirectParameters = ext.Clampable("GL_ARB_indirect_parameters");
    gles.hasQueryBufferObject =
        InRange(level, 12, 13) || ext.Clampable("GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object");
    gles.hasClearBufferData = InRange(level, 12, 13) || ext.Clampable("GL_ARB_clear_buffer_object");
    gles.usesStreamingDynamicVBO = false;
    caps.hasRenderTargetArrays = true;
    gles.hasES3Compatibility = desktop && ext.Has("GL_ARB_ES3_compatibility");
    gles.hasES31Compatibility = desktop && ext.Has("GL_ARB_ES3_1_compatibility");
    if (level == 1)
    {
        // ES 2.0 makes high precision optional in fragment shaders, and GL reports zeros for range
        // and precision when it is absent. The values start at 0, so a null entry point also reads
        // as not supported.
        GLint range[2] = {0, 0}, precision = 0;
        if (gl.glGetShaderPrecisionFormat != nullptr)
            gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasFragmentHighPrecision = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
        gles.hasFragmentHighPrecision = true;
    caps.isGLES2Class = es;
    gles.hasShaderTextureLOD = level == 1 ? ext.Has("GL_EXT_shader_texture_lod") : true;
    gles.hasFenceSync = es3 || desktop;
    gles.usesNonStorageDXT = gles.isVivante;
    gles.hasTextureMaxLevel = level == 1 ? ext.Has("GL_APPLE_texture_max_level") : true;
    gles.shaderPlatformTokenCount = 0;
    // Levels 0 and 5 match no case; the token stays null and the count stays 0.
    const char* token = desktop ? "glcore " : level == 1 ? "gles " : es3 ? "gles3 " : nullptr;
    if (token != nullptr)
        gles.shaderPlatformTokens[gles.shaderPlatformTokenCount++] = token;
    gles.usesRetrievableProgramBinaries = false;
    gles.hasGeometryShaders =
        desktop || (unclampedOr4 &&
                    ext.Has("GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"));
    gles.enablesProgramPointSize = es3 || desktop;
    gles.hasTessellation =
        InRange(level, 8, 13) ||
        (unclampedOr4 &&
         ext.Has("GL_ARB_tessellation_shader", "GL_OES_tessellation_shader", "GL_EXT_tessellation_shader"));
    // Level 1 gets no transform feedback. Levels 8 to 13, or the extension, query the buffer
    // limit; without it levels 2 to 4, 6 and 7 count as having one buffer. hasGPUSkinning follows
    // from this number.
    if (level == 1)
        gles.maxTransformFeedbackBuffers = 0;
    else if (InRange(level, 8, 13) || ext.Clampable("GL_ARB_transform_feedback3"))
        gles.maxTransformFeedbackBuffers =
            std::min(layer.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), kMaxTransformFeedbackSlotsGLES);
    else
        gles.maxTransformFeedbackBuffers = desktop || es3 ? 1 : 0;
    caps.hasGPUSkinning = gles.maxTransformFeedbackBuffers > 0;
    // ES 2.0 reports this limit in vectors of four components, so 128 vectors become 512
    // components, the unit of the other query.
    gles.maxVertexUniformComponents = level == 1 ? layer.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                                 : layer.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasBufferStorage =
        InRange(level, 12, 13) || ext.Clampable("GL_ARB_buffer_storage", "GL_EXT_buffer_storage");
    gles.hasUniformBuffers = desktop || es3 || ext.Clampable("GL_ARB_uniform_buffer_object");
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = layer.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings =
            std::min(layer.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), kMaxUniformBufferSlotsGLES);
    }
    // Kept apart from hasUniformBuffers: with isAdreno the limits above are still recorded
    // although the buffers go unused.
    gles.usesUniformBuffers = gles.hasUniformBuffers && !gles.isAdreno;
    gles.maxVertexAttributes = std::min(layer.GetInteger(GL_MAX_VERTEX_ATTRIBS), kMaxVertexAttributesGLES);
    gles.bindsBuffersToTheirTarget = gles.isMali;
    caps.hasSeparateAlphaBlend = true;
    caps.hasSeparateBlendEquation = true;
    caps.hasBlendLogicOps = true;
    caps.hasBlendColorFactors = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = level == 1 ? ext.Has("GL_EXT_blend_minmax") : true;
    caps.hasBlendAdvanced =
        unclampedOr4 && ext.Has("GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced");
    caps.hasBlendAdvancedCoherent =
        ext.Clampable("GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent");
    gles.hasPolygonMode = desktop;
    caps.hasTimerQuery =
        InRange(level, 7, 13) || ext.Clampable("GL_ARB_timer_query", "GL_NV_timer_query",
                                               "GL_EXT_disjoint_timer_query", "GL_INTEL_timer_query");
    gles.hasDisjointTimerQuery = ext.Clampable("GL_EXT_disjoint_timer_query");
    caps.hasMipMapGenerationFormats = HasS3TC(layer, clamped);

    DetectTextureFormats(layer, caps, level, clamped);

    // Only caps.gles was reset at the start, so this table may still hold the results of an
    // earlier device and is cleared before entries are set.
    for (uint8_t& format : caps.supportsRandomWriteFormat)
        format = 0;
    if (caps.hasComputeShaders)
    {
        for (int format : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[format] = 1;
        if (desktop)
        {
            for (int format : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[format] = 1;
        }
    }
}

// Draws nothing: it attaches a 16x16 texture with one level to a temporary framebuffer and takes
// GL's completeness check as the answer. Earlier bindings are not restored; framebuffer 0 and an
// empty unit 0 are left behind.
bool TestRenderTextureFormat(CallLayerGLES& layer, int renderTextureFormat)
{
    const EntryPointsGLES& gl = layer.GL();
    uint32_t format = layer.Tables().FormatForRenderTextureFormat(renderTextureFormat, false);
    // Returns before any GL object is created, so there is nothing to release.
    if (format == kFormatInvalidGLES || format == 0)
        return false;
    uint32_t texture = layer.CreateTexture(kTexDim2D, format, 1, 16, 16, 1);
    uint32_t framebuffer = layer.CreateFramebuffer();
    // glFramebufferTexture2D acts on the bound framebuffer, so the bind has to come first.
    layer.BindFramebuffer(0, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = layer.CheckFramebufferStatus(framebuffer);
    // Framebuffer and texture are unbound before they are deleted, so that neither is still in use
    // at that point.
    layer.BindFramebuffer(0, 0);
    layer.BindTextureToUnit(0, 0, kTexDim2D);
    layer.DeleteTexture(texture);
    layer.DeleteFramebuffer(framebuffer, 0);
    return complete;
}

// Must run after DetectCapsGLES, which stores the level, the clamp flag and the depth flags read
// here. Entries 7 and 9 are not assigned and keep their value.
void DetectRenderTextureFormatsGLES(CallLayerGLES& layer, GraphicsCapabilities& caps)
{
    const int level = caps.gles.glesLevel;
    const bool clamped = caps.gles.isForceClamped;
    const bool desktopOrES3 = IsDesktop(level) || IsES3(level);
    // The tester is built without the clamp; floatColor and halfColor apply it themselves, while
    // the ten-bit rule reads its extension even when clamped.
    ExtensionTest ext(layer, false);
    const bool floatColor =
        desktopOrES3 || (!clamped && ext.Has("GL_EXT_color_buffer_float", "GL_ARB_texture_float",
                                             "WEBGL_color_buffer_float"));
    const bool halfColor =
        desktopOrES3 || (!clamped && ext.Has("GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"));
    const bool tenBitColor = level == 1 ? ext.Has("GL_EXT_texture_type_2_10_10_10_REV") : true;
    const bool rg = HasRGTextures(layer, level, clamped);
    // The && stops before the probe when the condition is false, so no texture or framebuffer is
    // made for a format that the level or the extensions already rule out.
    auto testIf = [&](bool condition, int format)
    { return condition && TestRenderTextureFormat(layer, format); };

    uint8_t* f = caps.supportsRenderTextureFormat;
    f[0] = 1;
    f[1] = caps.hasNativeDepthTexture;
    f[3] = caps.hasNativeShadowMaps;
    // Passing true leaves the decision for these three entries to the probe alone, whatever the
    // level.
    f[4] = testIf(true, 4);
    f[5] = testIf(true, 5);
    f[6] = testIf(true, 6);
    // Entries 14 and 12 need both rg and floatColor, while 11 needs floatColor only. The
    // half-float entries 15, 13 and 2 follow the same pattern.
    f[14] = testIf(rg && floatColor, 14);
    f[12] = testIf(rg && floatColor, 12);
    f[11] = testIf(floatColor, 11);
    f[15] = testIf(rg && halfColor, 15);
    f[13] = testIf(rg && halfColor, 13);
    f[2] = testIf(halfColor, 2);
    f[8] = testIf(tenBitColor, 8);
    f[17] = testIf(level != 1, 17);
    f[18] = testIf(level != 1, 18);
    f[19] = testIf(level != 1, 19);
    // Taken from the level and extension rule directly, without a probe.
    f[16] = rg;
    f[10] = 0;
}
