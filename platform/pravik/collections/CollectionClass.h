#pragma once
// The class record every generic collection instance of the class library
// shares the shape of.
#include <span>

#include "platform/pravik/Registration.h"

namespace System::Collections::Generic::detail
{

// The record of C, an instance of a generic collection: a public, serializable
// class of System.Collections.Generic deriving from System.Object, with one
// interface and the element classes of Args as its generic arguments. One
// record per C (the statics belong to the instantiation).
template <typename C, typename Interface, typename... Args>
pravik::ClassInfo* MakeCollectionClass(const char* name, pravik::ClassGetter definition,
                                       std::span<pravik::MethodInfo> methods,
                                       std::span<pravik::FieldInfo> fields = {})
{
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<Args>...};
    static const pravik::ClassGetter interfaces[] = {&pravik::ClassOf<Interface>};
    static pravik::ClassInfo klass{pravik::ClassDecl{.nameSpace = "System.Collections.Generic",
                                                     .name = name,
                                                     .parent = &pravik::ClassOf<pravik::Object>,
                                                     .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                                     .interfaces = interfaces,
                                                     .fields = fields,
                                                     .methods = methods},
                                   pravik::ClassShape{.kind = pravik::ClassKind::Class,
                                                      .instanceSize = sizeof(C),
                                                      .construct = &pravik::ConstructInPlace<C>,
                                                      .genericDefinition = definition,
                                                      .genericArguments = arguments}};
    return &klass;
}

} // namespace System::Collections::Generic::detail
