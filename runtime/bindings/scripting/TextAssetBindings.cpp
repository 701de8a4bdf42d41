// Natives of the managed TavroEngine.TextAsset.
#include <cstring>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ByteArrayResult.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// The text up to its first zero byte.
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    const TextAsset& asset = GetBindingReceiver<TextAsset>(self);
    // Passing only a C string drops the length. For the bytes 41 00 42 scripts get the
    // one-character string "A" here, while get_bytes gives them all three.
    return ScriptingNewString(asset.GetScript().c_str());
}

// Every byte, zero bytes included.
ScriptingArrayPtr TextAsset_get_bytes(ScriptingObjectPtr self)
{
    const TextAsset& asset = GetBindingReceiver<TextAsset>(self);
    const EngineString& bytes = asset.GetScript();
    // The size travels beside the pointer, so no terminator is searched for and binary data keeps
    // its full length.
    return NewManagedByteArray(bytes.data(), bytes.size());
}

const ScriptingBindingEntry kTextAssetBindings[] = {
    TAVRO_BINDING(TextAsset, get_text),
    TAVRO_BINDING(TextAsset, get_bytes),
};
} // namespace

// Pairs the two rows with a count derived from the array's size.
ScriptingBindingTable GetTextAssetBindings()
{
    return {kTextAssetBindings, int(sizeof(kTextAssetBindings) / sizeof(kTextAssetBindings[0]))};
}
