// Natives of the managed TavroEngine.Gradient, a handle whose first field
// holds the engine's gradient.
#include "runtime/foundation/color/Gradient.h"
#include "runtime/scripting/bindings/HandleReceiver.h"
#include "runtime/scripting/bindings/ScriptingBindings.h"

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
