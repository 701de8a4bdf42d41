#pragma once
// TavroEngine.GUIStateStore: the objects controls keep between passes, one
// per control ID (a scroll view's record, a slider's drag, a text editor).
#include <cstdint>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{

class GUIStateStore final : public pravik::Object
{
    PRAVIK_OBJECT(GUIStateStore, pravik::Object)
public:
    // The object under controlID when its class is exactly klass; otherwise a
    // new one made with its parameterless constructor replaces it.
    static pravik::Object* GetStateObject(pravik::ClassInfo* klass, int32_t controlID,
                                          pravik::Object* (*make)());
    template <typename T> static T* GetStateObject(int32_t controlID)
    {
        return static_cast<T*>(GetStateObject(pravik::ClassOf<T>(), controlID,
                                              [] { return static_cast<pravik::Object*>(pravik::New<T>()); }));
    }
    // The object under controlID, or null.
    static pravik::Object* QueryStateObject(int32_t controlID);

    static System::Collections::Generic::Dictionary<int32_t, pravik::Object*>* s_StateCache;
};

} // namespace TavroEngine
