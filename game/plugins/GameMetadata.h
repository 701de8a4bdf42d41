#pragma once
// What the game image's class declarations share: the image every class of
// the game, its toolkit and its plug-ins is declared in, and the method
// flags of their metadata rows.
//
// The engine finds a game behaviour the way it finds any script: a script
// asset names the class by assembly, namespace and name, and the script
// manager looks the namespace and name up in the core library and then in
// each image of its assembly list, in order (the assembly name does not
// narrow the search). The global managers' script manager lists
// "TavroEngine.dll" and then kGameImage, so a class of the game's global
// namespace (C++ namespace `game`, managed namespace "") must have a name no
// engine or core-library class of the global namespace has; a class the game
// puts in a namespace of its own ("SoundDeck") is found under it.
#include <cstdint>
#include <span>
#include <type_traits>

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Metadata.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace game
{

inline constexpr const char* kGameImage = "Assembly - Game.dll";

inline constexpr uint16_t kPublicMethod = pravik::kMethodPublic;
inline constexpr uint16_t kPrivateMethod = pravik::kMethodPrivate;
inline constexpr uint16_t kAccessorMethod = pravik::kMethodPublic | pravik::kMethodSpecialName;
inline constexpr uint16_t kStaticMethod = pravik::kMethodPublic | pravik::kMethodStatic;
inline constexpr uint16_t kStaticAccessor = kStaticMethod | pravik::kMethodSpecialName;
inline constexpr uint16_t kVirtualMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
inline constexpr uint16_t kOverride = kVirtualMethod;
inline constexpr uint16_t kNewSlot = kVirtualMethod | pravik::kMethodNewSlot;
inline constexpr uint16_t kOverrideAccessor = kVirtualMethod | pravik::kMethodSpecialName;
inline constexpr uint16_t kCtor = kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;

// Field flags: a field the prefab or scene sets (public, serialized), one the
// class keeps while running (private), and one never serialized at all.
inline constexpr uint16_t kPrefabField = pravik::kFieldPublic;
inline constexpr uint16_t kField = pravik::kFieldPublic;
inline constexpr uint16_t kShown = pravik::kFieldPublic;
inline constexpr uint16_t kRunField = pravik::kFieldPrivate;
inline constexpr uint16_t kKept = pravik::kFieldPrivate;
inline constexpr uint32_t kRunTime = pravik::kFieldPrivate | pravik::kFieldNotSerialized;

// Type flags: a serializable plain class, and a static class.
inline constexpr uint32_t kSerializable = pravik::kTypePublic | pravik::kTypeSerializable;
inline constexpr uint32_t kStaticClass = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract;

// The game image's record (null until a class of it has registered, which
// static initialisation does before main).
pravik::ImageInfo* GameImage();

// The class record of C, one instance of a generic class of the game
// declared as `definition` (a record registered with
// PRAVIK_DEFINE_GAME_GENERIC), over the type arguments Args. One record per
// C, made on first use (the statics belong to the instantiation).
template <typename C, typename... Args>
pravik::ClassInfo* GenericInstanceClass(pravik::ClassInfo* (*definition)(), pravik::ClassGetter parent,
                                        std::span<pravik::MethodInfo> methods = {},
                                        std::span<pravik::FieldInfo> fields = {})
{
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<Args>...};
    pravik::ClassInfo* open = definition();
    static pravik::ClassInfo klass{
        pravik::ClassDecl{.image = kGameImage,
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

} // namespace game

// At namespace scope in a .cpp: the open definition of a generic class of
// the game ("HeapQueue`1"), and the function that returns its record.
#define PRAVIK_DEFINE_GAME_GENERIC(function, nameSpaceText, nameText, parentGetter)                          \
    ::pravik::ClassInfo* function()                                                                          \
    {                                                                                                        \
        static ::pravik::ClassInfo s_Definition{                                                             \
            ::pravik::ClassDecl{.image = ::game::kGameImage,                                                 \
                                .nameSpace = nameSpaceText,                                                  \
                                .name = nameText,                                                            \
                                .parent = parentGetter,                                                      \
                                .flags = ::pravik::kTypePublic},                                             \
            ::pravik::ClassShape{.kind = ::pravik::ClassKind::Class, .isGenericDefinition = true}};          \
        return ::pravik::Linked(&s_Definition);                                                              \
    }                                                                                                        \
    static ::pravik::ClassRegistrar PRAVIK_CAT(s_pravikGenericRegistrar, __COUNTER__)(function())
