/*
 * Collects program, matrix and uniform-block changes and turns them into GL state right before a
 * draw. SetShaders picks the linked program and its matrix records, the matrix setters raise dirty
 * bits, and BeforeDrawCall then applies render targets, sends matrices, uploads blocks and issues
 * barriers, in that order. DrawBuffers and DrawBuffersAgain both end in DrawBuffersWith, which
 * binds the vertex attributes before that step and draws the ranges after it. The m_Inputs fields
 * remember what the last such draw bound, so a repeated draw can leave the attributes alone.
 */
#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "runtime/gfxdevice/gles/TransformFeedbackSkinningGLES.h"
#include "runtime/gfxdevice/gles/VertexAttributesGLES.h"

// Binding programs and their values, the uniform blocks, the per-object
// built-in matrices and the draws of the OpenGL ES device.

namespace
{
// The per-object matrices in record order.
enum PerObjectMatrix
{
    // These values index m_BuiltinMatrixRecords in SendBuiltinMatrices, so renumbering one would
    // send its matrix to another matrix's uniform.
    kMatrixMVP = 0,
    kMatrixModelView = 1,
    kMatrixObjectToWorld = 2,
    kMatrixWorldToObject = 3,
    kMatrixTransposeModelView = 4,
    kMatrixInverseTransposeModelView = 5,
};

// Works on a copy, because callers pass the cached m_DrawWorldView, which later matrices of the
// same draw still read.
Matrix4x4f Transposed(const Matrix4x4f& matrix)
{
    Matrix4x4f result = matrix;
    result.Transpose();
    return result;
}

// Fits world and world-view matrices, whose last row is 0 0 0 1; a matrix that includes a
// perspective projection must not be passed.
Matrix4x4f AffineInverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse = Matrix4x4f::identity;
    InvertMatrixAffine(matrix, inverse);
    return inverse;
}

// A stream without a buffer gives null, which DrawBuffersWith turns into GL name 0 when binding
// and skips when marking buffers used.
DataBufferGLES* VertexDataBuffer(VertexBuffer* buffer)
{
    return buffer != nullptr ? static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer() : nullptr;
}
} // namespace

void GfxDeviceGLES::UseProgramGLES(uint32_t program, bool drawsPatches, int patchVertices)
{
    // An invalid cache forces the bind even when the names match, since the cached name then says
    // nothing about GL. The patch size goes out with a switch alone, so it has to be constant for
    // a given program.
    if (program != m_Layer.Cache().program || !m_Layer.Cache().valid)
    {
        m_Layer.UseProgram(program, drawsPatches);
        if (drawsPatches && GetGraphicsCapabilities().gles.hasTessellation)
            m_Layer.SetPatchVertices(uint32_t(patchVertices));
    }
    // Raised even when the program was already bound. GL keeps uniform values in the program
    // object, so a program coming back into use may still hold the matrices of an earlier object
    // or camera.
    m_MatrixDirty = kWorldDirty | kViewDirty | kProjectionDirty;
}

// The bytes go to m_ConstantBuffers and reach GL at the Upload in BeforeDrawCall, so a write made
// after that step counts for the next draw.
void GfxDeviceGLES::WriteUniformBlock(ConstantBufferKey key, int binding, int offset, const void* bytes,
                                      int size)
{
    m_ConstantBuffers.Write(key, binding, offset, bytes, size);
}

void GfxDeviceGLES::RegisterConstantBuffer(int nameID, int sizeInBytes)
{
    m_ConstantBuffers.Register(nameID, sizeInBytes);
}

// A linked program covers its stages in one object, so the vertex slot alone is read. Anything
// else in that slot leaves the device with no current program, and the three fields are cleared
// together so that the matrix records can't outlast the parameters they came from.
void GfxDeviceGLES::SetShaders(GpuProgram* const programs[kShaderStageCount],
                               const GpuProgramParameters* const parameters[kShaderStageCount],
                               const uint8_t* const parameterValues[kShaderStageCount])
{
    GpuProgram* program = programs[kShaderStageVertex];
    const GpuProgramParameters* programParameters = parameters[kShaderStageVertex];
    if (program == nullptr || program->GetStage() != GpuProgram::kStageLinked || programParameters == nullptr)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_BuiltinMatrixRecords = nullptr;
        return;
    }
    m_CurrentProgram = static_cast<GlslGpuProgramGLES*>(program);
    m_CurrentParameters = programParameters;
    m_BuiltinMatrixRecords = programParameters->GetBuiltinMatrices();
    // With null values the program still becomes current, but no values are applied here.
    if (parameterValues[kShaderStageVertex] != nullptr)
        m_CurrentProgram->ApplyGLESValues(*programParameters, parameterValues[kShaderStageVertex], nullptr);
}

void GfxDeviceGLES::ApplyPropertySheetCopy(const ShaderPropertySheet& sheet)
{
    const ShaderPropertyLookup* lookup = GetPropertySheetLookup(sheet);
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr || lookup == nullptr)
        return;
    // The buffer is obtained by reference and reused, so it is emptied before PrepareSheetValues
    // fills it with this sheet's values.
    dynamic_array<uint8_t>& buffer = GetParamValueBuffer();
    buffer.resize_uninitialized(0);
    m_CurrentParameters->PrepareSheetValues(*lookup, buffer);
    // Start and end are read after the filling, because growth may have moved the storage.
    m_CurrentProgram->ApplyGLESValues(*m_CurrentParameters, buffer.data(), buffer.data() + buffer.size());
}

bool GfxDeviceGLES::IsShaderStageActive(ShaderStage stage) const
{
    return m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(stage);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Later draws and matrix sends read these pointers, so they are dropped before the program is
    // freed. A draw made with no program uses empty channel bindings.
    if (program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_BuiltinMatrixRecords = nullptr;
    }
    // A program made later at the same address may bind other attributes.
    if (program == m_InputsProgram)
        m_InputsBound = false;
    TavroDelete(program, kMemShader);
}

// The product with the view is left to the next draw, so several world matrices set between two
// draws cost one multiplication.
void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetWorldMatrix(matrix);
    m_MatrixDirty |= kWorldDirty;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetViewMatrix(matrix);
    // The world bit is raised too, so a view change also resends the object-to-world and
    // world-to-object matrices.
    m_MatrixDirty |= kWorldDirty | kViewDirty;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetProjectionMatrix(matrix);
    // The projection enters the MVP product alone, so the cached world-view product stays valid.
    m_MatrixDirty |= kProjectionDirty;
}

// A record with key 0 is a plain uniform and its location is the GL uniform location. Otherwise
// the key names a uniform block and the same field is the byte offset inside it.
void GfxDeviceGLES::SendBuiltinMatrix(int which, const Matrix4x4f& matrix)
{
    const BuiltinMatrixParameter& record = m_BuiltinMatrixRecords[which];
    if (record.key == 0)
    {
        m_Layer.GL().glUniformMatrix4fv(record.location, 1, GL_FALSE, matrix.GetPtr());
        return;
    }
    if (m_CurrentParameters == nullptr)
        return;
    // The record holds the key but not the binding point, so the block is looked up by a key
    // rebuilt from its name and size. If no block matches, the matrix is not sent.
    for (const ConstantBufferParameter& block : m_CurrentParameters->GetConstantBuffers())
    {
        if (MakeConstantBufferKey(block.name, block.size) == record.key)
        {
            // A matrix is 16 floats of 4 bytes, hence 64. The write must come before the Upload in
            // BeforeDrawCall to count for this draw.
            m_ConstantBuffers.Write(record.key, block.bindIndex, record.location, matrix.GetPtr(), 64);
            return;
        }
    }
}

void GfxDeviceGLES::SendBuiltinMatrices(uint32_t dirty)
{
    // Comes before the early return because the caller has already cleared these bits: skipping
    // the product when no program is current would leave it stale for later draws.
    if ((dirty & (kWorldDirty | kViewDirty)) != 0)
        m_DrawWorldView = m_ViewMatrix * m_WorldMatrix;
    if (m_BuiltinMatrixRecords == nullptr || dirty == 0)
        return;
    for (int which = 0; which < kBuiltinPerObjectMatrixCount; ++which)
    {
        // A negative location means the program has no such matrix; 0 is a valid location or
        // offset.
        if (m_BuiltinMatrixRecords[which].location < 0)
            continue;
        switch (which)
        {
        case kMatrixMVP:
            // Needs no test of its own, since each of the three bits changes this product. With
            // the projection bit alone set, this is the one matrix sent.
            SendBuiltinMatrix(which, m_BuiltinParams.matrices[kShaderMatProj] * m_DrawWorldView);
            break;
        case kMatrixModelView:
            if ((dirty & (kWorldDirty | kViewDirty)) != 0)
                SendBuiltinMatrix(which, m_DrawWorldView);
            break;
        case kMatrixTransposeModelView:
            if ((dirty & (kWorldDirty | kViewDirty)) != 0)
                SendBuiltinMatrix(which, Transposed(m_DrawWorldView));
            break;
        case kMatrixInverseTransposeModelView:
            // The inverse transpose keeps normals perpendicular under uneven scale: a scale of 2
            // along x becomes 0.5 along x for the normal.
            if ((dirty & (kWorldDirty | kViewDirty)) != 0)
                SendBuiltinMatrix(which, Transposed(AffineInverse(m_DrawWorldView)));
            break;
        case kMatrixObjectToWorld:
            if ((dirty & kWorldDirty) != 0)
                SendBuiltinMatrix(which, m_WorldMatrix);
            break;
        case kMatrixWorldToObject:
            if ((dirty & kWorldDirty) != 0)
                SendBuiltinMatrix(which, AffineInverse(m_WorldMatrix));
            break;
        }
    }
}

void GfxDeviceGLES::BeforeDrawCall()
{
    Framebuffers().ApplyPendingTargets();
    uint32_t dirty = m_MatrixDirty;
    // The projection bit stays set once set: the product is sent every draw.
    m_MatrixDirty &= ~uint32_t(kWorldDirty | kViewDirty);
    // Must precede the upload, because matrices that live in uniform blocks are written into the
    // buffers it sends.
    SendBuiltinMatrices(dirty);
    m_ConstantBuffers.Upload(m_Layer);
    if (GetGraphicsCapabilities().hasComputeShaders)
    {
        // SetTextures merely queues its barriers; they are issued here, after the bindings are in
        // place and before the draw reads what compute wrote.
        BindRandomWriteTargetsForDraw();
        m_Barriers.IssuePending(m_Layer);
    }
}

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                ChannelMask)
{
    DrawBuffersWith(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, false);
}

// The attributes stay as the previous draw bound them when that draw had this
// program and declaration (the caller vouches for the streams and ranges) and
// nothing has changed an attribute since; otherwise this is any draw.
void GfxDeviceGLES::DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                     const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     ChannelMask)
{
    // The stored fields mean something only while m_InputsBound is set. The change count catches
    // attribute changes made outside these draws: stored as 7 and now 8, it forces a new bind.
    const bool kept = m_InputsBound && m_InputsProgram == m_CurrentProgram &&
                      m_InputsDeclaration == declaration &&
                      m_InputsChangeCount == m_Layer.GetAttributeChangeCount();
    DrawBuffersWith(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, kept);
}

void GfxDeviceGLES::DrawBuffersWith(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                    const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                    bool inputsKept)
{
    // Leaves before BeforeDrawCall, so pending targets and dirty matrices wait for the next real
    // draw.
    if (declaration == nullptr || rangeCount <= 0)
        return;
    const GraphicsCapsGLES& caps = GetGraphicsCapabilities().gles;
    const VertexChannelsLayout& layout = static_cast<VertexDeclarationGLES*>(declaration)->layout;
    static const VertexChannelBindings kNoBindings;
    const VertexChannelBindings& bindings =
        m_CurrentProgram != nullptr ? m_CurrentProgram->GetChannelBindings() : kNoBindings;

    AttributeStreamGLES attributeStreams[kMaxVertexStreams] = {};
    // Streams past kMaxVertexStreams are ignored, which keeps the loops inside the array.
    int boundStreams = streamCount < kMaxVertexStreams ? streamCount : kMaxVertexStreams;
    for (int i = 0; i < boundStreams; ++i)
    {
        DataBufferGLES* data = VertexDataBuffer(streams[i].buffer);
        attributeStreams[i] = AttributeStreamGLES{data != nullptr ? data->GetName() : 0, streams[i].stride};
    }
    // One bind can serve the whole list, so it gets the largest count: ranges of 4, 36 and 12
    // vertices give 36.
    int largestVertexCount = 0;
    for (int i = 0; i < rangeCount; ++i)
        largestVertexCount = std::max(largestVertexCount, int(ranges[i].vertexCount));

    // Without base vertices the attributes move with each range's base: only
    // a draw that binds them once can leave them for the next.
    m_InputsBound = false;
    if (caps.hasDrawBaseVertex && !inputsKept)
        BindVertexAttributesGLES(m_Layer, *this, bindings, layout, attributeStreams, 0, boundStreams,
                                 largestVertexCount);
    if (caps.hasDrawBaseVertex)
    {
        // Recorded for kept inputs as well. The count is read after the bind so that the bind's
        // own changes don't make the next draw look different.
        m_InputsBound = true;
        m_InputsProgram = m_CurrentProgram;
        m_InputsDeclaration = declaration;
        m_InputsChangeCount = m_Layer.GetAttributeChangeCount();
    }
    // Runs once for the whole list, so the ranges share the same matrices, blocks and targets.
    BeforeDrawCall();

    IndexBufferGLES* indices = static_cast<IndexBufferGLES*>(indexBuffer);
    DataBufferGLES* indexData = indices != nullptr ? indices->GetDataBuffer() : nullptr;
    // Starts at -1 so that a first range with base 0 still binds its attributes.
    int64_t boundBaseVertex = -1;
    int primitives = 0;
    int vertices = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawRange& range = ranges[i];
        int baseVertex = int(range.baseVertex);
        if (!caps.hasDrawBaseVertex)
        {
            // Ranges with bases 0, 0 and 100 bind twice: at the first and at the third.
            if (boundBaseVertex != range.baseVertex)
            {
                BindVertexAttributesGLES(m_Layer, *this, bindings, layout, attributeStreams, baseVertex,
                                         boundStreams, largestVertexCount);
                boundBaseVertex = range.baseVertex;
            }
            // The base is already in the attribute offsets; passing 100 again would fetch from
            // vertex 200.
            baseVertex = 0;
        }
        // A mismatch is only logged; the draw still goes ahead.
        if (m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(kShaderStageGeometry) &&
            m_CurrentProgram->GetGeometryInputTopology() != range.topology)
            LogMessageOnce("The given primitive topology does not match with the topology expected by the "
                           "geometry shader",
                           kLogModeWarningWithPosition, 0);
        bool pointSize = range.topology == kPrimitivePoints && caps.enablesProgramPointSize;
        if (pointSize)
            m_Layer.Enable(kCapProgramPointSize);
        if (indexData != nullptr)
        {
            m_Layer.BindElementArrayBuffer(indexData->GetName());
            m_Layer.DrawElements(range.topology, range.firstIndexByte, int(range.indexCount), baseVertex,
                                 int(range.instanceCount));
        }
        else
            m_Layer.DrawArrays(range.topology, int(range.firstVertex), int(range.vertexCount),
                               int(range.instanceCount));
        if (pointSize)
            m_Layer.Disable(kCapProgramPointSize);
        // Primitives come from the indices when there are any, while the vertex total uses the
        // range's vertexCount. Neither is multiplied by the instance count.
        int count = indexData != nullptr ? int(range.indexCount) : int(range.vertexCount);
        primitives += std::max(0, GetPrimitiveCount(range.topology, count, true));
        vertices += int(range.vertexCount);
    }
    m_Stats.AddDraw(rangeCount, primitives, vertices);

    if (indexData != nullptr)
        indexData->MarkUsed();
    m_ConstantBuffers.MarkUsed();
    for (int i = 0; i < boundStreams; ++i)
    {
        if (DataBufferGLES* data = VertexDataBuffer(streams[i].buffer))
            data->MarkUsed();
    }
}

// Binds no vertex or index buffer, so the program has to make its vertices from the vertex number.
// The remembered inputs are untouched, and a following DrawBuffersAgain may still keep them.
void GfxDeviceGLES::DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    m_Layer.DrawArrays(type, 0, vertexCount, instanceCount);
}

// Returns null without GPU skinning support; UpdateSkinPoseBuffer and SkinOnGPU then do nothing
// with that null.
GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    if (!GetGraphicsCapabilities().hasGPUSkinning)
        return nullptr;
    return TavroNew<TransformFeedbackSkinPoseBuffer>(kMemGfxDevice, *this);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses)
{
    TavroDelete(poses, kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices, int boneCount)
{
    if (poses != nullptr)
        static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->Update(matrices, boneCount);
}

// The cast is unchecked: the pose buffer must be one made by CreateGPUSkinPoseBuffer.
void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, VertexBuffer* skinBuffer,
                              GPUSkinPoseBuffer* poses, VertexBuffer* destination, int vertexCount,
                              int bonesPerVertex, ChannelMask channelMask, bool lastThisFrame)
{
    if (poses == nullptr)
        return;
    SkinOnGPUGLES(*this, source, skinBuffer, *static_cast<TransformFeedbackSkinPoseBuffer*>(poses),
                  destination, vertexCount, bonesPerVertex, channelMask, lastThisFrame);
}
