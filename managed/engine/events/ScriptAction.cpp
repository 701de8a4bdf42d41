/*
 * Supplies the run-time class records of the listener delegates and the test a reflected method
 * must pass before it becomes one. ScriptActionClass takes the plain record when there are no
 * arguments; for one to four it builds a closed class that points back to the open definition
 * picked here by arity. DelegateFactory runs the signature check before it allocates, so a method
 * that does not fit raises an argument error and no delegate is made.
 */
#include "managed/engine/events/ScriptAction.h"

#include "managed/engine/events/EngineGeneric.h"

namespace TavroEngine
{

namespace detail
{
namespace
{
constexpr uint32_t kDelegateFlags = pravik::kTypePublic | pravik::kTypeSealed;

TAVRO_DEFINE_ENGINE_GENERIC(ScriptAction1, "ScriptAction`1", &pravik::ClassOf<System::MulticastDelegate>,
                            kDelegateFlags);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptAction2, "ScriptAction`2", &pravik::ClassOf<System::MulticastDelegate>,
                            kDelegateFlags);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptAction3, "ScriptAction`3", &pravik::ClassOf<System::MulticastDelegate>,
                            kDelegateFlags);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptAction4, "ScriptAction`4", &pravik::ClassOf<System::MulticastDelegate>,
                            kDelegateFlags);
// Kept in order of arity, because ScriptActionDefinition indexes it with arity - 1: two arguments
// read entry 1, ScriptAction2.
pravik::ClassInfo* (*const kScriptActionDefinitions[])() = {&ScriptAction1, &ScriptAction2, &ScriptAction3,
                                                            &ScriptAction4};

using PlainAction = ScriptAction<>;
pravik::MethodInfo kPlainActionMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual, pravik::DelegateOf<void()>),
};
pravik::ClassInfo s_PlainActionClass{pravik::ClassDecl{.image = kEngineImage,
                                                       .nameSpace = "TavroEngine",
                                                       .name = "ScriptAction",
                                                       .parent = &pravik::ClassOf<System::MulticastDelegate>,
                                                       .flags = kDelegateFlags,
                                                       .methods = kPlainActionMethods},
                                     pravik::ShapeOfClass<PlainAction>()};
pravik::ClassRegistrar s_PlainActionRegistrar(&s_PlainActionClass);
} // namespace

// Arity runs from 1 to 4: the static_assert in ScriptAction holds the upper end, and
// ScriptActionClass sends zero to the plain class instead.
pravik::ClassInfo* ScriptActionDefinition(size_t arity)
{
    return kScriptActionDefinitions[arity - 1]();
}

pravik::ClassInfo* PlainScriptActionClass()
{
    return &s_PlainActionClass;
}

void CheckDelegateSignature(const pravik::MethodInfo* method, pravik::Object* target,
                            pravik::ClassInfo* const* parameters, size_t count)
{
    // The counts are compared before the loop, and a failed fit keeps the loop from starting. A
    // one-parameter method offered for two arguments is refused without params[1] being read.
    bool fits = method->returnType()->klass == pravik::ClassOf<void>() &&
                method->paramCount == static_cast<int32_t>(count) && !method->isGeneric;
    for (size_t i = 0; fits && i < count; ++i)
    {
        const pravik::TypeInfo* parameter = method->params[i]();
        // The class must be the very same one: a parameter of a base class is refused, as is one
        // passed by reference.
        fits = !parameter->byRef && parameter->klass == parameters[i];
    }
    if (!fits)
        pravik::ThrowArgument("method arguments are incompatible");
    // A static method skips these tests; DelegateFactory then stores a null target whatever was
    // passed.
    if ((method->flags & pravik::kMethodStatic) == 0)
    {
        if (!target)
            pravik::ThrowArgument("Delegate to an instance method cannot have null 'this'.");
        if (!method->klass || !pravik::IsAssignableFrom(pravik::Linked(method->klass), target->GetClass()))
            pravik::ThrowArgument("The target is not an instance of the method's class.");
    }
}
} // namespace detail

} // namespace TavroEngine
