#pragma once
// TavroEngine.ISerializationCallbackReceiver: a script class that implements
// it hears of every write of its fields before it, and of every read after.
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class ISerializationCallbackReceiver
{
    PRAVIK_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

} // namespace TavroEngine
