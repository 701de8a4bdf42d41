#pragma once

#include "runtime/graphics/culling/CullResults.h"

class Camera;

// The last step of a camera's culling: the renderer culling jobs, the gather
// of visible-renderer records, "OnWillRenderObject", the per-type callbacks,
// light and shadow-caster culling, fresh transform data in the records and
// the per-renderer light lists.
void CompleteSceneCulling(const SceneCullingParameters& parameters, Camera* camera, CullResults& results);

// Schedules the gather job after the renderer culling jobs.
void ScheduleGatherVisibleRenderers(CullResults& results);

// Sends "OnWillRenderObject" to each renderer's game object, in order, while
// the renderer scene defers additions and removals.
void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);

// The visible lights, the shadowed lights among them and their casters.
void CullLightsAndShadowCasters(const SceneCullingParameters& parameters, CullResults& results);
