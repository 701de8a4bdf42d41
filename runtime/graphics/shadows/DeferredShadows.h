#pragma once

#include "runtime/graphics/renderloop/ShadowMapCache.h"

struct MinMaxAABB;
struct RenderLoop;
struct Vector4f;
struct VisibleLight;

// The deferred lights' shadow step (main thread): the shadow fade of the
// camera, and per light the map's job, its drawing and its receiver values.

// "tavro_ShadowFadeCenterAndType" and the camera's fade vector (zeros
// without shadow cull data).
void GetDeferredShadowFade(RenderLoop& loop, Vector4f& centerAndType, Vector4f& fade);
// The job of the light's map for receivers within the bounds; null when the
// light gets none.
void* PrepareDeferredShadowMap(RenderLoop& loop, const VisibleLight& light, const MinMaxAABB& bounds);
// Draws the job's map and loads the light's receiver matrices; a
// directional light's map is collected into screen space when the graphics
// settings ask for it, and then only that texture is in the record (the
// cascaded map has gone back to the pool). False without a map.
bool RenderDeferredShadowMap(RenderLoop& loop, void* job, const VisibleLight& light,
                             ShadowMapCache::Entry& record);
// Drops the job (null is ignored).
void ReleaseDeferredShadowJob(void* job);
