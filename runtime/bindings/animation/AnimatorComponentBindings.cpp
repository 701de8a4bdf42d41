/*
 * Lets managed code read an animator's controller and set or reset its triggers by name. Each
 * native first resolves the managed receiver to an Animator. The trigger natives then hash the
 * name, pass the hash to the animator, and give the result back to it with the readable name for
 * reporting. The entry table pairs managed method names with these functions, and one start-up
 * step registers it together with the playable table.
 */
#include <cstring>
#include <iterator>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
Animator& Self(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<Animator>(self);
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // A wrapper the object already has is reused, so the second call is made only when the cache
    // is empty.
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(object);
}

// The hash StringToHash gives: the CRC-32 of the UTF-8 bytes, 0 for null.
int32_t HashOf(ScriptingStringPtr name, EngineString& text)
{
    if (ScriptingStringIsNull(&name))
        return 0;
    text = ScriptingStringToUTF8(&name);
    // The length comes from strlen, so a name with an embedded zero byte is hashed only up to that
    // byte.
    return int32_t(ComputeNameHash(text.c_str(), std::strlen(text.c_str())));
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return WrapperOf(Self(self).GetRuntimeAnimatorController());
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = Self(self);
    // Stays empty for a null name, so the report then carries an empty text next to hash 0.
    EngineString text;
    const int32_t id = HashOf(name, text);
    animator.ReportParameterResult(animator.SetTrigger(id), text.c_str());
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = Self(self);
    EngineString text;
    const int32_t id = HashOf(name, text);
    animator.ReportParameterResult(animator.ResetTrigger(id), text.c_str());
}

#define ENTRY(name, function)                                                                                \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&function)                                                       \
    }
const ScriptingBindingEntry kAnimatorComponentBindings[] = {
    ENTRY("TavroEngine.Animator::get_runtimeAnimatorController", Animator_get_runtimeAnimatorController),
    ENTRY("TavroEngine.Animator::SetTriggerString", Animator_SetTriggerString),
    ENTRY("TavroEngine.Animator::ResetTriggerString", Animator_ResetTriggerString),
};
#undef ENTRY

// Also names the playable getter, which is defined in another file, so a single call registers
// both tables.
const ScriptingBindingTableGetter kBindingTables[] = {&GetAnimatorComponentBindings, &GetPlayableBindings};
} // namespace

ScriptingBindingTable GetAnimatorComponentBindings()
{
    return {kAnimatorComponentBindings, int(std::size(kAnimatorComponentBindings))};
}

void AddAnimationBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, int(std::size(kBindingTables)));
}

EngineLibraryStartUp AnimationBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kAnimationBindings, nullptr, &AddAnimationBindingTables};
}
