/*
 * Combines, removes and compares delegates, and registers the delegate classes with reflection.
 * Each operation first flattens its operands into plain lists of single delegates, works on those
 * lists, and builds a fresh delegate through FromList when the result has several entries.
 * Existing delegates and their invocation arrays are not written to, so a call already walking a
 * list keeps its view while handlers are added or removed. The open generic definitions sit in
 * arity-ordered tables, from which closed Action and Func types take their names.
 */
#include "platform/pravik/Delegate.h"

#include <vector>

namespace System
{

namespace
{

pravik::MethodInfo kDelegateMethods[] = {
    PRAVIK_METHOD(Delegate, Combine, pravik::kMethodPublic),
    PRAVIK_METHOD(Delegate, Remove, pravik::kMethodPublic),
    PRAVIK_METHOD(Delegate, op_Equality, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Delegate, op_Inequality, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Delegate, get_Target, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Delegate, GetInvocationList, pravik::kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kActionMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual, pravik::DelegateOf<void()>),
};

// The single delegates of d, in call order.
void Flatten(Delegate* d, std::vector<Delegate*>& out)
{
    if (!d)
        return;
    // A null m_Invocations marks a single delegate, which is its own one entry.
    if (!d->m_Invocations)
    {
        out.push_back(d);
        return;
    }
    // One level is enough, because stored invocation arrays are built from flattened lists and so
    // hold only single delegates.
    for (Delegate* e : *d->m_Invocations)
        out.push_back(e);
}

// An empty list becomes null and a lone entry is returned as it is, so a multicast delegate has at
// least two entries. Invoke relies on that when it reads entry n - 1.
Delegate* FromList(Delegate* model, const std::vector<Delegate*>& list)
{
    if (list.empty())
        return nullptr;
    if (list.size() == 1)
        return list[0];
    auto* d = static_cast<Delegate*>(pravik::AllocateObject(model->GetClass()));
    auto* array = pravik::Array<Delegate*>::New(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        array->Data()[i] = list[i];
    d->m_Invocations = array;
    return d;
}

} // namespace

PRAVIK_DEFINE_CLASS(Delegate,
                    {.nameSpace = "System",
                     .name = "Delegate",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable,
                     .methods = kDelegateMethods});
PRAVIK_DEFINE_CLASS(MulticastDelegate,
                    {.nameSpace = "System",
                     .name = "MulticastDelegate",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable});
PRAVIK_DEFINE_CLASS(Action, {.nameSpace = "System",
                             .name = "Action",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kActionMethods});

namespace
{

// Open definitions give no instance size or constructor; the closed classes built by
// GenericDelegateClass supply both.
constexpr pravik::ClassShape kGenericDelegateShape{.kind = pravik::ClassKind::Class,
                                                   .isGenericDefinition = true};

// One row per definition: record, managed name.
#define PRAVIK_DELEGATE_DEFINITION(Record, Name)                                                             \
    pravik::ClassInfo Record{pravik::ClassDecl{.nameSpace = "System",                                        \
                                               .name = Name,                                                 \
                                               .parent = &pravik::ClassOf<MulticastDelegate>,                \
                                               .flags = pravik::kTypePublic | pravik::kTypeSealed},          \
                             kGenericDelegateShape};                                                         \
    pravik::ClassRegistrar Record##Registrar(&Record);
PRAVIK_DELEGATE_DEFINITION(g_action1, "Action`1")
PRAVIK_DELEGATE_DEFINITION(g_action2, "Action`2")
PRAVIK_DELEGATE_DEFINITION(g_action3, "Action`3")
PRAVIK_DELEGATE_DEFINITION(g_action4, "Action`4")
PRAVIK_DELEGATE_DEFINITION(g_func1, "Func`1")
PRAVIK_DELEGATE_DEFINITION(g_func2, "Func`2")
PRAVIK_DELEGATE_DEFINITION(g_func3, "Func`3")
PRAVIK_DELEGATE_DEFINITION(g_func4, "Func`4")
PRAVIK_DELEGATE_DEFINITION(g_func5, "Func`5")
#undef PRAVIK_DELEGATE_DEFINITION

pravik::ClassInfo* const kActions[] = {&g_action1, &g_action2, &g_action3, &g_action4};
pravik::ClassInfo* const kFuncs[] = {&g_func1, &g_func2, &g_func3, &g_func4, &g_func5};

} // namespace

// The arity must be 1 to 4, as ActionOf asserts; arity 1 selects slot 0.
pravik::ClassInfo* GenericActionDefinition(size_t arity)
{
    return pravik::Linked(kActions[arity - 1]);
}
// The arity counts the result type too, so FuncOf with two arguments asks for 3 and gets "Func`3".
pravik::ClassInfo* GenericFuncDefinition(size_t arity)
{
    return pravik::Linked(kFuncs[arity - 1]);
}

Delegate* Delegate::Combine(Delegate* a, Delegate* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    // The classes must match exactly: the result takes a's class, and Invoke casts each entry to
    // that signature.
    if (a->GetClass() != b->GetClass())
        pravik::ThrowArgument("Delegates must be of the same type.");
    std::vector<Delegate*> list;
    Flatten(a, list);
    Flatten(b, list);
    return FromList(a, list);
}

Delegate* Delegate::Remove(Delegate* source, Delegate* value)
{
    if (!source || !value)
        return source;
    std::vector<Delegate*> list, remove;
    Flatten(source, list);
    Flatten(value, remove);
    // Besides the early answer, this keeps the unsigned subtraction below from wrapping.
    if (remove.size() > list.size())
        return source;
    // Tries start positions from the back. With 5 entries and 2 to remove, start is set to 4 and
    // the test lowers it to 3, the last place where two entries fit; 0 is tried last.
    for (size_t start = list.size() - remove.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < remove.size() && match; ++i)
            match = list[start + i]->Equals(remove[i]);
        if (match)
        {
            // Removing [A, B] from [A, B, C, A, B] leaves [A, B, C]; removing the whole list
            // yields null.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(start),
                       list.begin() + static_cast<std::ptrdiff_t>(start + remove.size()));
            return FromList(source, list);
        }
    }
    return source;
}

bool Delegate::op_Equality(Delegate* a, Delegate* b)
{
    if (!a || !b)
        return a == b;
    return a->Equals(b);
}

pravik::Array<Delegate*>* Delegate::GetInvocationList()
{
    std::vector<Delegate*> list;
    Flatten(this, list);
    auto* array = pravik::Array<Delegate*>::New(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        array->Data()[i] = list[i];
    return array;
}

bool Delegate::Equals(pravik::Object* other)
{
    auto* d = pravik::As<Delegate>(other);
    if (!d || d->GetClass() != GetClass())
        return false;
    std::vector<Delegate*> mine, theirs;
    Flatten(this, mine);
    Flatten(d, theirs);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
    {
        // Order matters, and closures compare by storage address: two delegates made separately
        // from the same lambda are unequal.
        if (!mine[i]->SameTarget(theirs[i]))
            return false;
    }
    return true;
}

int32_t Delegate::GetHashCode()
{
    std::vector<Delegate*> list;
    Flatten(this, list);
    // Mixes entries in call order. The closure is left out, which keeps equal delegates on equal
    // hashes but lets delegates differing only in closure collide.
    uintptr_t h = 0;
    for (Delegate* d : list)
        h = h * 31 + reinterpret_cast<uintptr_t>(d->m_Method) + reinterpret_cast<uintptr_t>(d->m_Target);
    return static_cast<int32_t>(h ^ (h >> 32));
}

} // namespace System
