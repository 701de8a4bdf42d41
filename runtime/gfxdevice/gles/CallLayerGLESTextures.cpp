/*
 * Wraps the GL calls for texture objects, samplers and sparse textures, dropping binds that a
 * state cache shows to be redundant. m_Cache holds the active unit and, per unit, the bound
 * texture, its dimension and its sampler; binds go through ActiveTexture, BindTexture and
 * BindSampler so that it stays in step with GL. Methods that take a texture name for storage,
 * upload or mips bind it through ScopedTextureBinding and put the old binding back. The parameter,
 * swizzle and sparse methods instead act on whatever is bound to the active unit, so callers must
 * bind first.
 */
#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/graphics/image/Image.h"

// The texture side of the call layer: texture units, texture objects, their
// storage and uploads, sampling parameters, samplers and sparse textures.

void CallLayerGLES::ActiveTexture(int unit)
{
    // While the cache is not valid, each call reaches GL, even for the unit already recorded.
    if (m_Cache.valid && m_Cache.activeTextureUnit == uint32_t(unit))
        return;
    m_Cache.activeTextureUnit = uint32_t(unit);
    m_GL.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void CallLayerGLES::BindTexture(uint32_t texture, int dimension)
{
    // An active unit outside the table falls back to slot 0 so that the index stays in range.
    uint32_t unit = m_Cache.activeTextureUnit;
    if (unit >= uint32_t(kMaxTextureUnitsGLES))
        unit = 0;
    // The name alone is compared, not the dimension, since a GL texture keeps the target of its
    // first bind.
    if (m_Cache.valid && m_Cache.texture[unit] == texture)
        return;
    m_GL.glBindTexture(m_Tables->GetTextureTarget(dimension), texture);
    m_Cache.texture[unit] = texture;
    m_Cache.textureDimension[unit] = uint32_t(dimension);
}

void CallLayerGLES::BindTextureToUnit(int unit, uint32_t texture, int dimension)
{
    ActiveTexture(unit);
    BindTexture(texture, dimension);
}

// glGenTextures only reserves a name; the first bind makes it a texture object and fixes its
// target.
uint32_t CallLayerGLES::GenTexture()
{
    GLuint texture = 0;
    m_GL.glGenTextures(1, &texture);
    return texture;
}

// The usable level count returned by AllocateTexture is dropped here; a caller that needs it has
// to call GenTexture and AllocateTexture itself.
uint32_t CallLayerGLES::CreateTexture(int dimension, uint32_t format, int mipCount, int width, int height,
                                      int depth)
{
    uint32_t texture = GenTexture();
    AllocateTexture(texture, dimension, format, mipCount, width, height, depth);
    return texture;
}

namespace
{
// Remembers the active unit's binding and puts it back.
class ScopedTextureBinding
{
public:
    // The old name and dimension are read before BindTexture overwrites the same cache slot. Code
    // inside the scope must not switch the active unit, or the destructor would restore the
    // binding on the wrong one.
    ScopedTextureBinding(CallLayerGLES& layer, uint32_t texture, int dimension) : m_Layer(layer)
    {
        const StateCacheGLES& cache = layer.Cache();
        uint32_t unit =
            cache.activeTextureUnit < uint32_t(kMaxTextureUnitsGLES) ? cache.activeTextureUnit : 0;
        m_Texture = cache.texture[unit];
        m_Dimension = int(cache.textureDimension[unit]);
        layer.BindTexture(texture, dimension);
    }
    ~ScopedTextureBinding() { m_Layer.BindTexture(m_Texture, m_Dimension != 0 ? m_Dimension : kTexDim2D); }

private:
    CallLayerGLES& m_Layer;
    uint32_t m_Texture;
    int m_Dimension;
};

// Gives the smallest edge length at which a mip level of this format still counts as usable. The
// format numbers are tested first and override the flag.
int SmallestMipSize(uint32_t format, int dimension, uint32_t flags)
{
    if (format == 39 || format == 40 || format == 43 || format == 44)
        return 16;
    if (format == 41 || format == 42 || format == 45 || format == 46)
        return dimension == kTexDim2D ? 8 : 16;
    return (flags & kFormatMinMip4x4) != 0 ? 4 : 1;
}
} // namespace

// Resets the texture's sampling state, reserves storage without contents and returns how many
// levels are usable, at least 1.
int CallLayerGLES::AllocateTexture(uint32_t texture, int dimension, uint32_t format, int mipCount, int width,
                                   int height, int depth)
{
    const FormatDescGLES& desc = m_Tables->GetFormatDesc(format);
    const GraphicsCapabilities& caps = *m_Caps;
    int usable = mipCount;
    if (mipCount >= 2)
    {
        int smallest = SmallestMipSize(format, dimension, desc.flags);
        // Drops the levels below the smallest size. With 9 levels for 256x256 and a smallest size
        // of 4, whose own chain 4, 2, 1 has 3 levels, 9 - 3 + 1 = 7 remain, from 256 down to 4.
        // std::max keeps one level for textures smaller than that.
        usable = std::max(1, mipCount - CalculateMipMapCount(smallest, smallest, depth > 0 ? depth : 1) + 1);
    }
    // Where GL can cap sampling, the full chain is allocated and GL_TEXTURE_MAX_LEVEL hides the
    // unusable tail; otherwise the storage itself has to stop at the last usable level.
    int levels = caps.gles.hasTextureMaxLevel ? mipCount : usable;
    GLenum target = m_Tables->GetTextureTarget(dimension);
    ScopedTextureBinding binding(*this, texture, dimension);

    if (caps.gles.hasTextureStorage)
    {
        // Specifying storage again for an immutable texture is a GL error, so such a texture is
        // left as it is and just the usable count is returned.
        GLint immutable = 0;
        m_GL.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return usable;
    }
    // GL's default minification filter expects a full mip chain, so a one-level texture would be
    // incomplete without this. SetTextureSamplerState can replace the filters later.
    m_GL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                         mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    m_GL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (caps.gles.hasTextureBaseLevel)
        m_GL.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    if (caps.hasMipMaxLevel)
        m_GL.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, usable - 1);

    // Immutable storage reserves all its levels at once, and for a cube target glTexStorage2D
    // covers the six faces too, so no face loop is needed.
    if ((desc.flags & kFormatImmutable) != 0)
    {
        if (dimension == kTexDim3D)
            m_GL.glTexStorage3D(target, levels, desc.internalFormat, width, height, depth);
        else
            m_GL.glTexStorage2D(target, levels, desc.internalFormat, width, height);
        return usable;
    }
    if ((desc.flags & kFormatCompressed) != 0)
    {
        // No entry point allocates compressed 3-D images: such a texture gets
        // its storage from its first upload.
        if (dimension == kTexDim2D)
            m_GL.glCompressedTexImage2D(target, 0, desc.internalFormat, width, height, 0, 0, nullptr);
        else if (dimension == kTexDimCube)
        {
            for (int face = 0; face < 6; ++face)
                m_GL.glCompressedTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0,
                                            desc.internalFormat, width, height, 0, 0, nullptr);
        }
        return usable;
    }
    if (dimension == kTexDim3D)
        m_GL.glTexImage3D(target, 0, GLint(desc.internalFormat), width, height, depth, 0, desc.externalFormat,
                          desc.type, nullptr);
    else if (dimension == kTexDimCube)
    {
        for (int face = 0; face < 6; ++face)
            m_GL.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(desc.internalFormat),
                              width, height, 0, desc.externalFormat, desc.type, nullptr);
    }
    else
        m_GL.glTexImage2D(target, 0, GLint(desc.internalFormat), width, height, 0, desc.externalFormat,
                          desc.type, nullptr);
    // Only level 0 has been specified so far; generating mips makes GL define the smaller levels
    // that a mipmapping filter needs.
    if (mipCount > 1)
        m_GL.glGenerateMipmap(target);
    return usable;
}

// Writes one whole level. Face 0 to 5 picks a cube face; a negative face uses the target of the
// dimension. For a format with kFormatImmutable the storage must already exist, because the data
// is copied into it; for other formats the call defines the level itself. byteSize is used for
// compressed data only.
void CallLayerGLES::UploadTexture(uint32_t texture, int dimension, int face, uint32_t format, int level,
                                  int width, int height, int depth, size_t byteSize, const void* data)
{
    const FormatDescGLES& desc = m_Tables->GetFormatDesc(format);
    ScopedTextureBinding binding(*this, texture, dimension);
    GLenum target =
        face >= 0 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : m_Tables->GetTextureTarget(dimension);
    bool compressed = (desc.flags & kFormatCompressed) != 0;
    if ((desc.flags & kFormatImmutable) != 0)
    {
        if (compressed)
            m_GL.glCompressedTexSubImage2D(target, level, 0, 0, width, height, desc.internalFormat,
                                           GLsizei(byteSize), data);
        else if (dimension == kTexDim3D)
            m_GL.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.externalFormat, desc.type,
                                 data);
        else
            m_GL.glTexSubImage2D(target, level, 0, 0, width, height, desc.externalFormat, desc.type, data);
        return;
    }
    if (compressed)
        m_GL.glCompressedTexImage2D(target, level, desc.internalFormat, width, height, 0, GLsizei(byteSize),
                                    data);
    else if (dimension == kTexDim3D)
        m_GL.glTexImage3D(target, level, GLint(desc.internalFormat), width, height, depth, 0,
                          desc.externalFormat, desc.type, data);
    else
        m_GL.glTexImage2D(target, level, GLint(desc.internalFormat), width, height, 0, desc.externalFormat,
                          desc.type, data);
}

// Replaces a region of a level that must already exist, whichever flags the format has. Offsets of
// block-compressed data must fall on block borders, for example multiples of 4 with 4x4 blocks, or
// GL rejects the call.
void CallLayerGLES::UploadTextureSubImage(uint32_t texture, int dimension, uint32_t format, int level, int x,
                                          int y, int z, int width, int height, int depth, size_t byteSize,
                                          const void* data)
{
    const FormatDescGLES& desc = m_Tables->GetFormatDesc(format);
    ScopedTextureBinding binding(*this, texture, dimension);
    GLenum target = m_Tables->GetTextureTarget(dimension);
    if ((desc.flags & kFormatCompressed) != 0)
        m_GL.glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat,
                                       GLsizei(byteSize), data);
    else if (dimension == kTexDim3D)
        m_GL.glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.externalFormat, desc.type,
                             data);
    else
        m_GL.glTexSubImage2D(target, level, x, y, width, height, desc.externalFormat, desc.type, data);
}

void CallLayerGLES::GenerateMipmap(uint32_t texture, int dimension)
{
    ScopedTextureBinding binding(*this, texture, dimension);
    m_GL.glGenerateMipmap(m_Tables->GetTextureTarget(dimension));
}

// Changes the texture bound to the active unit; the state stays with that texture object. Settings
// the caps lack are skipped.
void CallLayerGLES::SetTextureSamplerState(int dimension, int filter, int wrap, int anisotropy, bool hasMips,
                                           int shadowCompare, float mipBias, int sRGBDecode)
{
    const GraphicsCapabilities& caps = *m_Caps;
    GLenum target = m_Tables->GetTextureTarget(dimension);
    GLint glWrap = GLint(TranslationTablesGLES::GetWrapMode(wrap));
    m_GL.glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    m_GL.glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTextures)
        m_GL.glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    m_GL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(TranslationTablesGLES::GetMagFilter(filter)));
    m_GL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                         GLint(TranslationTablesGLES::GetMinFilter(filter, hasMips)));
    // The request is cut to the device limit, so 32 with a limit of 16 sets 16. An anisotropy of 0
    // sets nothing and the texture keeps its earlier value.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        m_GL.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisoLevel, anisotropy));
    if (caps.hasMipLevelBias)
        m_GL.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, mipBias);
    if (caps.hasNativeShadowMaps)
    {
        // 0 turns depth comparison on and 1 turns it off; other values leave the mode as it was.
        // sRGBDecode below works alike, with 1 skipping the decode.
        if (shadowCompare == 0)
        {
            m_GL.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            m_GL.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (shadowCompare == 1)
            m_GL.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (caps.gles.hasSRGBDecode)
    {
        if (sRGBDecode == 1)
            m_GL.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
        else if (sRGBDecode == 0)
            m_GL.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
    }
}

// The texture name is ignored: the swizzle goes to whatever is bound to the active unit.
void CallLayerGLES::SetTextureSwizzle(uint32_t, int dimension, uint32_t swizzle)
{
    GLenum target = m_Tables->GetTextureTarget(dimension);
    const uint32_t* channels = TranslationTablesGLES::GetSwizzle(swizzle);
    // The channels are set one by one because OpenGL ES has no combined swizzle parameter.
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                             GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        m_GL.glTexParameteri(target, names[i], GLint(channels[i]));
}

// The caller's name becomes kUnknownGLName at the end, so a second call on it does nothing.
void CallLayerGLES::DeleteTexture(uint32_t& texture)
{
    if (texture == 0 || texture == kUnknownGLName)
        return;
    uint32_t previousUnit = m_Cache.activeTextureUnit;
    int units = std::min(m_Caps->maxTextureCoords, kMaxTextureUnitsGLES);
    bool switched = false;
    // GL can hand out a deleted name again. If a cache slot still held it, BindTexture would take
    // the new texture for bound and skip the call, so matching slots are set to 0 first.
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_Cache.texture[unit] != texture)
            continue;
        BindTextureToUnit(unit, 0, int(m_Cache.textureDimension[unit]));
        switched = true;
    }
    // BindTextureToUnit moved the active unit; it is put back if the old value was a unit the
    // table covers.
    if (switched && previousUnit < uint32_t(kMaxTextureUnitsGLES))
        ActiveTexture(int(previousUnit));
    m_GL.glDeleteTextures(1, &texture);
    texture = kUnknownGLName;
}

uint32_t CallLayerGLES::CreateSampler(int filter, int wrap, int anisotropy)
{
    GLuint sampler = 0;
    m_GL.glGenSamplers(1, &sampler);
    GLint glWrap = GLint(TranslationTablesGLES::GetWrapMode(wrap));
    m_GL.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    m_GL.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (m_Caps->has3DTextures)
        m_GL.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    m_GL.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                             GLint(TranslationTablesGLES::GetMagFilter(filter)));
    // hasMips is passed as false, so the filter is the one for a texture without mips, whatever
    // texture the sampler later meets.
    m_GL.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                             GLint(TranslationTablesGLES::GetMinFilter(filter, false)));
    if (anisotropy > 0 && m_Caps->hasAnisoFilter)
        m_GL.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                 std::min(m_Caps->maxAnisoLevel, anisotropy));
    return sampler;
}

void CallLayerGLES::DeleteSampler(uint32_t& sampler)
{
    if (sampler == 0 || sampler == kUnknownGLName)
        return;
    m_GL.glDeleteSamplers(1, &sampler);
    sampler = kUnknownGLName;
}

void CallLayerGLES::BindSampler(int unit, uint32_t sampler)
{
    // The range tests come first because the cache lookup after them indexes with unit.
    if (unit < 0 || unit >= kMaxTextureUnitsGLES || (m_Cache.valid && m_Cache.sampler[unit] == sampler))
        return;
    m_Cache.sampler[unit] = sampler;
    m_GL.glBindSampler(GLuint(unit), sampler);
}

// Gives the bound texture sparse storage. The tile sizes are written even when the size check
// fails and false is returned; tailLevel is written on success only. With a tile of 128, a width
// of 1024 fits, while 1000 leaves 104 and is refused.
bool CallLayerGLES::CreateSparseTexture(int dimension, uint32_t format, int mipCount, int width, int height,
                                        int* tileWidth, int* tileHeight, int* tailLevel)
{
    const FormatDescGLES& desc = m_Tables->GetFormatDesc(format);
    GLenum target = m_Tables->GetTextureTarget(dimension);
    GLint tileX = 0, tileY = 0;
    m_GL.glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileX);
    m_GL.glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileY);
    *tileWidth = tileX;
    *tileHeight = tileY;
    // A tile size of 0 would divide by zero, so it is handled apart and lets only a zero extent
    // pass.
    bool fitsX = tileX != 0 ? width % tileX == 0 : width == 0;
    bool fitsY = tileY != 0 ? height % tileY == 0 : height == 0;
    if (!fitsX || !fitsY)
    {
        ErrorFormat(
            "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
            "trying to create texture of size %ix%i",
            tileX, tileY, width, height);
        return false;
    }
    // The sparse flag must precede glTexStorage2D, which fixes the kind of storage.
    m_GL.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, 1);
    m_GL.glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
    GLint tail = 0;
    m_GL.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &tail);
    *tailLevel = tail;
    // Levels from tail on are not paged by whole tiles, so their memory is committed right away.
    // The extent is that of the level, for example 1024 >> 4 = 64, with 1 as the floor. If tail
    // equals mipCount there is nothing to commit.
    if (tail < mipCount)
        CommitTexturePage(dimension, tail, 0, 0, 0, std::max(width >> tail, 1), std::max(height >> tail, 1),
                          1, true);
    return true;
}

// Without the entry point the call does nothing and reports nothing.
void CallLayerGLES::CommitTexturePage(int dimension, int level, int x, int y, int z, int width, int height,
                                      int depth, bool commit)
{
    if (m_GL.glTexPageCommitment == nullptr)
        return;
    m_GL.glTexPageCommitment(m_Tables->GetTextureTarget(dimension), level, x, y, z, width, height, depth,
                             commit ? GL_TRUE : GL_FALSE);
}
