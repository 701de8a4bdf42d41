/*
 * Passes the asset's text and bytes from the engine to managed callers through two bindings, and
 * registers the class with the runtime.
 */
#include "managed/engine/core/TextAsset.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<System::String*(TextAsset*)> s_GetText("TavroEngine.TextAsset::get_text()");
Binding<pravik::Array<uint8_t>*(TextAsset*)> s_GetBytes("TavroEngine.TextAsset::get_bytes()");

pravik::MethodInfo kTextAssetMethods[] = {
    PRAVIK_METHOD(TextAsset, get_text, kAccessorMethod),
    PRAVIK_METHOD(TextAsset, get_bytes, kAccessorMethod),
    PRAVIK_METHOD(TextAsset, ToString, kOverrideMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TextAsset, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "TextAsset",
                                .methods = kTextAssetMethods});

// Nothing is cached here: a call asks the engine again, so keep the result when it is needed
// repeatedly. ToString comes through here too.
System::String* TextAsset::get_text()
{
    return s_GetText(this);
}

pravik::Array<uint8_t>* TextAsset::get_bytes()
{
    return s_GetBytes(this);
}

} // namespace TavroEngine
