#pragma once
// What the game data records' metadata declarations share: a record is a
// public serializable class of the game image whose public fields the JSON
// reader fills.
#include <cstdint>

#include "game/plugins/GameMetadata.h"

namespace game
{

inline constexpr uint32_t kRecordFlags = pravik::kTypePublic | pravik::kTypeSerializable;
inline constexpr uint16_t kRecordField = pravik::kFieldPublic;

} // namespace game

// A record class of the game image under its own name.
#define GAME_DEFINE_RECORD(Type, fieldTable, methodTable)                                                    \
    PRAVIK_DEFINE_CLASS(Type, {.image = ::game::kGameImage,                                                  \
                               .name = #Type,                                                                \
                               .flags = ::game::kRecordFlags,                                                \
                               .fields = fieldTable,                                                         \
                               .methods = methodTable})
