/*
 * Builds the runtime class records for generic engine classes written as C++ templates. The macro
 * at the end defines an open definition, which carries the name, flags and parent but no size or
 * constructor, and registers it during static initialisation. EngineGenericInstance then makes a
 * closed record for one instantiation, copying name space, name and flags from the open definition
 * and adding the real size, constructor, fields and type arguments. Both kinds of record are
 * function-local statics, so they are built on first call whatever order the .cpp files initialise
 * in.
 */
#pragma once
// Generic classes of the engine image: their open definitions, registered
// once, and the record of one instance per C++ instantiation, made on first
// use (the statics of a generic class belong to each instantiation).
#include <span>
#include <type_traits>

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// One record exists for each combination of C and Args, and repeated calls return the same
// pointer. Parent, methods and fields count only on the first call for a combination; later values
// are ignored. Pass spans over static arrays, as the record refers to them for the rest of the
// program. Instances share the open name: both DelegateListenerCall<A> and DelegateListenerCall<B>
// are "DelegateListenerCall`1" and differ by their arguments.
template <typename C, typename... Args>
pravik::ClassInfo* EngineGenericInstance(pravik::ClassInfo* (*definition)(), pravik::ClassGetter parent,
                                         std::span<pravik::MethodInfo> methods = {},
                                         std::span<pravik::FieldInfo> fields = {})
{
    // Getters are kept rather than records, so an argument's class is not looked up here. Args
    // must not be empty, as an array of no elements is not valid C++; a class without type
    // arguments needs a record of its own.
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<Args>...};
    pravik::ClassInfo* open = definition();
    static pravik::ClassInfo klass{
        pravik::ClassDecl{.image = kEngineImage,
                          .nameSpace = open->decl.nameSpace,
                          .name = open->decl.name,
                          .parent = parent,
                          .flags = open->decl.flags,
                          .fields = fields,
                          .methods = methods},
        pravik::ClassShape{.kind = pravik::ClassKind::Class,
                           .instanceSize = sizeof(C),
                           .construct = std::is_abstract_v<C> ? nullptr : &pravik::ConstructInPlace<C>,
                           .genericDefinition = definition,
                           .genericArguments = arguments}};
    return &klass;
}

} // namespace TavroEngine

// At namespace scope in a .cpp: the open definition ("ScriptEvent`1") and
// the function that returns its record.
#define TAVRO_DEFINE_ENGINE_GENERIC(function, nameText, parentGetter, flagBits)                              \
    ::pravik::ClassInfo* function()                                                                          \
    {                                                                                                        \
        static ::pravik::ClassInfo s_Definition{                                                             \
            ::pravik::ClassDecl{.image = ::TavroEngine::kEngineImage,                                        \
                                .nameSpace = "TavroEngine",                                                  \
                                .name = nameText,                                                            \
                                .parent = parentGetter,                                                      \
                                .flags = flagBits},                                                          \
            ::pravik::ClassShape{.kind = ::pravik::ClassKind::Class, .isGenericDefinition = true}};          \
        return ::pravik::Linked(&s_Definition);                                                              \
    }                                                                                                        \
    static ::pravik::ClassRegistrar PRAVIK_CAT(s_engineGenericRegistrar, __COUNTER__)(function())
