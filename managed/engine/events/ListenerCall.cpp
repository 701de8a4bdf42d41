/*
 * Supplies the class records behind the listener call templates and the argument errors they
 * raise. The header's templates ask the functions in detail for an open definition by arity, or
 * for the finished record of the call without arguments, and build their closed classes from it.
 * ListenerCall itself is abstract and serves as parent to them all.
 */
#include "managed/engine/events/ListenerCall.h"

#include <string>

#include "platform/pravik/Type.h"

namespace TavroEngine
{

namespace
{
constexpr uint32_t kAbstractClass = pravik::kTypePublic | pravik::kTypeAbstract;

std::string FullTypeName(pravik::ClassInfo* klass)
{
    return System::Type::Of(klass)->get_FullName()->ToUtf8();
}
} // namespace

PRAVIK_DEFINE_CLASS(ListenerCall, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "ListenerCall",
                                   .flags = kAbstractClass});

namespace detail
{
namespace
{
TAVRO_DEFINE_ENGINE_GENERIC(DelegateListenerCall1, "DelegateListenerCall`1", &pravik::ClassOf<ListenerCall>,
                            pravik::kTypePublic);
TAVRO_DEFINE_ENGINE_GENERIC(DelegateListenerCall2, "DelegateListenerCall`2", &pravik::ClassOf<ListenerCall>,
                            pravik::kTypePublic);
TAVRO_DEFINE_ENGINE_GENERIC(DelegateListenerCall3, "DelegateListenerCall`3", &pravik::ClassOf<ListenerCall>,
                            pravik::kTypePublic);
TAVRO_DEFINE_ENGINE_GENERIC(DelegateListenerCall4, "DelegateListenerCall`4", &pravik::ClassOf<ListenerCall>,
                            pravik::kTypePublic);
TAVRO_DEFINE_ENGINE_GENERIC(BoundArgumentListenerCall1, "BoundArgumentListenerCall`1",
                            &pravik::ClassOf<ListenerCall>, pravik::kTypePublic | pravik::kTypeSealed);

// Ordered by arity, starting at one; the position is what DelegateListenerCallDefinition relies
// on.
pravik::ClassInfo* (*const kDelegateListenerCallDefinitions[])() = {
    &DelegateListenerCall1, &DelegateListenerCall2, &DelegateListenerCall3, &DelegateListenerCall4};

using PlainCall = DelegateListenerCall<>;
pravik::FieldInfo kPlainCallFields[] = {
    PRAVIK_FIELD(PlainCall, m_Action, pravik::kFieldPrivate),
};
// The call without arguments is an ordinary class, not a generic one, so its record is written out
// here instead of coming from EngineGenericInstance.
pravik::ClassInfo s_PlainCallClass{pravik::ClassDecl{.image = kEngineImage,
                                                     .nameSpace = "TavroEngine",
                                                     .name = "DelegateListenerCall",
                                                     .parent = &pravik::ClassOf<ListenerCall>,
                                                     .fields = kPlainCallFields},
                                   pravik::ShapeOfClass<PlainCall>()};
pravik::ClassRegistrar s_PlainCallRegistrar(&s_PlainCallClass);
} // namespace

// Arity must be 1 to 4: arity 2 reads index 1 and gives "DelegateListenerCall`2". Zero would wrap
// the unsigned index round, which is why the template sends an empty argument list to
// PlainDelegateListenerCallClass instead.
pravik::ClassInfo* DelegateListenerCallDefinition(size_t arity)
{
    return kDelegateListenerCallDefinitions[arity - 1]();
}
pravik::ClassInfo* PlainDelegateListenerCallClass()
{
    return &s_PlainCallClass;
}
pravik::ClassInfo* BoundArgumentListenerCallDefinition()
{
    return BoundArgumentListenerCall1();
}
} // namespace detail

// Both tests are on the bare pointer, so an engine object that has been destroyed still passes
// here and is caught when the call is invoked. A static method has no target and cannot come this
// way; it is wrapped through the constructor that takes a ready delegate.
void ListenerCall::Ctor(pravik::Object* target, System::Reflection::MethodBase* method)
{
    pravik::Object::Ctor();
    if (!target)
        pravik::ThrowArgumentNull("target");
    if (!method)
        pravik::ThrowArgumentNull("method");
}

// A boxed System.Int32 given to a listener of System.String ends in "Type: System.Int32, expected:
// System.String". Null never gets here, because CheckArgumentType lets it through.
void ListenerCall::RaiseWrongArgumentType(pravik::ClassInfo* actual, pravik::ClassInfo* expected)
{
    std::string message = "Passed argument is of the wrong type. Type: " + FullTypeName(actual) +
                          ", expected: " + FullTypeName(expected);
    pravik::ThrowArgument(message.c_str());
}

// Raised before any element is looked at, when the array's length differs from the listener's
// number of parameters.
void ListenerCall::RaiseWrongArgumentCount()
{
    pravik::ThrowArgument("Passed argument array has the wrong number of elements for this listener.");
}

} // namespace TavroEngine
