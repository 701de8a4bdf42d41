// Natives of the managed TavroEngine.CullingGroup, whose first field holds
// the engine group.
#include <atomic>

#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/camera/CullingGroup.h"
#include "runtime/scripting/HandleReceiver.h"

namespace
{
static_assert(sizeof(std::atomic<CullingGroup*>) == sizeof(CullingGroup*));

std::atomic<CullingGroup*>& GroupField(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    return *reinterpret_cast<std::atomic<CullingGroup*>*>(ScriptingHandleFieldAddress(self));
}

void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    DisposeCullingGroup(GroupField(self));
}

// Runs on the finaliser thread: it reports and hands the destruction to the
// main thread, where the culling that may be reading the group runs.
void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    std::atomic<CullingGroup*>& field = GroupField(self);
    if (field.load(std::memory_order_acquire) == nullptr)
    {
        ErrorString(
            "Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
            "This will likely result in a crash.");
        return;
    }
    FinalizeCullingGroup(field);
}

const ScriptingBindingEntry kCullingGroupBindings[] = {
    TAVRO_BINDING(CullingGroup, Dispose),
    TAVRO_BINDING(CullingGroup, FinalizerFailure),
};
} // namespace

ScriptingBindingTable GetCullingGroupBindings()
{
    return {kCullingGroupBindings, int(sizeof(kCullingGroupBindings) / sizeof(kCullingGroupBindings[0]))};
}
