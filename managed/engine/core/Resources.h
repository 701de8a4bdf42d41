#pragma once
// TavroEngine.Resources: assets of the build's resources by path. A path may
// use backslashes; a game object stored under the path answers a component
// type with its first component of that type.
#include "managed/engine/core/Object.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{

class Resources final : public pravik::Object
{
    PRAVIK_OBJECT(Resources, pravik::Object)
public:
    // Null when nothing stored under the path is of the type; a null type
    // raises NullReferenceException "(null)".
    static TavroEngine::Object* Load(System::String* path, System::Type* systemTypeInstance);
    static TavroEngine::Object* Load(System::String* path);
    // What is stored under the path as a T: null when nothing of T is there,
    // InvalidCastException naming both types when the engine answers another.
    template <typename T> static T* Load(System::String* path)
    {
        return pravik::Cast<T>(Load(path, pravik::Typeof<T>()));
    }
    template <typename T> static pravik::Array<T*>* ToTypedArray(pravik::Array<TavroEngine::Object*>* objects)
    {
        return TavroEngine::Object::CastElements<T>(objects);
    }
    // Anything but a single asset is refused with a logged error.
    static void UnloadAsset(TavroEngine::Object* assetToUnload);
};

} // namespace TavroEngine
