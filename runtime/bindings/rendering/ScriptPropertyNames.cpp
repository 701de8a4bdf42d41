#include "runtime/bindings/rendering/ScriptPropertyNames.h"

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scripting/ScriptingApi.h"

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    // Before the table exists a name would only be queued, with an identifier
    // slot on this stack.
    if (name == nullptr || !IsPropertyNameRegistryCreated())
        return FastPropertyName::kNotInitialized;
    EngineString text = ScriptingStringToStdString(name);
    FastPropertyName property(text.c_str());
    return property.index;
}
