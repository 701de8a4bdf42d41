// Natives of the managed TavroEngine.Gradient, a handle whose first field
// holds the engine's gradient.
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/scripting/HandleReceiver.h"

namespace
{

const ScriptingBindingEntry kGradientBindings[] = {
    {"TavroEngine.Gradient::Init", reinterpret_cast<const void*>(&CreateHandleRecord<Gradient>)},
    {"TavroEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&DestroyHandleRecord<Gradient>)},
};
} // namespace

ScriptingBindingTable GetGradientBindings()
{
    return {kGradientBindings, int(sizeof(kGradientBindings) / sizeof(kGradientBindings[0]))};
}
