#include "managed/engine/core/SetupCoroutine.h"

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine
{

namespace
{
pravik::MethodInfo kSetupCoroutineMethods[] = {
    PRAVIK_METHOD(SetupCoroutine, InvokeMoveNext, kStaticMethod),
    PRAVIK_METHOD(SetupCoroutine, InvokeMember, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SetupCoroutine, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "SetupCoroutine",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kSetupCoroutineMethods});

void SetupCoroutine::InvokeMoveNext(System::Collections::IEnumerator* enumerator,
                                    pravik::IntPtr returnValueAddress)
{
    if (returnValueAddress.m_value == nullptr)
        pravik::ThrowArgument("The address for the step's result is zero.", "returnValueAddress");
    *static_cast<uint8_t*>(returnValueAddress.m_value) = pravik::NotNull(enumerator)->MoveNext() ? 1 : 0;
}

pravik::Object* SetupCoroutine::InvokeMember(pravik::Object* behaviour, System::String* name,
                                             pravik::Object* variable)
{
    pravik::Array<pravik::Object*>* args = nullptr;
    if (variable != nullptr)
        args = pravik::Array<pravik::Object*>::New({variable});
    return pravik::GetType(behaviour)->InvokeMember(
        name, static_cast<System::Reflection::BindingFlags>(kInvokeMemberFlags), nullptr, behaviour, args);
}

} // namespace TavroEngine
