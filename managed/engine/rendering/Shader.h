#pragma once
// TavroEngine.Shader: finds shaders by name and turns property names into the
// IDs the engine's materials key their values by. All state is native.
#include "managed/engine/core/Object.h"

namespace TavroEngine
{

class Shader : public Object
{
    PRAVIK_OBJECT(Shader, Object)
public:
    // The shader registered under the name (or a stored alias of it), null
    // when there is none.
    static Shader* Find(System::String* name);
    // False when the shader fell back to the error shader on this device.
    bool get_isSupported();
    // The same ID for the same name for the whole run; a null name gives -1.
    static int32_t PropertyToID(System::String* name);
};

} // namespace TavroEngine
