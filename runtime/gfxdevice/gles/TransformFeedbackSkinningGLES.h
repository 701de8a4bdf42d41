#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"

class CallLayerGLES;
class DataBufferGLES;
class GfxDeviceGLES;
class Matrix4x4f;

// GPU skinning on OpenGL ES 3 and desktop GL: a generated vertex program
// blends up to four bone matrices per vertex and writes the skinned vertices
// into the destination vertex buffer with transform feedback, rasterisation off.

// How bone matrices reach the skinning program: 12 floats per bone, the first
// three rows of its matrix.
class TFMethod
{
public:
    enum Kind : int32_t
    {
        kUniformArray = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };

    virtual ~TFMethod() = default;
    virtual float* GetWriteBuffer(int floatCount) = 0;
    virtual void Commit() = 0;
    virtual void Bind(int location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHold(int paddedBoneCount) const = 0;
    Kind GetKind() const { return m_Kind; }

protected:
    explicit TFMethod(Kind kind) : m_Kind(kind) {}

    Kind m_Kind;
};

// The bone matrices of one skinned renderer, padded to a multiple of 8 bones.
class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    explicit TransformFeedbackSkinPoseBuffer(GfxDeviceGLES& device) : m_Device(device) {}
    ~TransformFeedbackSkinPoseBuffer() override;

    int GetBoneCount() const override { return int(m_PaddedBoneCount); }
    // Stores the matrices, choosing (or keeping) the method that holds them.
    void Update(const Matrix4x4f* matrices, int boneCount);
    TFMethod* GetMethod() const { return m_Method; }

private:
    GfxDeviceGLES& m_Device;
    uint32_t m_PaddedBoneCount = 0;
    TFMethod* m_Method = nullptr;
};

// Bones rounded up to a multiple of 8.
int PadSkinBoneCount(int boneCount);
// Whether each method can hold a padded bone count on the current device.
bool UniformTFMethodCanHold(int paddedBoneCount);
bool UniformBufferTFMethodCanHold(int paddedBoneCount);

// The generated program texts.
GlslText GenerateTFSkinVertexText(int glesLevel, int bonesPerVertex, ChannelMask channelMask, int methodKind,
                                  int paddedBoneCount);
GlslText GenerateTFSkinFragmentText(int glesLevel);
uint64_t TFSkinProgramKey(int bonesPerVertex, ChannelMask channelMask, int methodKind, int paddedBoneCount);

// Queues one skinning draw; with last set runs every queued one.
void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, VertexBuffer* skinBuffer,
                   TransformFeedbackSkinPoseBuffer& pose, VertexBuffer* destination, int vertexCount,
                   int bonesPerVertex, ChannelMask channelMask, bool last);
// Deletes every cached skinning program and the shared fragment shader.
void DestroyTFSkinPrograms(CallLayerGLES& layer);
size_t GetTFSkinProgramCount();
