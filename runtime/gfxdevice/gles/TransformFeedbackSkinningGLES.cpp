/*
 * Skins meshes on the GPU: bone matrices are packed into a pose buffer, a vertex program generated
 * for the case blends them, and transform feedback captures the results into a vertex buffer.
 * TransformFeedbackSkinPoseBuffer::Update picks one of three TFMethod carriers and fills it, and
 * must run before SkinOnGPUGLES, which uploads the vertices, finds or builds the program and
 * queues a draw. The call with last set runs the queue, binding each pose's method around its
 * draw. The program cache, the queue and the fragment shader are file-wide globals without a lock,
 * and DestroyTFSkinPrograms frees them.
 */
#include "runtime/gfxdevice/gles/TransformFeedbackSkinningGLES.h"

#include <cstring>
#include <map>
#include <string>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/VertexAttributesGLES.h"

namespace
{
constexpr int kFloatsPerBone = 12;
constexpr int kUniformUsageKind = 8;
constexpr int kStreamVertexUsageKind = 2;
constexpr int kRGBA32FFormat = 25; // the format table's GL_RGBA32F row
constexpr uint32_t kMapWriteInvalidate = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
constexpr ChannelMask kNormalBit = 1u << kVertexChannelNormal;
constexpr ChannelMask kTangentBit = 1u << kVertexChannelTangent;
constexpr ChannelMask kPositionBit = 1u << kVertexChannelPosition;

bool IsFeedbackESLevel(int level)
{
    return level >= 1 && level <= 4;
}

const GraphicsCapabilities& Caps()
{
    return GetGraphicsCapabilities();
}

// Keeps the matrices in CPU memory and sends them in Bind, because glUniform calls write into the
// program in use at that moment. RunSkinQueue therefore selects the program before it calls Bind.
class UniformTFMethod : public TFMethod
{
public:
    explicit UniformTFMethod(CallLayerGLES& layer) : TFMethod(kUniformArray), m_Layer(layer) {}

    float* GetWriteBuffer(int floatCount) override
    {
        // The array is sized exactly, since Bind derives the upload length from it: 8 bones are 96
        // floats, sent as 24 vec4s.
        m_Floats.resize_initialized(uint64_t(floatCount), 0.0f);
        return m_Floats.data();
    }
    void Commit() override {}
    void Bind(int location) override
    {
        m_Layer.GL().glUniform4fv(location, GLsizei(m_Floats.size() / 4), m_Floats.data());
    }
    void AfterDraw() override {}
    bool CanHold(int paddedBoneCount) const override { return UniformTFMethodCanHold(paddedBoneCount); }

private:
    CallLayerGLES& m_Layer;
    dynamic_array<float> m_Floats = dynamic_array<float>(kMemGfxDevice);
};

// A fresh pooled buffer per update, so that an update never waits for the GPU
// to finish reading the previous one.
class UniformBufferTFMethod : public TFMethod
{
public:
    explicit UniformBufferTFMethod(CallLayerGLES& layer) : TFMethod(kUniformBuffer), m_Layer(layer) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr && DataBufferPoolGLES::Exists())
            m_Buffer->Release();
    }

    float* GetWriteBuffer(int floatCount) override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Size = floatCount * 4;
        m_Buffer = DataBufferPoolGLES::Get().Acquire(m_Size, kUniformUsageKind, false);
        m_Buffer->EnsureStorage(m_Size);
        m_Mapped = static_cast<float*>(m_Buffer->Map(0, size_t(m_Size), kMapWriteInvalidate));
        if (m_Mapped != nullptr)
            return m_Mapped;
        // A driver that refuses the mapping gets the floats uploaded instead.
        m_Staging.resize_initialized(uint64_t(floatCount), 0.0f);
        return m_Staging.data();
    }
    void Commit() override
    {
        if (m_Buffer == nullptr)
            return;
        // A mapped buffer must be unmapped before the GPU may read it; without a mapping, the
        // staging floats are uploaded now.
        if (m_Mapped != nullptr)
            m_Buffer->Unmap();
        else
            m_Buffer->Upload(0, size_t(m_Size), m_Staging.data());
        m_Mapped = nullptr;
    }
    // The location is unused: BuildSkinProgram ties the block to binding point 0, and the buffer
    // is attached to that same point here.
    void Bind(int) override
    {
        if (m_Buffer != nullptr)
            m_Layer.BindUniformBuffer(0, m_Buffer->GetName());
    }
    void AfterDraw() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->MarkUsed();
    }
    bool CanHold(int paddedBoneCount) const override { return UniformBufferTFMethodCanHold(paddedBoneCount); }

private:
    CallLayerGLES& m_Layer;
    DataBufferGLES* m_Buffer = nullptr;
    float* m_Mapped = nullptr;
    int m_Size = 0;
    dynamic_array<float> m_Staging = dynamic_array<float>(kMemGfxDevice);
};

// Three textures in turn, so that an update never writes a texture a queued
// draw still samples.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GfxDeviceGLES& device) : TFMethod(kTexture), m_Device(device)
    {
        for (uint32_t& texture : m_Textures)
            texture = device.GetCallLayer().GenTexture();
    }
    ~TextureTFMethod() override
    {
        for (uint32_t& texture : m_Textures)
            m_Device.GetCallLayer().DeleteTexture(texture);
    }

    float* GetWriteBuffer(int floatCount) override
    {
        m_Height = floatCount / kFloatsPerBone;
        // The array only grows, so it may be longer than the current pose; Commit takes its upload
        // size from m_Height instead.
        if (m_Floats.size() < uint64_t(floatCount))
            m_Floats.resize_initialized(uint64_t(floatCount), 0.0f);
        return m_Floats.data();
    }
    void Commit() override
    {
        CallLayerGLES& layer = m_Device.GetCallLayer();
        uint32_t& texture = m_Textures[m_Ring];
        // The program samples with the current bone count: any other height
        // would read the wrong rows, so the texture follows every change.
        if (m_Heights[m_Ring] != m_Height)
        {
            layer.DeleteTexture(texture);
            texture = layer.CreateTexture(kTexDim2D, kRGBA32FFormat, 1, 3, m_Height, 0);
            m_Heights[m_Ring] = m_Height;
            // Rows are read texel for texel: point sampling, clamped.
            m_Device.BindTextureUnit(0, texture, kTexDim2D, 4);
            layer.SetTextureSamplerState(kTexDim2D, 0, 1, 0, false, 1, 0.0f, -1);
        }
        // Each of the three texels across holds one matrix row: 3 by 8 texels of 16 bytes make 384
        // bytes for 8 bones.
        layer.UploadTexture(texture, kTexDim2D, -1, kRGBA32FFormat, 0, 3, m_Height, 1,
                            size_t(m_Height) * kFloatsPerBone * 4, m_Floats.data());
    }
    void Bind(int) override { m_Device.BindTextureUnit(0, m_Textures[m_Ring], kTexDim2D, 4); }
    void AfterDraw() override
    {
        // Unit 0 is cleared and the ring steps 0, 1, 2, 0, so the next Commit fills a different
        // texture from the one this draw samples.
        m_Device.BindTextureUnit(0, 0, kTexDim2D, 4);
        m_Ring = (m_Ring + 1) % 3;
    }
    bool CanHold(int paddedBoneCount) const override { return Caps().maxTextureSize >= paddedBoneCount; }

private:
    GfxDeviceGLES& m_Device;
    dynamic_array<float> m_Floats = dynamic_array<float>(kMemGfxDevice);
    uint32_t m_Textures[3] = {};
    int m_Heights[3] = {};
    int m_Height = 0;
    int m_Ring = 0;
};

struct SkinProgram
{
    uint32_t program;
    uint32_t vertexShader;
    int32_t bonesLocation; // uniform location, or the block index of "MtxBlock"
};
using SkinProgramCache = std::map<uint64_t, SkinProgram, std::less<uint64_t>,
                                  LabelAllocator<std::pair<const uint64_t, SkinProgram>, kMemGfxDevice>>;

// Everything one draw needs until the queue runs. The item holds a reference to source, given back
// in RunSkinQueue or DestroyTFSkinPrograms; destination, pose and skin are plain pointers that
// must stay valid until then.
struct SkinItem
{
    DataBufferGLES* source; // the mesh's vertices as uploaded for this draw
    uint32_t sourceStride;
    VertexChannelsLayout sourceLayout;
    SkinProgram program;
    VertexBufferGLES* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    VertexBufferGLES* skin;
    int vertexCount;
    int bonesPerVertex;
    ChannelMask channelMask;
};
using SkinQueue = std::multimap<uint32_t, SkinItem, std::less<uint32_t>,
                                LabelAllocator<std::pair<const uint32_t, SkinItem>, kMemGfxDevice>>;

SkinProgramCache* g_Programs = nullptr;
// Keyed by program name, so draws that share a program run next to each other, in the order
// queued.
SkinQueue* g_Queue = nullptr;
uint32_t g_FragmentShader = 0;

SkinProgramCache& Programs()
{
    if (g_Programs == nullptr)
        g_Programs = TavroNew<SkinProgramCache>(kMemGfxDevice);
    return *g_Programs;
}

SkinQueue& Queue()
{
    if (g_Queue == nullptr)
        g_Queue = TavroNew<SkinQueue>(kMemGfxDevice);
    return *g_Queue;
}

// Skin vertices hold float weights followed by 32-bit indices: four bones take 16 + 16 = 32 bytes,
// two take 8 + 8, and one bone needs only its index, 4 bytes.
int SkinStreamStride(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 4:
        return 32;
    case 2:
        return 16;
    case 1:
        return 4;
    default:
        return 1;
    }
}

// Must match the interleaved varyings of BuildSkinProgram: position, normal and tangent come to 12
// + 12 + 16 = 40 bytes, so 100 vertices need 4000.
int CapturedStride(ChannelMask mask)
{
    return 12 + ((mask & kNormalBit) != 0 ? 12 : 0) + ((mask & kTangentBit) != 0 ? 16 : 0);
}

// Compiles and links one variant and looks up where its bones are bound. The output built is
// written only on success, so a caller must not read it after false.
bool BuildSkinProgram(GfxDeviceGLES& device, int bonesPerVertex, ChannelMask mask, int kind, int padded,
                      SkinProgram& built)
{
    CallLayerGLES& layer = device.GetCallLayer();
    const int level = Caps().gles.glesLevel;
    if (g_FragmentShader == 0)
    {
        g_FragmentShader = layer.CreateShader(kStageFragmentGLES, GenerateTFSkinFragmentText(level).c_str());
        if (!layer.CheckShader(g_FragmentShader))
        {
            ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return false;
        }
    }
    uint32_t vertex = layer.CreateShader(
        kStageVertexGLES, GenerateTFSkinVertexText(level, bonesPerVertex, mask, kind, padded).c_str());
    if (!layer.CheckShader(vertex))
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return false;
    }
    uint32_t shaders[5] = {vertex, 0, 0, 0, g_FragmentShader};
    uint32_t program = layer.CreateGraphicsProgram(shaders);
    const char* varyings[3];
    int varyingCount = 0;
    // The order of the names is the order in memory of each captured vertex: position, normal,
    // tangent.
    if ((mask & kPositionBit) != 0)
        varyings[varyingCount++] = "out_pos";
    if ((mask & kNormalBit) != 0)
        varyings[varyingCount++] = "out_normal";
    if ((mask & kTangentBit) != 0)
        varyings[varyingCount++] = "out_tangent";
    const EntryPointsGLES& gl = layer.GL();
    // Capture names take effect at link time, so they must be set before LinkProgram.
    gl.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    layer.LinkProgram(program);
    if (!layer.CheckProgram(program))
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader!\n");
        layer.DeleteShader(vertex);
        return false;
    }
    int location = -1;
    if (kind == TFMethod::kUniformBuffer)
    {
        location = int(gl.glGetUniformBlockIndex(program, "MtxBlock"));
        gl.glUniformBlockBinding(program, GLuint(location), 0);
    }
    else
    {
        location = gl.glGetUniformLocation(program, "bones");
        if (kind == TFMethod::kTexture)
        {
            // glUniform1i writes to the program in use, so this one is selected first. Unit 0 is
            // where TextureTFMethod::Bind puts the texture; the value stays with the program, so
            // it is set once.
            device.UseProgramGLES(program, false, 0);
            gl.glUniform1i(location, 0);
        }
    }
    built = SkinProgram{program, vertex, location};
    return true;
}

void AddChannel(VertexChannelsLayout& layout, int channel, int stream, int offset, int format, int dimension)
{
    layout.channels[channel] =
        ChannelInfo{uint8_t(stream), uint8_t(offset), uint8_t(format), uint8_t(dimension)};
}

// Rasterisation is off for the whole loop and restored after it. For each draw the destination
// storage, the program, the bones and the vertex streams must be in place before DrawCapture.
void RunSkinQueue(GfxDeviceGLES& device)
{
    CallLayerGLES& layer = device.GetCallLayer();
    layer.Enable(kCapRasterizerDiscard);
    for (auto& [program, item] : Queue())
    {
        const int capturedSize = item.vertexCount * CapturedStride(item.channelMask);
        item.destination->EnsureDataBuffer(capturedSize);
        DataBufferGLES* destination = item.destination->GetDataBuffer();
        // The GPU writes the buffer: its storage must exist before the capture.
        destination->EnsureStorage(capturedSize);
        layer.BindTransformFeedbackBuffer(0, destination->GetName());
        device.UseProgramGLES(program, false, 0);
        // Read from the pose now, not when queued: an Update in between changes the matrices this
        // draw uses, and must not switch to another kind than the program was built for.
        TFMethod* method = item.pose->GetMethod();
        method->Bind(item.program.bonesLocation);

        const bool normals = (item.channelMask & kNormalBit) != 0;
        const bool tangents = (item.channelMask & kTangentBit) != 0;
        VertexChannelBindings bindings;
        bindings.Bind(kVertexChannelPosition, 0);
        if (normals)
            bindings.Bind(kVertexChannelNormal, 2);
        if (tangents)
            bindings.Bind(kVertexChannelTangent, 4);
        bindings.Bind(kVertexChannelTexCoord1, 5);
        if (item.bonesPerVertex >= 2)
            bindings.Bind(kVertexChannelTexCoord2, 6);

        // Stream 0 is the mesh and stream 1 the skin data. Only the offsets come from the mesh's
        // own layout; the formats are fixed, so its positions, normals and tangents must be
        // floats.
        VertexChannelsLayout layout = {};
        const ChannelInfo* source = item.sourceLayout.channels;
        AddChannel(layout, kVertexChannelPosition, 0, source[kVertexChannelPosition].offset,
                   kChannelFormatFloat, 3);
        if (normals)
            AddChannel(layout, kVertexChannelNormal, 0, source[kVertexChannelNormal].offset,
                       kChannelFormatFloat, 3);
        if (tangents)
            AddChannel(layout, kVertexChannelTangent, 0, source[kVertexChannelTangent].offset,
                       kChannelFormatFloat, 4);
        if (item.bonesPerVertex == 4)
        {
            AddChannel(layout, kVertexChannelTexCoord1, 1, 16, kChannelFormatInt32, 4);
            AddChannel(layout, kVertexChannelTexCoord2, 1, 0, kChannelFormatFloat, 4);
        }
        else if (item.bonesPerVertex == 2)
        {
            AddChannel(layout, kVertexChannelTexCoord1, 1, 8, kChannelFormatInt32, 2);
            AddChannel(layout, kVertexChannelTexCoord2, 1, 0, kChannelFormatFloat, 2);
        }
        else
            AddChannel(layout, kVertexChannelTexCoord1, 1, 0, kChannelFormatInt32, 1);

        DataBufferGLES* skinData = item.skin != nullptr ? item.skin->GetDataBuffer() : nullptr;
        AttributeStreamGLES streams[2] = {
            {item.source->GetName(), item.sourceStride},
            {skinData != nullptr ? skinData->GetName() : 0, uint32_t(SkinStreamStride(item.bonesPerVertex))},
        };
        BindVertexAttributesGLES(layer, device, bindings, layout, streams, 0, 2, item.vertexCount);
        // Drawing points makes each input vertex produce one captured vertex, in order, whatever
        // the mesh's topology.
        layer.DrawCapture(kPrimitivePoints, item.vertexCount);
        method->AfterDraw();
        destination->MarkUsed();
        item.source->MarkUsed();
        item.source->Release();
        if (skinData != nullptr)
            skinData->MarkUsed();
    }
    // The sources have been released above, so their items must go; DestroyTFSkinPrograms would
    // release leftovers again.
    Queue().clear();
    layer.Disable(kCapRasterizerDiscard);
    if (Caps().gles.maxUniformBufferBindings > 0)
        layer.BindUniformBuffer(0, 0);
    // Later draws read the destination as vertices, so it must not stay bound for capture.
    layer.BindTransformFeedbackBuffer(0, 0);
}
} // namespace

// Adds 7 and clears the low three bits: 0 stays 0, 1 gives 8, 8 stays 8 and 9 gives 16. The padded
// count is part of the program key, so poses of 9 to 16 bones can share a program.
int PadSkinBoneCount(int boneCount)
{
    return (boneCount + 7) & ~7;
}

// Four components make a vec4 and three vec4s a bone, with 10 vec4s held back. For 1024
// components, 256 - 10 = 246 and 246 / 3 = 82, so 80 bones fit and 88 do not.
bool UniformTFMethodCanHold(int paddedBoneCount)
{
    return paddedBoneCount < (Caps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}

// A bone takes 48 bytes of the block: 16384 / 48 is 341, so 336 bones fit and 344 do not.
bool UniformBufferTFMethodCanHold(int paddedBoneCount)
{
    return Caps().gles.usesUniformBuffers && Caps().gles.maxUniformBlockSize / 48 >= paddedBoneCount;
}

// The pose owns its method, so a pointer from GetMethod ends with the pose or with an Update that
// replaces the method.
TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    TavroDelete(m_Method, kMemGfxDevice);
}

// A negative count is treated as 0. The rows are written straight into the method's storage, and
// the pointer must not be used after Commit, which may unmap it.
void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* matrices, int boneCount)
{
    if (boneCount < 0)
        boneCount = 0;
    uint32_t padded = uint32_t(PadSkinBoneCount(boneCount));
    // The method is kept while it still fits, even when a simpler one would do, and is replaced
    // only when the new count is too large for it.
    if (padded != m_PaddedBoneCount && m_Method != nullptr && !m_Method->CanHold(int(padded)))
    {
        TavroDelete(m_Method, kMemGfxDevice);
        m_Method = nullptr;
    }
    m_PaddedBoneCount = padded;
    if (m_Method == nullptr)
    {
        CallLayerGLES& layer = m_Device.GetCallLayer();
        // Tried in order, with the texture as the fallback. With 1024 uniform components and
        // uniform buffers of 16384-byte blocks, 80 bones use the array, 88 the uniform buffer and
        // 344 the texture.
        if (UniformTFMethodCanHold(int(padded)))
            m_Method = TavroNew<UniformTFMethod>(kMemGfxDevice, layer);
        else if (UniformBufferTFMethodCanHold(int(padded)))
            m_Method = TavroNew<UniformBufferTFMethod>(kMemGfxDevice, layer);
        else
            m_Method = TavroNew<TextureTFMethod>(kMemGfxDevice, m_Device);
    }
    float* storage = m_Method->GetWriteBuffer(int(padded) * kFloatsPerBone);
    // Only real bones are written; rows up to the padded count keep whatever the storage holds, so
    // vertices must not index them.
    for (int bone = 0; bone < boneCount; ++bone)
    {
        const float* m = matrices[bone].GetPtr();
        float* row = storage + bone * kFloatsPerBone;
        // Reads the column-major matrix by rows: row 0 is m[0], m[4], m[8], m[12], with the
        // translation last. The fourth row is dropped, and the shader puts back 0, 0, 0, 1.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                row[r * 4 + c] = m[r + 4 * c];
    }
    m_Method->Commit();
}

// An ES program needs a fragment stage to link, but its output goes nowhere, as rasterisation is
// off during the draws.
GlslText GenerateTFSkinFragmentText(int glesLevel)
{
    bool es = IsFeedbackESLevel(glesLevel);
    GlslText text = "#version ";
    text += es ? "300 es" : "150";
    text += "\n\n";
    if (es)
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return text;
}

// Each argument changes the text, so a new option here needs a place in TFSkinProgramKey too.
// BuildSkinProgram looks up out_pos, bones, MtxBlock and the other names, which must match.
GlslText GenerateTFSkinVertexText(int glesLevel, int bonesPerVertex, ChannelMask channelMask, int methodKind,
                                  int paddedBoneCount)
{
    const bool es = IsFeedbackESLevel(glesLevel);
    const bool normals = (channelMask & kNormalBit) != 0;
    const bool tangents = (channelMask & kTangentBit) != 0;
    const char* q = es ? " highp " : " ";
    GlslText text = "#version ";
    text += es ? "300 es\n" : "150\n";
    text += "\n";
    if (!es)
        text += "#extension GL_ARB_explicit_attrib_location : enable\n";
    text += "const int max_bone_count = ";
    text += std::to_string(paddedBoneCount).c_str();
    text += ";\nconst";
    text += q;
    text += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    text += q;
    // Half a texel moves the sample to a row's centre: with 8 bones, bone 3 reads at 3 * 0.125 +
    // 0.0625 = 0.4375, the middle of row 3.
    text += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normals)
        text += "layout(location=2) in vec3 in_normal;\n";
    if (tangents)
        text += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        text += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        text += "layout(location=4) in int in_boneIndices;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    if (methodKind == TFMethod::kUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (methodKind == TFMethod::kTexture)
    {
        // An ES vertex program's samplers default to lowp (10 bits on a
        // phone): the bones need the full float precision of the other paths.
        text += "uniform";
        text += q;
        text += "sampler2D bones;\n";
    }
    else
        text += "uniform vec4 bones[max_bone_count*3];\n";
    // mat4 takes columns but is given the bone's rows, so the result is the transpose. That is why
    // the vectors below stand on the left of the product.
    text += "#define GET_MATRIX(idx) ";
    // For the texture, the u values 0.166, 0.5 and 0.833 are the centres of its three texels, one
    // per matrix row.
    if (methodKind == TFMethod::kUniformBuffer)
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
    else if (methodKind == TFMethod::kTexture)
        text += "mat4("
                "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // The first weight is used without a test and the others only when above 0, which saves
    // fetching unused matrices. Nothing rescales the sum, so weights must add up to 1 or the
    // position is scaled.
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 leaves out the translation, and it stays 0 through the product, so normalising the
    // vec4 gives the same result as normalising xyz.
    if (normals)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    text += "}\n";
    return text;
}

// The mask takes bits 0 to 15, the bones start at 16, the kind at 19 and the count at 25. Four
// bones, the uniform buffer and 8 padded bones add 262144 + 524288 + 268435456 to the mask. A mask
// of 65536 or more would run into the bones field and let two variants share a key.
uint64_t TFSkinProgramKey(int bonesPerVertex, ChannelMask channelMask, int methodKind, int paddedBoneCount)
{
    return (uint64_t(bonesPerVertex) << 16) + uint64_t(channelMask) + (uint64_t(methodKind) << 19) +
           (uint64_t(paddedBoneCount) << 25);
}

// Skips a draw whose input does not hold together, without an error. The pose must have been
// updated first, since a pose without a method is such a case. Only stream 0 of the source is
// used.
void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, VertexBuffer* skinBuffer,
                   TransformFeedbackSkinPoseBuffer& pose, VertexBuffer* destination, int vertexCount,
                   int bonesPerVertex, ChannelMask channelMask, bool last)
{
    TFMethod* method = pose.GetMethod();
    uint32_t stride = source.streams[0].stride;
    // The 64-bit product keeps a large vertex count from wrapping past the size check: 1000
    // vertices of 32 bytes at offset 64 need at least 32064 bytes of data.
    uint64_t sourceBytes = uint64_t(vertexCount) * stride;
    bool usable = method != nullptr && destination != nullptr && vertexCount > 0 && source.data != nullptr &&
                  uint64_t(source.streams[0].offset) + sourceBytes <= source.dataSize;
    if (usable)
    {
        uint64_t key = TFSkinProgramKey(bonesPerVertex, channelMask, method->GetKind(), pose.GetBoneCount());
        SkinProgramCache& programs = Programs();
        auto found = programs.find(key);
        // A variant that fails to build is not cached, so the next draw with this key tries again.
        if (found == programs.end())
        {
            SkinProgram built;
            if (BuildSkinProgram(device, bonesPerVertex, channelMask, method->GetKind(), pose.GetBoneCount(),
                                 built))
                found = programs.emplace(key, built).first;
        }
        if (found != programs.end())
        {
            SkinItem item;
            item.source = DataBufferPoolGLES::Get().Acquire(int(sourceBytes), kStreamVertexUsageKind, false);
            item.source->Upload(0, size_t(sourceBytes), source.data + source.streams[0].offset);
            item.sourceStride = stride;
            std::memcpy(item.sourceLayout.channels, source.channels, sizeof(source.channels));
            item.program = found->second;
            item.destination = static_cast<VertexBufferGLES*>(destination);
            item.pose = &pose;
            item.skin = static_cast<VertexBufferGLES*>(skinBuffer);
            item.vertexCount = vertexCount;
            item.bonesPerVertex = bonesPerVertex;
            item.channelMask = channelMask;
            Queue().emplace(found->second.program, item);
        }
    }
    // Checked even when this draw was skipped, or the earlier ones of the batch would stay queued.
    if (last && g_Queue != nullptr)
        RunSkinQueue(device);
}

// Drops draws that never ran, then the programs, then the shared shader. The globals go back to
// null and 0, so a later draw can build everything anew.
void DestroyTFSkinPrograms(CallLayerGLES& layer)
{
    if (g_Queue != nullptr)
    {
        for (auto& entry : *g_Queue)
        {
            if (DataBufferPoolGLES::Exists())
                entry.second.source->Release();
        }
        TavroDelete(g_Queue, kMemGfxDevice);
        g_Queue = nullptr;
    }
    if (g_Programs != nullptr)
    {
        for (auto& entry : *g_Programs)
        {
            layer.DeleteProgram(entry.second.program);
            layer.DeleteShader(entry.second.vertexShader);
        }
        TavroDelete(g_Programs, kMemGfxDevice);
        g_Programs = nullptr;
    }
    layer.DeleteShader(g_FragmentShader);
    g_FragmentShader = 0;
}

// Reads the pointer itself: going through Programs() would allocate a cache just to count it.
size_t GetTFSkinProgramCount()
{
    return g_Programs != nullptr ? g_Programs->size() : 0;
}
