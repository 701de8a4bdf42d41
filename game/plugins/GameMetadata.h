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

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Metadata.h"

namespace game
{

inline constexpr const char* kGameImage = "Assembly - Game.dll";

inline constexpr uint16_t kPublicMethod = pravik::kMethodPublic;
inline constexpr uint16_t kPrivateMethod = pravik::kMethodPrivate;
inline constexpr uint16_t kAccessorMethod = pravik::kMethodPublic | pravik::kMethodSpecialName;
inline constexpr uint16_t kStaticMethod = pravik::kMethodPublic | pravik::kMethodStatic;
inline constexpr uint16_t kStaticAccessor = kStaticMethod | pravik::kMethodSpecialName;
inline constexpr uint16_t kVirtualMethod = pravik::kMethodPublic | pravik::kMethodVirtual;

// The game image's record (null until a class of it has registered, which
// static initialisation does before main).
pravik::ImageInfo* GameImage();

} // namespace game
