#pragma once
// What the engine UI library's class declarations share: the image its
// managed classes are declared in, the method flags of their rows and the
// records of its generic classes.
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/pravik/Metadata.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
inline constexpr const char* kUiImage = "TavroEngine.UI.dll";

inline constexpr uint16_t kUiPublicMethod = pravik::kMethodPublic;
inline constexpr uint16_t kUiVirtualMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
inline constexpr uint16_t kUiAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
inline constexpr uint16_t kUiStaticMethod = pravik::kMethodPublic | pravik::kMethodStatic;
inline constexpr uint16_t kUiAbstractMethod = kUiVirtualMethod | pravik::kMethodAbstract;
// The engine's messages, overridable by the library's components.
inline constexpr uint16_t kUiHookMethod = pravik::kMethodFamily | pravik::kMethodVirtual;

// The class record of C, one instance of the library's generic class
// `definition` over Args; one per C, made on first use (the statics of a
// generic class belong to each instantiation).
template <typename C, typename... Args>
pravik::ClassInfo* UiGenericInstance(pravik::ClassInfo* (*definition)(), pravik::ClassGetter parent,
                                     std::span<pravik::MethodInfo> methods = {},
                                     std::span<pravik::FieldInfo> fields = {})
{
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<Args>...};
    pravik::ClassInfo* open = definition();
    static pravik::ClassInfo klass{
        pravik::ClassDecl{.image = kUiImage,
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

// At namespace scope in a .cpp: the open definition of a generic class of the
// library ("OrderedSet`1") and the function that returns its record.
#define TAVRO_DEFINE_UI_GENERIC(function, nameSpaceText, nameText)                                           \
    ::pravik::ClassInfo* function()                                                                          \
    {                                                                                                        \
        static ::pravik::ClassInfo s_Definition{                                                             \
            ::pravik::ClassDecl{.image = ::TavroEngine::kUiImage,                                            \
                                .nameSpace = nameSpaceText,                                                  \
                                .name = nameText,                                                            \
                                .parent = &::pravik::ClassOf<::pravik::Object>,                              \
                                .flags = ::pravik::kTypePublic},                                             \
            ::pravik::ClassShape{.kind = ::pravik::ClassKind::Class, .isGenericDefinition = true}};          \
        return ::pravik::Linked(&s_Definition);                                                              \
    }                                                                                                        \
    static ::pravik::ClassRegistrar PRAVIK_CAT(s_uiGenericRegistrar, __COUNTER__)(function())
