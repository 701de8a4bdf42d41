/*
 * Maps the engine's small integer indices for formats, states, targets and stages to the GL values
 * that express them. Build fills the tables that depend on the device's capabilities and GL level,
 * and must run before the non-static lookups are used; the static ones read constant arrays by
 * position. Whatever goes through Lookup answers an index outside its table with kInvalidGLValue,
 * while several format lookups fall back to a fixed format instead. The three predicates at the
 * end read format flags from the current call layer's tables.
 */
#include "runtime/gfxdevice/gles/TranslationTablesGLES.h"

#include <iterator>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"

namespace
{
// Marks an index with no GL counterpart, so that it reads the same as one outside the table.
constexpr uint32_t X = kInvalidGLValue;

// The table's length is part of its type, so the bounds check follows a table that grows.
template <size_t N> uint32_t Lookup(const uint32_t (&table)[N], int index)
{
    return index >= 0 && size_t(index) < N ? table[index] : kInvalidGLValue;
}

// The position is the function index; 0 and 8 both mean that the test passes.
const uint32_t kCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Increment and decrement appear twice: 3 and 4 stop at the ends of the range, 6 and 7 wrap
// around.
const uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The factors are not in GL's order: 4 is one minus destination colour, while 6 is one minus
// source colour.
const uint32_t kBlendFactors[] = {GL_ZERO,
                                  GL_ONE,
                                  GL_DST_COLOR,
                                  GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR,
                                  GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA,
                                  GL_SRC_ALPHA_SATURATE,
                                  GL_ONE_MINUS_SRC_ALPHA};
// Entries 0 to 4 are the basic equations, 5 to 20 have no GL counterpart, and 21 to 35 are the KHR
// advanced blend equations. The placeholders keep GL_MULTIPLY_KHR at 21, so none may be removed.
const uint32_t kBlendOps[] = {GL_FUNC_ADD,
                              GL_FUNC_SUBTRACT,
                              GL_FUNC_REVERSE_SUBTRACT,
                              GL_MIN,
                              GL_MAX,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              X,
                              GL_MULTIPLY_KHR,
                              GL_SCREEN_KHR,
                              GL_OVERLAY_KHR,
                              GL_DARKEN_KHR,
                              GL_LIGHTEN_KHR,
                              GL_COLORDODGE_KHR,
                              GL_COLORBURN_KHR,
                              GL_HARDLIGHT_KHR,
                              GL_SOFTLIGHT_KHR,
                              GL_DIFFERENCE_KHR,
                              GL_EXCLUSION_KHR,
                              GL_HSL_HUE_KHR,
                              GL_HSL_SATURATION_KHR,
                              GL_HSL_COLOR_KHR,
                              GL_HSL_LUMINOSITY_KHR};
// Read in both directions, by GetShaderType and GetShaderStageFromType; kShaderStageNames uses the
// same order.
const uint32_t kShaderTypes[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                 GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
const char* const kShaderStageNames[] = {"vertex shader",
                                         "tessellation control shader",
                                         "tessellation evaluation shader",
                                         "geometry evaluation shader",
                                         "fragment evaluation shader",
                                         "compute evaluation shader"};
const uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, X, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n sits at index n + 3, so attachment 2 is entry 5.
const uint32_t kColorBuffers[] = {GL_NONE,
                                  X,
                                  GL_BACK,
                                  GL_COLOR_ATTACHMENT0,
                                  GL_COLOR_ATTACHMENT1,
                                  GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3,
                                  GL_COLOR_ATTACHMENT4,
                                  GL_COLOR_ATTACHMENT5,
                                  GL_COLOR_ATTACHMENT6,
                                  GL_COLOR_ATTACHMENT7};
// Filter 2 blends between mip levels, so it has no entry for a texture without them.
const uint32_t kMinFiltersNoMips[] = {GL_NEAREST, GL_LINEAR, X};
const uint32_t kMinFiltersMips[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_LINEAR};
// Magnification never uses mip levels in GL, so filters 1 and 2 both become GL_LINEAR.
const uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
const uint32_t kBlitMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                               GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// The order is that of the capability indices: index 17, for example, gives GL_RASTERIZER_DISCARD.
// The assertion below catches a missing or extra entry but not two that are swapped.
const uint32_t kEnableCaps[] = {GL_BLEND,
                                GL_COLOR_LOGIC_OP,
                                GL_CULL_FACE,
                                GL_DEBUG_OUTPUT,
                                GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                GL_DEPTH_CLAMP,
                                GL_DEPTH_TEST,
                                GL_DITHER,
                                GL_FRAMEBUFFER_SRGB,
                                GL_LINE_SMOOTH,
                                GL_MULTISAMPLE,
                                GL_POLYGON_OFFSET_FILL,
                                GL_POLYGON_OFFSET_LINE,
                                GL_POLYGON_OFFSET_POINT,
                                GL_POLYGON_SMOOTH,
                                GL_PRIMITIVE_RESTART,
                                GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                GL_RASTERIZER_DISCARD,
                                GL_SAMPLE_ALPHA_TO_COVERAGE,
                                GL_SAMPLE_ALPHA_TO_ONE,
                                GL_SAMPLE_COVERAGE,
                                GL_SAMPLE_SHADING,
                                GL_SAMPLE_MASK,
                                GL_SCISSOR_TEST,
                                GL_STENCIL_TEST,
                                GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                GL_PROGRAM_POINT_SIZE};
static_assert(std::size(kEnableCaps) == kCapCountGLES, "one GL value per capability index");
// Each entry is one bit, so several barriers can be joined with OR into one glMemoryBarrier call.
const uint32_t kMemoryBarriers[] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
// The values are multiples of 16, leaving the low four bits to the kind and dimension bits: kind
// 2, three components and format 1 give 2 + 8 + 16 = 26. Formats 2 and 3 map to 48 and 32, so the
// values do not rise with the index.
const uint8_t kAttributeFormatBits[] = {0, 16, 48, 32, 64};

// Each row says where red, green, blue and alpha of a sample come from. Row 4 changes nothing,
// rows 5 and 6 exchange red and blue, and row 7 shows a red-only texture as alpha.
const uint32_t kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
};

// Format pairs whose second member is the sRGB form of the first.
const uint8_t kSRGBTwins[][2] = {{1, 2},   {3, 4},   {5, 6},   {7, 8},   {9, 10},  {33, 34},
                                 {35, 36}, {37, 38}, {39, 40}, {41, 42}, {43, 44}, {45, 46},
                                 {49, 50}, {51, 52}, {53, 54}, {55, 56}, {61, 62}, {63, 64},
                                 {65, 66}, {67, 68}, {69, 70}, {71, 72}};

// TextureFormat -> format; rows not listed are 0.
const uint8_t kTextureFormatRows[][2] = {
    {1, 13},  {2, 18},  {3, 1},   {4, 3},   {5, 9},   {6, 25},  {7, 15},  {8, 5},   {9, 14},  {10, 33},
    {11, 35}, {12, 37}, {13, 17}, {14, 7},  {15, 19}, {16, 20}, {17, 21}, {18, 22}, {19, 23}, {20, 25},
    {23, 24}, {30, 39}, {31, 43}, {32, 41}, {33, 45}, {34, 49}, {35, 47}, {36, 48}, {41, 57}, {42, 58},
    {43, 59}, {44, 60}, {45, 51}, {46, 53}, {47, 55}, {48, 61}, {54, 61}, {49, 63}, {55, 63}, {50, 65},
    {56, 65}, {51, 67}, {57, 67}, {52, 69}, {58, 69}, {53, 71}, {59, 71}};

// The values are rows of the format table: render texture format 2 gives row 21, GL_RGBA16F. A 0
// is the empty row.
const uint32_t kRenderTextureFormats[kRenderTextureFormatCountGLES] = {
    3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 28, 27, 26, 7, kFormatInvalidGLES};

// 0 is no depth, 1 the 16-bit row and 2 the 24-bit row, which BuildFormats may have to fill with a
// 16-bit format.
const uint32_t kDepthFormats[] = {0, 29, 30};

struct InternalFormatRow
{
    uint32_t internalFormat;
    uint32_t format;
};
// Several GL formats may share a row, such as GL_R16 and GL_R16F at 19. The list is not a strict
// inverse of BuildFormats: unless the level is 1, row 49 uses GL_COMPRESSED_RGB8_ETC2, which is
// found here as 51.
const InternalFormatRow kInternalFormatRows[] = {
    {GL_RGB8, 1},
    {GL_SRGB8, 2},
    {GL_SRGB_ALPHA_EXT, 4},
    {GL_SRGB8_ALPHA8, 4},
    {GL_RGB10_A2, 11},
    {GL_ALPHA, 13},
    {GL_ALPHA8_EXT, 13},
    {GL_ALPHA16, 14},
    {GL_RGB565, 15},
    {GL_RGB5_A1, 16},
    {GL_RGBA4, 17},
    {GL_R16, 19},
    {GL_R16F, 19},
    {GL_RG16F, 20},
    {GL_RGBA16F, 21},
    {GL_R32F, 22},
    {GL_RG32F, 23},
    {GL_RGB32F, 24},
    {GL_RGBA32F, 25},
    {GL_DEPTH_COMPONENT16, 29},
    {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 29},
    {GL_DEPTH_COMPONENT24, 30},
    {GL_DEPTH24_STENCIL8, 30},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 33},
    {GL_COMPRESSED_SRGB_S3TC_DXT1_NV, 34},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 35},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, 36},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 37},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, 38},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 39},
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 40},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 41},
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 42},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 43},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 44},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 45},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 46},
    {GL_ATC_RGB_AMD, 47},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 48},
    {GL_ETC1_RGB8_OES, 49},
    {GL_COMPRESSED_RGB8_ETC2, 51},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 53},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 55},
    {GL_COMPRESSED_R11_EAC, 57},
    {GL_COMPRESSED_SIGNED_R11_EAC, 58},
    {GL_COMPRESSED_RG11_EAC, 59},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 60},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 61},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 62},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 63},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 64},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 65},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 66},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 67},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 68},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 69},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 70},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 71},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 72},
    {GL_BGRA8_EXT, 7},
};

// Linear and sRGB alternate for each block size, in step with rows 61 to 72 and with their pairs
// in kSRGBTwins: entry 3 is 5x5 sRGB, row 64.
const uint32_t kASTCFormats[12] = {
    GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,
    GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
    GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
    GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
    GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
    GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};

// Fills the format table row by row. The lists above refer to rows by number, so a row cannot be
// moved alone. The order of the steps matters as well, since some rows copy earlier ones, such as
// 5 from 1, and 30 may copy from 29.
void BuildFormats(FormatDescGLES* f, const GraphicsCapabilities& caps, int level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const uint32_t S = gles.hasTextureStorage ? uint32_t(kFormatImmutable) : 0u;
    // Unsized internal formats: ES 2.0 without immutable storage.
    const bool unsized = level == 1 && !gles.hasTextureStorage;
    const uint32_t UB = GL_UNSIGNED_BYTE;
    // GL_HALF_FLOAT_OES and GL_HALF_FLOAT are different numbers, and an ES 2.0 context knows only
    // the first.
    const uint32_t H = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    // The size is in bytes per pixel for plain colour rows, such as 3 for GL_RGB8 and 16 for
    // GL_RGBA32F, and in bytes per block for the DXT and ETC rows.
    auto set = [&](int index, uint32_t internal, uint32_t external, uint32_t type, uint32_t flags,
                   uint32_t swizzle, uint32_t size)
    { f[index] = {internal, external, type, flags, swizzle, size}; };

    set(0, 0, 0, 0, 0, 0, 0);
    set(1, unsized ? GL_RGB : GL_RGB8, GL_RGB, UB, S, 3, 3);
    // Without sRGB support the sRGB row is a copy of the linear one, so a request for it still
    // gets a format, but samples are not converted.
    if (gles.hasSRGB)
        set(2, unsized ? GL_SRGB_EXT : GL_SRGB8, unsized ? GL_SRGB_EXT : GL_RGB, UB, S, 3, 3);
    else
        f[2] = f[1];
    set(3, unsized ? GL_RGBA : GL_RGBA8, GL_RGBA, UB, S, 4, 4);
    if (gles.hasSRGB)
        set(4, unsized ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8, unsized ? GL_SRGB_ALPHA_EXT : GL_RGBA, UB, S, 4,
            4);
    else
        f[4] = f[3];
    // Blue-first rows keep the RGB storage and only change the swizzle, which exchanges red and
    // blue on sampling. Copying rows 1 and 2 also carries over the sized or unsized choice and the
    // sRGB fallback.
    f[5] = f[1];
    f[5].swizzle = 5;
    f[6] = f[2];
    f[6].swizzle = 5;
    // BGRA: swizzled RGBA unless the driver only offers BGRA formats.
    f[7] = f[3];
    f[8] = f[4];
    if (gles.textureSwizzleSupport == 1)
    {
        // The internal format differs by API: desktop GL stores BGRA data as GL_RGBA8, ES with
        // texture storage takes the sized GL_BGRA8_EXT, and ES without it the unsized GL_BGRA_EXT.
        uint32_t internal = !gles.isES ? GL_RGBA8 : (gles.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT);
        f[7].internalFormat = internal;
        f[7].externalFormat = GL_BGRA_EXT;
        f[8].externalFormat = GL_BGRA_EXT;
    }
    f[7].swizzle = 6;
    f[8].swizzle = 6;
    set(9, GL_RGBA8, GL_RGBA, UB, S, 8, 4);
    set(10, unsized ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8, GL_RGBA, UB, S, 8, 4);
    set(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4);
    set(12, GL_R8, GL_RED, UB, S, 1, 1);
    {
        // When swizzled, an alpha-only texture is stored as GL_R8, and row 7 of kSwizzles moves
        // red into alpha with black colour. Otherwise it uses GL_ALPHA, which samples that way by
        // itself.
        bool swizzled = gles.textureSwizzleSupport == 2;
        uint32_t flags = level != 1 && gles.hasTextureStorage && gles.textureSwizzleSupport != 0 ? 4 : 0;
        set(13, swizzled ? GL_R8 : GL_ALPHA, swizzled ? GL_RED : GL_ALPHA, UB, flags, 7, 1);
    }
    set(14, GL_R16, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2);
    set(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2);
    set(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2);
    set(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2);
    set(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2);
    set(19, GL_R16F, GL_RED, H, S | kFormatFloat16, 1, 2);
    set(20, GL_RG16F, GL_RG, H, S | kFormatFloat16, 2, 4);
    set(21, GL_RGBA16F, GL_RGBA, H, S | kFormatFloat16, 4, 8);
    set(22, GL_R32F, GL_RED, GL_FLOAT, S | kFormatFloat32, 1, 4);
    set(23, GL_RG32F, GL_RG, GL_FLOAT, S | kFormatFloat32, 2, 8);
    set(24, GL_RGB32F, GL_RGB, GL_FLOAT, S | kFormatFloat32, 3, 12);
    set(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kFormatFloat32, 4, 16);
    set(26, GL_R32I, GL_RED_INTEGER, GL_INT, S | kFormatInteger, 1, 4);
    set(27, GL_RG32I, GL_RG_INTEGER, GL_INT, S | kFormatInteger, 2, 8);
    set(28, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kFormatInteger, 4, 16);
    set(29, gles.hasNonlinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16,
        GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kFormatDepth, 4, 2);
    {
        uint32_t stencil = caps.hasFramebufferColorRead ? uint32_t(kFormatStencil) : 0u;
        // Takes the best depth format on offer: packed 24-bit depth with stencil, then plain
        // 24-bit, then the 16-bit format of row 29, which must be set before this. A request for
        // 24 bits may thus get 16.
        if (gles.hasPackedDepthStencil)
            set(30, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S | kFormatDepth | stencil,
                4, 3);
        else if (gles.hasDepth24)
            set(30, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, S | kFormatDepth | stencil, 4,
                3);
        else
            set(30, f[29].internalFormat, f[29].externalFormat, f[29].type, S | kFormatDepth | stencil, 4, 3);
        set(31, GL_STENCIL_INDEX8, 0, 0, S | stencil, 4, 1);
    }
    set(32, GL_COVERAGE_COMPONENT4_NV, 0, 0, S, 4, 0);
    // DXT rows go without the immutable flag when usesNonStorageDXT is set. Compressed rows leave
    // the external format and type at 0, since a compressed upload names only its internal format.
    const uint32_t D = gles.usesNonStorageDXT ? kFormatCompressed : S | kFormatCompressed;
    // Without sRGB DXT the linear format takes its place: the block layout is the same, so the
    // data still fits, but samples are not converted.
    const bool dxtSRGB = gles.hasSRGBCompressedDXT;
    set(33, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    set(34, dxtSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_NV : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    set(35, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4, 16);
    set(36, dxtSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4,
        16);
    set(37, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4, 16);
    set(38, dxtSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4,
        16);
    const bool pvrSRGB = gles.hasSRGBCompressedPVRTC;
    const uint32_t C = S | kFormatCompressed;
    set(39, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3, 32);
    set(40, pvrSRGB ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3,
        32);
    set(41, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3, 32);
    set(42, pvrSRGB ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3,
        32);
    set(43, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C, 4, 32);
    set(44, pvrSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0,
        C, 4, 32);
    set(45, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C, 4, 32);
    set(46, pvrSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0,
        C, 4, 32);
    set(47, GL_ATC_RGB_AMD, 0, 0, C, 3, 8);
    set(48, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, C, 4, 16);
    // ETC blocks are 8 bytes, ETC1 and ETC2 alike (16 would overstate every
    // compressed upload's size twofold).
    const uint32_t E = S | kFormatCompressed | kFormatMinMip4x4;
    set(49, level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    set(50, level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    set(51, GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    set(52, GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    set(53, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    set(54, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    set(55, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4, 16);
    set(56, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4, 16);
    set(57, GL_COMPRESSED_R11_EAC, 0, 0, E, 1, 8);
    set(58, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1, 8);
    set(59, GL_COMPRESSED_RG11_EAC, 0, 0, E, 2, 16);
    set(60, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2, 16);
    // An ASTC block takes 16 bytes whatever its footprint, so all 12 rows share a size; i = 0
    // fills row 61 and i = 11 row 72.
    for (int i = 0; i < 12; ++i)
        set(61 + i, kASTCFormats[i], 0, 0, C, 4, 16);
}
} // namespace

void TranslationTablesGLES::Build(const GraphicsCapabilities& caps, int level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    BuildFormats(m_Formats, caps, level);

    // Dimensions 0 and 1 have no GL target, and 3 has one only where 3D textures exist;
    // kInvalidGLValue lets a caller tell.
    m_TextureTargets[0] = kInvalidGLValue;
    m_TextureTargets[1] = kInvalidGLValue;
    m_TextureTargets[2] = GL_TEXTURE_2D;
    m_TextureTargets[3] = caps.has3DTextures ? GL_TEXTURE_3D : kInvalidGLValue;
    m_TextureTargets[4] = GL_TEXTURE_CUBE_MAP;

    // Kept per layer rather than per process: a process that makes contexts of
    // several levels (the tests do) must not keep ES 2.0's half-float enum for
    // an ES 3 context, which rejects it.
    const uint32_t vertexTypes[5] = {GL_FLOAT, uint32_t(level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT),
                                     GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    std::copy(std::begin(vertexTypes), std::end(vertexTypes), m_VertexTypes);

    // The array is sized by the count, so an extra entry fails to compile, but a missing one would
    // silently read as 0, not as kInvalidGLValue. The same holds for labels below.
    const uint32_t bufferTargets[kBufferTargetCountGLES] = {
        GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,
        GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
        GL_PIXEL_PACK_BUFFER,        GL_PIXEL_UNPACK_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
        GL_PARAMETER_BUFFER,         GL_QUERY_BUFFER,
        GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER};
    std::copy(std::begin(bufferTargets), std::end(bufferTargets), m_BufferTargets);

    const uint32_t labels[kLabelKindCountGLES] = {GL_BUFFER_OBJECT_EXT,
                                                  GL_SHADER_OBJECT_EXT,
                                                  GL_PROGRAM_OBJECT_EXT,
                                                  GL_VERTEX_ARRAY_OBJECT_EXT,
                                                  GL_QUERY_OBJECT_EXT,
                                                  GL_PROGRAM_PIPELINE_OBJECT_EXT,
                                                  GL_TRANSFORM_FEEDBACK,
                                                  GL_SAMPLER,
                                                  GL_TEXTURE,
                                                  GL_RENDERBUFFER,
                                                  GL_FRAMEBUFFER};
    std::copy(std::begin(labels), std::end(labels), m_LabelNamespaces);

    // Without separate read and draw framebuffers both indices give GL_FRAMEBUFFER, so binding one
    // of them replaces the other.
    m_FramebufferTargets[0] = gles.hasReadDrawFramebuffer ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = gles.hasReadDrawFramebuffer ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

uint32_t TranslationTablesGLES::GetFramebufferTarget(int target) const
{
    return Lookup(m_FramebufferTargets, target);
}

uint32_t TranslationTablesGLES::GetTextureTarget(int dimension) const
{
    return Lookup(m_TextureTargets, dimension);
}

// A format past the end gets row 0, whose fields are all 0, so the reference is valid for any
// input and carries no flags.
const FormatDescGLES& TranslationTablesGLES::GetFormatDesc(uint32_t format) const
{
    return format < uint32_t(kFormatCountGLES) ? m_Formats[format] : m_Formats[0];
}

// Searches in list order. An unknown GL format is taken as 3, the RGBA8 row, so a caller cannot
// tell it from a real match.
uint32_t TranslationTablesGLES::FormatFromInternalFormat(uint32_t internalFormat) const
{
    for (const InternalFormatRow& row : kInternalFormatRows)
    {
        if (row.internalFormat == internalFormat)
            return row.format;
    }
    return 3;
}

// An unlisted format gives 0. With sRGB the result moves on to its twin: texture format 3 gives
// row 1 and then 2, while 20 gives 25, which has no twin and stays.
uint32_t TranslationTablesGLES::FormatForTextureFormat(int textureFormat, bool sRGB) const
{
    uint32_t format = 0;
    for (const auto& row : kTextureFormatRows)
    {
        if (row[0] == textureFormat)
        {
            format = row[1];
            break;
        }
    }
    return sRGB ? GetSRGBFormat(format) : format;
}

// Render texture format 0 gives 3, or 4 with sRGB; a value outside the table returns before the
// sRGB step.
uint32_t TranslationTablesGLES::FormatForRenderTextureFormat(int renderTextureFormat, bool sRGB) const
{
    // Formats from data are checked before they index the table.
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCountGLES)
        return kFormatInvalidGLES;
    uint32_t format = kRenderTextureFormats[renderTextureFormat];
    return sRGB ? GetSRGBFormat(format) : format;
}

// A result of 0 can mean either no depth or an index outside the table.
uint32_t TranslationTablesGLES::FormatForDepthFormat(int depthFormat) const
{
    return depthFormat >= 0 && depthFormat < 3 ? kDepthFormats[depthFormat] : 0;
}

// Half float depends on the level given to Build, which is why this reads a member and not a
// constant table.
uint32_t TranslationTablesGLES::GetVertexType(int channelFormat) const
{
    return Lookup(m_VertexTypes, channelFormat);
}

uint32_t TranslationTablesGLES::GetBufferTarget(int target) const
{
    return Lookup(m_BufferTargets, target);
}

uint32_t TranslationTablesGLES::GetLabelNamespace(int kind) const
{
    return Lookup(m_LabelNamespaces, kind);
}

uint32_t TranslationTablesGLES::GetCompareFunction(int function)
{
    return Lookup(kCompareFunctions, function);
}

uint32_t TranslationTablesGLES::GetStencilOp(int operation)
{
    return Lookup(kStencilOps, operation);
}

uint32_t TranslationTablesGLES::GetBlendFactor(int factor)
{
    return Lookup(kBlendFactors, factor);
}

uint32_t TranslationTablesGLES::GetBlendOp(int operation)
{
    return Lookup(kBlendOps, operation);
}

uint32_t TranslationTablesGLES::GetShaderType(int stage)
{
    return Lookup(kShaderTypes, stage);
}

// The inverse of GetShaderType: GL_FRAGMENT_SHADER gives 4. An unknown type gives kInvalidGLValue,
// so check the result before using it as an index.
uint32_t TranslationTablesGLES::GetShaderStageFromType(uint32_t type)
{
    for (uint32_t stage = 0; stage < std::size(kShaderTypes); ++stage)
    {
        if (kShaderTypes[stage] == type)
            return stage;
    }
    return kInvalidGLValue;
}

const char* TranslationTablesGLES::GetShaderStageName(int stage)
{
    return stage >= 0 && stage < kStageCountGLES ? kShaderStageNames[stage] : "";
}

uint32_t TranslationTablesGLES::GetTopology(int topology)
{
    return Lookup(kTopologies, topology);
}

uint32_t TranslationTablesGLES::GetColorBuffer(int buffer)
{
    return Lookup(kColorBuffers, buffer);
}

// The same filter needs a different GL value with and without mips: 1 gives
// GL_LINEAR_MIPMAP_NEAREST with them and GL_LINEAR without. Filter 2 without mips gives
// kInvalidGLValue, which must not be passed on to GL.
uint32_t TranslationTablesGLES::GetMinFilter(int filter, bool hasMips)
{
    return hasMips ? Lookup(kMinFiltersMips, filter) : Lookup(kMinFiltersNoMips, filter);
}

uint32_t TranslationTablesGLES::GetMagFilter(int filter)
{
    return Lookup(kMagFilters, filter);
}

uint32_t TranslationTablesGLES::GetWrapMode(int wrap)
{
    return Lookup(kWrapModes, wrap);
}

uint32_t TranslationTablesGLES::GetBlitMask(int kind)
{
    return Lookup(kBlitMasks, kind);
}

uint32_t TranslationTablesGLES::GetEnableCap(int cap)
{
    return Lookup(kEnableCaps, cap);
}

uint32_t TranslationTablesGLES::GetMemoryBarrierBit(int barrier)
{
    return Lookup(kMemoryBarriers, barrier);
}

uint8_t TranslationTablesGLES::GetAttributeKindBits(int kind)
{
    return kind >= 0 && kind <= 3 ? uint8_t(kind) : 0;
}

// Stores the dimension less one in bits 2 and 3: 1 gives 0, 2 gives 4, 3 gives 8 and 4 gives 12.
// Values outside 1 to 4 look like 1.
uint8_t TranslationTablesGLES::GetAttributeDimensionBits(int dimension)
{
    return dimension >= 1 && dimension <= 4 ? uint8_t((dimension - 1) * 4) : 0;
}

uint8_t TranslationTablesGLES::GetAttributeFormatBits(int channelFormat)
{
    return channelFormat >= 0 && channelFormat < 5 ? kAttributeFormatBits[channelFormat] : 0;
}

// A format with no twin is returned as it is, and so is one that is already sRGB, because no
// second member is also a first one: applying this twice changes nothing more.
uint32_t TranslationTablesGLES::GetSRGBFormat(uint32_t format)
{
    for (const auto& twin : kSRGBTwins)
    {
        if (twin[0] == format)
            return twin[1];
    }
    return format;
}

// The result points at four values in a constant table, so it stays valid and must not be freed.
// An index past the last row gives row 4, which leaves the channels as they are.
const uint32_t* TranslationTablesGLES::GetSwizzle(uint32_t swizzle)
{
    return kSwizzles[swizzle < 9 ? swizzle : 4];
}

namespace
{
// The predicates below have no layer argument, so their answers depend on which call layer is
// current. With none, the flags are 0 and each of them answers false.
uint32_t CurrentFormatFlags(uint32_t format)
{
    CallLayerGLES* layer = GetCurrentCallLayerGLES();
    return layer != nullptr ? layer->Tables().GetFormatDesc(format).flags : 0;
}
} // namespace

// Both flags are needed: row 29 has depth alone and fails, and row 30 passes only where
// BuildFormats gave it the stencil flag.
bool IsDepthStencilFormatGLES(uint32_t format)
{
    uint32_t flags = CurrentFormatFlags(format);
    return (flags & kFormatDepth) != 0 && (flags & kFormatStencil) != 0;
}

// True for rows 19 to 25, half and full floats alike.
bool IsFloatFormatGLES(uint32_t format)
{
    return (CurrentFormatFlags(format) & (kFormatFloat32 | kFormatFloat16)) != 0;
}

// True for rows 26 to 28, which shaders must read through integer samplers.
bool IsIntegerFormatGLES(uint32_t format)
{
    return (CurrentFormatFlags(format) & kFormatInteger) != 0;
}
