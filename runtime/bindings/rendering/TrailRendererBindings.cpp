// Natives of the managed TavroEngine.TrailRenderer.
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/graphics/renderers/TrailRenderer.h"
#include "runtime/scripting/BindingReceiver.h"

namespace
{
// Forwards the managed TrailRenderer's time property to the native renderer: each accessor
// resolves the managed receiver to its TrailRenderer and calls GetTime or SetTime on it. The table
// pairs the managed method names with these natives, and GetTrailRendererBindings hands it out
// with its length.
float TrailRenderer_get_time(ScriptingObjectPtr self)
{
    return GetBindingReceiver<TrailRenderer>(self).GetTime();
}

void TrailRenderer_set_time(ScriptingObjectPtr self, float time)
{
    GetBindingReceiver<TrailRenderer>(self).SetTime(time);
}

const ScriptingBindingEntry kTrailRendererBindings[] = {
    {"TavroEngine.TrailRenderer::get_time", reinterpret_cast<const void*>(&TrailRenderer_get_time)},
    {"TavroEngine.TrailRenderer::set_time", reinterpret_cast<const void*>(&TrailRenderer_set_time)},
};
} // namespace

ScriptingBindingTable GetTrailRendererBindings()
{
    return {kTrailRendererBindings, int(sizeof(kTrailRendererBindings) / sizeof(kTrailRendererBindings[0]))};
}
