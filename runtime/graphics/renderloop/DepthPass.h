#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Matrix4x4f;
class Object;
class Shader;
struct PassApplyContext;
struct RenderObject;
struct VisibleRendererRecord;

// The packed order of depth and replacement records, most significant first:
// subshader (bits 27-31), the low byte of the static batch (19-26), the sign,
// exponent and top mantissa bit of the depth (9-18: for the negative depths in
// front of a camera, nearer first) and bits 1-5 of the material's instance ID
// (4-8).
uint32_t MakeDepthPassSortKey(int subShader, int32_t staticBatchID, float depth, int32_t materialInstanceID);

// Draws the opaque renderers with their shadow-caster passes into the active
// target's depth: the camera depth texture, and the depth of objects a
// deferred path drew forward. Transparent materials (queue above 2500),
// empty slots and subshaders without a caster pass are left out. The records
// sort by their key on this thread and the job workers before drawing.
// replacementShader (may be null) with its tag chooses the subshaders as the
// culling results' replacement does. Main thread.
struct DepthPass
{
    static void RenderFromVisibleList(const dynamic_array<VisibleRendererRecord>& visible,
                                      const Object* replacementShader, int32_t replacementTag,
                                      bool noDynamicBatching, const Matrix4x4f& worldToCamera,
                                      PassApplyContext& context);
    static void RenderFromList(const dynamic_array<RenderObject>& objects, const Object* replacementShader,
                               int32_t replacementTag, bool noDynamicBatching,
                               const Matrix4x4f& worldToCamera, PassApplyContext& context);
};

// Draws every renderer with the subshader of a replacement shader whose tag
// value matches its material's (a negative tag: subshader 0 for all), every
// pass of it; slots without a match are left out. Ordered by the renderers'
// sorting keys, then the packed key, then the greater batch sort index.
struct ReplacementPass
{
    // An empty or null tag name takes subshader 0 for every slot.
    static void RenderFromVisibleList(const dynamic_array<VisibleRendererRecord>& visible,
                                      const Object* shader, const char* tagName,
                                      const Matrix4x4f& worldToCamera, PassApplyContext& context);
    static void RenderFromList(const dynamic_array<RenderObject>& objects, const Object* shader,
                               const char* tagName, const Matrix4x4f& worldToCamera,
                               PassApplyContext& context);
};

// "Hidden/Camera-DepthNormalTexture" through the script mapper; null when it
// is missing or the device cannot run it.
Shader* FindDepthNormalsShader();
