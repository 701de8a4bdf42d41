#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class Mesh;
class Matrix4x4f;
struct MeshDrawBuffers;

// Immediate drawing of a mesh or one of its sub-meshes through the current
// device, for callers that set up the pass themselves. channels is the set of
// vertex channels the pass reads. A sub-mesh index past the last draws the
// last; a mesh without sub-meshes draws sub-mesh 0, which then has nothing.

// Draws one sub-mesh from streams already collected. Strips become triangle
// lists while a tessellation stage is active, quads while none is; a range
// without indices draws nothing.
void DrawSubMeshWithStreams(const MeshDrawBuffers& streams, const Mesh& mesh, ChannelMask channels,
                            int32_t subMesh);
// Collects the mesh's streams for the channels (uploading it when dirty) and
// draws the sub-mesh when that succeeds.
void DrawMeshWithChannels(ChannelMask channels, Mesh& mesh, int32_t subMesh);
// Draws with the given world matrix and transform type (every sub-mesh for
// subMesh -1); the device's world and view matrices are as before afterwards.
void DrawMeshWithMatrix(ChannelMask channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh,
                        uint32_t transformType);
// The same with transform type 1.
void DrawMeshWithMatrix(ChannelMask channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh);
// Every device this player creates draws a mesh from its own buffers, so the
// dynamic draw is DrawMeshWithChannels.
void DrawMeshDynamic(ChannelMask channels, Mesh& mesh, int32_t subMesh);
