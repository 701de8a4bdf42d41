/*
 * Holds the generic definition record that the array classes made by Array2D<T>::StaticClass
 * share; they reach it through the getter, whose address they pass on.
 */
#include "platform/pravik/Array2D.h"

namespace System
{

namespace
{
pravik::ClassInfo g_array2D{
    pravik::ClassDecl{.nameSpace = "System",
                      .name = "Array2D`1",
                      .parent = &pravik::ClassOf<pravik::Object>,
                      .flags = pravik::kTypePublic | pravik::kTypeSerializable},
    pravik::ClassShape{.kind = pravik::ClassKind::Class, .isGenericDefinition = true}};
pravik::ClassRegistrar s_array2DRegistrar(&g_array2D);
} // namespace

pravik::ClassInfo* Array2DDefinition()
{
    return pravik::Linked(&g_array2D);
}

} // namespace System
