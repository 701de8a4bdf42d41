/*
 * Describes the level layout document to the runtime: the layout itself and the four element
 * records that its lists hold. The JSON reader starts from the LevelLayout table, and the element
 * type of each record list leads it to one of the smaller tables. A document field therefore needs
 * a row in the table of the record that holds it, and a new kind of element needs its own tables
 * and definition as well.
 */
#include "game/data/LevelLayout.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{
pravik::FieldInfo kDecorationFields[] = {
    PRAVIK_FIELD(DecorationInfo, type, kRecordField),
    PRAVIK_FIELD(DecorationInfo, row, kRecordField),
    PRAVIK_FIELD(DecorationInfo, col, kRecordField),
    PRAVIK_FIELD(DecorationInfo, rotation, kRecordField),
};
pravik::MethodInfo kLevelLayoutDecorationMethods[] = {PRAVIK_CTOR(DecorationInfo, kPublicMethod)};
// The two ends are stored as four separate numbers, row before column, and interval is the one
// float of the record.
pravik::FieldInfo kRailFields[] = {
    PRAVIK_FIELD(RailInfo, startRow, kRecordField), PRAVIK_FIELD(RailInfo, startCol, kRecordField),
    PRAVIK_FIELD(RailInfo, endRow, kRecordField),   PRAVIK_FIELD(RailInfo, endCol, kRecordField),
    PRAVIK_FIELD(RailInfo, interval, kRecordField),
};
pravik::MethodInfo kRailMethods[] = {PRAVIK_CTOR(RailInfo, kPublicMethod)};
// Both ends of a pit's bounds count, so left 2, right 4, bottom 1 and top 2 cover 3 by 2, or 6
// cells.
pravik::FieldInfo kLevelLayoutPitFields[] = {
    PRAVIK_FIELD(SacrificialPitInfo, left, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, bottom, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, right, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, top, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, isRepeatable, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, effectID, kRecordField),
    PRAVIK_FIELD(SacrificialPitInfo, sacrificeCount, kRecordField),
};
pravik::MethodInfo kLevelLayoutPitMethods[] = {PRAVIK_CTOR(SacrificialPitInfo, kPublicMethod)};
pravik::FieldInfo kPrebuiltFields[] = {
    PRAVIK_FIELD(PrebuiltTrapInfo, row, kRecordField),
    PRAVIK_FIELD(PrebuiltTrapInfo, col, kRecordField),
    PRAVIK_FIELD(PrebuiltTrapInfo, type, kRecordField),
    PRAVIK_FIELD(PrebuiltTrapInfo, tier, kRecordField),
    PRAVIK_FIELD(PrebuiltTrapInfo, direction, kRecordField),
};
pravik::MethodInfo kPrebuiltMethods[] = {PRAVIK_CTOR(PrebuiltTrapInfo, kPublicMethod)};
// route is a list of lists of strings, and checkpoints maps an integer to a list of row strings,
// so these two are nested one level deeper than field, which is a flat list of rows.
pravik::FieldInfo kLayoutFields[] = {
    PRAVIK_FIELD(LevelLayout, title, kRecordField),
    PRAVIK_FIELD(LevelLayout, startGold, kRecordField),
    PRAVIK_FIELD(LevelLayout, route, kRecordField),
    PRAVIK_FIELD(LevelLayout, field, kRecordField),
    PRAVIK_FIELD(LevelLayout, tileset, kRecordField),
    PRAVIK_FIELD(LevelLayout, decorations, kRecordField),
    PRAVIK_FIELD(LevelLayout, rails, kRecordField),
    PRAVIK_FIELD(LevelLayout, checkpoints, kRecordField),
    PRAVIK_FIELD(LevelLayout, freeBarricadeCount, kRecordField),
    PRAVIK_FIELD(LevelLayout, sacrificialPits, kRecordField),
    PRAVIK_FIELD(LevelLayout, prebuiltTraps, kRecordField),
};
// This constructor is the one in the file that does work: it sets tileset to the default name, so
// a layout built through it has a tileset even when nothing else writes the field.
pravik::MethodInfo kLayoutMethods[] = {PRAVIK_CTOR(LevelLayout, kPublicMethod)};
} // namespace

GAME_DEFINE_RECORD(DecorationInfo, kDecorationFields, kLevelLayoutDecorationMethods);
GAME_DEFINE_RECORD(RailInfo, kRailFields, kRailMethods);
GAME_DEFINE_RECORD(SacrificialPitInfo, kLevelLayoutPitFields, kLevelLayoutPitMethods);
GAME_DEFINE_RECORD(PrebuiltTrapInfo, kPrebuiltFields, kPrebuiltMethods);
GAME_DEFINE_RECORD(LevelLayout, kLayoutFields, kLayoutMethods);

} // namespace game
