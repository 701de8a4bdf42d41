#pragma once
// TavroEngine.SetupCoroutine: the two static methods the engine calls by
// name, to step a routine and to call a script's method by name.
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

class SetupCoroutine final : public pravik::Object
{
    PRAVIK_OBJECT(SetupCoroutine, pravik::Object)
public:
    // One MoveNext, its result written as one byte (1 or 0). A zero address
    // raises ArgumentException before the enumerator is touched.
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator,
                               pravik::IntPtr returnValueAddress);
    // Calls the instance method `name` (any access) of the behaviour's class
    // with no arguments for a null value (a null argument array), else with
    // the value as the one argument.
    static pravik::Object* InvokeMember(pravik::Object* behaviour, System::String* name,
                                        pravik::Object* variable);

    static constexpr int32_t kInvokeMemberFlags = 308; // instance, public, non-public, invoke a method
};

} // namespace TavroEngine
