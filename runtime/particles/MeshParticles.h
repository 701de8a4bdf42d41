#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/VertexChannels.h"

class Mesh;
class SharedMeshData;
class VertexDeclaration;
class ParticleStorage;
struct ParticleGeometryJob;

// Draw segments of mesh particles: each under 0x8000 vertices so that 16-bit
// indices reach, eight at most; ends counted from the renderer's first vertex.
struct MeshParticleSegments
{
    static constexpr int kMaxSegments = 8;
    static constexpr uint32_t kSegmentVertices = 0x8000;
    int32_t count = 0;
    uint32_t endParticle[kMaxSegments] = {};
    uint32_t endVertex[kMaxSegments] = {};
    uint32_t endIndex[kMaxSegments] = {};
};

// The vertex layout and the meshes of one renderer's mesh particles.
struct MeshParticleLayout
{
    struct MeshEntry
    {
        uint8_t texcoordDimensions[4] = {};
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        const uint16_t* indices = nullptr;
        SharedMeshData* shared = nullptr;
    };

    uint16_t meshCount = 0;
    uint16_t stride = 0;
    uint16_t texcoordSets = 0;
    uint32_t largestVertexCount = 0;
    uint32_t normalTangentMask = 0;
    uint32_t channelMask = 0;
    uint8_t setDimensions[4] = {};
    VertexChannelsLayout channels;
    VertexDeclaration* declaration = nullptr;
    MeshParticleSegments segments;
    uint32_t totalVertices = 0;
    uint32_t totalIndices = 0;
    MeshEntry meshes[4];
};

// A renderer's usable meshes: their index copies made triangle lists.
struct MeshParticleSource
{
    Mesh* mesh;
    const dynamic_array<uint16_t>* indices;
};

// The mesh a particle draws with count meshes, from its random seed.
int ChooseParticleMesh(uint32_t seed, int count);
// Main thread: the layout, the references on the meshes' data and the
// segments in storage order (the totals size the chunk).
void BuildMeshParticleLayout(const MeshParticleSource* meshes, int meshCount,
                             const ParticleStorage& particles, MeshParticleLayout& layout);
void ReleaseMeshParticleLayout(MeshParticleLayout& layout);
// The job: vertices and indices of every particle in its (sorted) order,
// cutting the segments anew.
void WriteMeshParticles(ParticleGeometryJob& job);
