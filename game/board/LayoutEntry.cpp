/*
 * Registers LayoutEntry with the runtime as a public, serializable class; the two tables below are
 * handed to the class definition, and the entry itself has no behaviour, since its constructor is
 * empty.
 */
#include "game/board/LayoutEntry.h"

namespace game
{

namespace
{
// All seven fields are listed as public; a field added to the class needs a row here to be part of
// the runtime's description.
pravik::FieldInfo kLayoutEntryFields[] = {
    PRAVIK_FIELD(LayoutEntry, kind, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, row, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, column, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, linkRow, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, linkColumn, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, direction, pravik::kFieldPublic),
    PRAVIK_FIELD(LayoutEntry, tier, pravik::kFieldPublic),
};
pravik::MethodInfo kLayoutEntryMethods[] = {PRAVIK_CTOR(LayoutEntry, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(LayoutEntry, {.image = kGameImage,
                                  .name = "LayoutEntry",
                                  .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                  .fields = kLayoutEntryFields,
                                  .methods = kLayoutEntryMethods});

} // namespace game
