/*
 * Forwards shader lookup, the support check and property-name conversion to the engine through
 * three bindings, keeping no lookup table or cached ID on this side.
 */
#include "managed/engine/rendering/Shader.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;

Binding<Shader*(String*)> s_Find("TavroEngine.Shader::Find(System.String)");
// An instance call: the shader is the first C++ argument but doesn't appear in the text's
// parameter list, unlike the two static calls around it, whose String parameter does.
Binding<bool(Shader*)> s_GetIsSupported("TavroEngine.Shader::get_isSupported()");
Binding<int32_t(String*)> s_PropertyToID("TavroEngine.Shader::PropertyToID(System.String)");

pravik::MethodInfo kShaderMethods[] = {
    PRAVIK_METHOD(Shader, Find, kStaticMethod),
    PRAVIK_METHOD(Shader, get_isSupported, kAccessorMethod),
    PRAVIK_METHOD(Shader, PropertyToID, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Shader, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Shader",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kShaderMethods});

Shader* Shader::Find(String* name)
{
    return s_Find(name);
}

bool Shader::get_isSupported()
{
    return s_GetIsSupported(this);
}

int32_t Shader::PropertyToID(String* name)
{
    return s_PropertyToID(name);
}

} // namespace TavroEngine
