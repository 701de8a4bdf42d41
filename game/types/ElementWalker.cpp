/*
 * Feeds the elements of a source object to a callback, choosing the route by the source's runtime
 * type. ForEachElement tries an object array first, then a two-slot holder, whose chosen slot goes
 * through ForEachElement again, and hands what remains to WalkEnumerable, which gets an enumerator
 * and drains it. Bad sources surface as managed exceptions: an argument error for a
 * non-enumerable, an invalid cast for a wrongly typed slot, a FormatException for a null or text
 * enumerator.
 */
#include "game/types/ElementWalker.h"

#include "game/types/TwoSlotHolder.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Reflection.h"
#include "platform/pravik/String.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

namespace
{
[[noreturn]] void ThrowFormat(String* message, System::Exception* inner = nullptr)
{
    pravik::ThrowManaged(pravik::New<System::FormatException>(message, inner));
}

// The value of a holder's slot, which must be of the slot's type.
pravik::Object* Checked(pravik::Object* value, System::Type* type)
{
    // A null value or a null type passes unchecked, so an empty slot reaches the walk as null and
    // ends it there.
    if (value != nullptr && type != nullptr && !type->IsInstanceOfType(value))
        pravik::ThrowInvalidCast(value->GetClass(), type->m_Class);
    return value;
}

void WalkEnumerable(pravik::Object* source, ElementWalker::ElementAction* action)
{
    if (!pravik::Is<System::Collections::IEnumerable>(source))
        pravik::ThrowArgument(ElementWalker::kNotEnumerable, ElementWalker::kSourceParameter);
    System::Type* type = System::Type::Of(source->GetClass());
    pravik::Object* result = nullptr;
    try
    {
        // The lookup covers public instance methods, so it finds a GetEnumerator that the class
        // declares itself even where it differs from the interface's.
        const auto flags =
            System::Reflection::BindingFlags(int32_t(System::Reflection::BindingFlags::Instance) |
                                             int32_t(System::Reflection::BindingFlags::Public) |
                                             int32_t(System::Reflection::BindingFlags::InvokeMethod));
        result = type->InvokeMember(String::New(ElementWalker::kEnumeratorMethod), flags, nullptr, source,
                                    nullptr);
    }
    catch (const pravik::ManagedException& failure)
    {
        // MissingMethodException is itself a MemberAccessException, so it has to be told apart
        // first; in the other order the fallback below would not run.
        if (failure.As<System::MissingMethodException>() == nullptr)
        {
            if (auto* access = failure.As<System::MemberAccessException>())
                ThrowFormat(String::New(ElementWalker::kWalkFailed), access);
            throw;
        }
        // The class declares no method of the name of its own: the
        // interface's, which every implementer has.
        auto* enumerable = pravik::As<System::Collections::IEnumerable>(source);
        if (enumerable == nullptr)
            ThrowFormat(String::New(ElementWalker::kNoEnumerator), failure.Get());
        result = pravik::ToObject(enumerable->GetEnumerator());
    }
    if (result == nullptr)
        ThrowFormat(String::Format(ElementWalker::kNullEnumerator, type->get_FullName()));
    if (pravik::Is<String>(result))
        ThrowFormat(String::New(ElementWalker::kTextEnumerator));
    auto* enumerator = pravik::Cast<System::Collections::IEnumerator>(result);
    auto* disposable = pravik::As<System::IDisposable>(result);
    try
    {
        while (enumerator->MoveNext())
            action->Invoke(enumerator->get_Current());
    }
    catch (...)
    {
        // When the action or the enumerator throws, the enumerator is still disposed and the same
        // exception goes on to the caller.
        if (disposable != nullptr)
            disposable->Dispose();
        throw;
    }
    // This call stands outside the try, so a Dispose that throws here is not followed by a second
    // one.
    if (disposable != nullptr)
        disposable->Dispose();
}
} // namespace

void ElementWalker::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    gizmoColor = TavroEngine::Color(0.0f, 1.0f, 0.0f, 1.0f);
}

void ElementWalker::ForEachElement(pravik::Object* source, ElementAction* action)
{
    if (source == nullptr)
        return;
    if (auto* array = pravik::As<pravik::Array<pravik::Object*>>(source))
    {
        // An empty array does not touch the action, so a null action is noticed only when there is
        // an element to pass.
        for (uint32_t i = 0; i < array->Length(); ++i)
            pravik::NotNull(action)->Invoke(array->Data()[i]);
        return;
    }
    if (auto* holder = pravik::As<TwoSlotHolder>(source))
    {
        // One slot is walked: the second when the holder has it, else the first. A slot that holds
        // an array or another holder is resolved by the recursion.
        if (holder->HasSecond())
            ForEachElement(Checked(holder->second, holder->secondType), action);
        else
            ForEachElement(Checked(holder->first, holder->firstType), action);
        return;
    }
    WalkEnumerable(source, pravik::NotNull(action));
}

namespace
{
pravik::FieldInfo kWalkerFields[] = {
    PRAVIK_FIELD(ElementWalker, gizmoColor, pravik::kFieldPublic),
};
pravik::MethodInfo kWalkerMethods[] = {
    PRAVIK_CTOR(ElementWalker, kPublicMethod),
    PRAVIK_METHOD(ElementWalker, ForEachElement, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ElementWalker, {.image = kGameImage,
                                    .name = "ElementWalker",
                                    .fields = kWalkerFields,
                                    .methods = kWalkerMethods});

} // namespace game
