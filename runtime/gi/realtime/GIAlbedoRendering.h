#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

struct GIValueGrid;

// One renderer of a GI system to draw into the system's albedo square: its
// lightmap scale-offset inside the square, then a terrain pair no renderer of
// this system uses (40 bytes).
struct MetaRenderObject
{
    int32_t rendererInstanceID = 0;
    float lightmapST[4] = {1, 1, 0, 0};
    float terrainST[4] = {1, 1, 0, 0};
};

// Render flags: 1 albedo output, 2 realtime-emissive materials, 4
// baked-emissive materials, 8 the alternate vertex control.
enum GIRenderFlags : uint32_t
{
    kGIRenderAlbedo = 1,
    kGIRenderRealtimeEmission = 2,
    kGIRenderBakedEmission = 4,
    kGIRenderVertexControl = 8,
};

enum class GIImageKind
{
    kAlbedo,
    kEmission,
};

// Draws the objects' META passes into a width x height target, reads it back
// as RGBA bytes, dilates and reduces it into destination (the reduced
// width x height x 4 bytes). chartMap, when given, has one identifier a
// rendered texel. False without a usable graphics device or target.
bool RenderGIAlbedo(int32_t width, int32_t height, const dynamic_array<MetaRenderObject>& objects,
                    uint8_t* destination, int32_t reductions, int32_t dilations, uint32_t flags,
                    bool postProcess, const GIValueGrid* chartMap);
bool RenderGIEmission(int32_t width, int32_t height, const dynamic_array<MetaRenderObject>& objects,
                      uint8_t* destination, int32_t reductions, int32_t dilations, uint32_t flags,
                      bool postProcess, const GIValueGrid* chartMap);

// The image passes, on RGBA bytes. One dilation fills each transparent texel
// from its counted neighbours (alpha > 0, of its chart); a reduction halves
// both sides (even sides), averaging 2 x 2 blocks.
void DilateGIImage(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                   const uint32_t* chartMap);
void DownsampleGIImage2x(uint8_t* pixels, int32_t width, int32_t height);
// Copies the image (width x height x 4) into destination, post-processed when asked.
void PostProcessGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination,
                        int32_t reductions, int32_t dilations, bool postProcess, const uint32_t* chartMap);
