// The small utility types: resource paths, byte-order wrappers, the text
// table, route numbering and the device offset.
#include <gtest/gtest.h>

#include "game/board/Route.h"
#include "game/text/TextTable.h"
#include "game/types/ByteOrderInteger.h"
#include "game/types/ResourcePath.h"
#include "tests/game/flow/FlowScene.h"

using System::String;

namespace UtilityTypesTests
{
namespace
{
class UtilityTypes : public FlowScene
{
};

TEST_F(UtilityTypes, ResourcePathsSplitAtTheirLastSlash)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* file;
    };
    // The slash at the cut belongs to neither part: a/b/c.png gives a/b and c.png. Without a slash
    // the whole text is the file, and with one at the end the whole rest is the folder.
    for (Case c : {Case{"a/b/c.png", "a/b", "c.png"}, Case{"c.png", "", "c.png"}, Case{"a/b/", "a/b", ""},
                   Case{"a/b", "a", "b"}})
    {
        auto* path = game::ResourcePath::op_Implicit(Str(c.path));
        EXPECT_EQ(Utf8(path->get_Folder()), c.folder) << c.path;
        EXPECT_EQ(Utf8(game::ResourcePath::GetFileName(Str(c.path))), c.file) << c.path;
        EXPECT_EQ(Utf8(game::ResourceFileName::GetFileName(Str(c.path))), c.file) << c.path;
    }
    EXPECT_EQ(Utf8(pravik::New<game::DerivedResourcePath>()->get_Path()), "");
    // The folder goes first, leaving icon@2x_big@2x, and then each @2x is removed, the one in the
    // middle as well as the one at the end.
    EXPECT_EQ(Utf8(game::ResourceName::GetName(Str("ui/icon@2x_big@2x"))), "icon_big");
}

TEST_F(UtilityTypes, ByteOrderWrappersKeepTheNumberAcrossMachines)
{
    // A negative number shows that the sign survives the way through the bytes.
    EXPECT_EQ(game::ByteOrderInt16::ToValue(game::ByteOrderInt16::FromValue(-2)), -2);
    EXPECT_EQ(game::ByteOrderInt64::ToValue(pravik::New<game::ByteOrderInt64>()), 0);
    // All eight bytes differ, so any byte that lands in the wrong place changes the result.
    EXPECT_EQ(game::ByteOrderUInt64::ToValue(game::ByteOrderUInt64::FromValue(0x0102030405060708ull)),
              0x0102030405060708ull);

    // Made on a machine of the other order: its bytes reversed, its flag.
    auto* foreign = game::ByteOrderUInt16::FromValue(0);
    const uint16_t number = 0x1234;
    // On a little-endian machine this stores 0x12 and then 0x34, the big-endian order; on a
    // big-endian machine it stores 0x34 first. Either way the bytes are the reverse of the host's
    // own.
    foreign->bytes->Data()[0] = uint8_t(number >> (std::endian::native == std::endian::little ? 8 : 0));
    foreign->bytes->Data()[1] = uint8_t(number >> (std::endian::native == std::endian::little ? 0 : 8));
    // The flag tells ToValue to reverse the bytes. With the flag that FromValue set on this
    // machine, a little-endian host would read 0x3412.
    foreign->isLittleEndian = std::endian::native != std::endian::little;
    EXPECT_EQ(game::ByteOrderUInt16::ToValue(foreign), number);
    // Reversing the stored array in place would make a second ToValue on the same wrapper answer
    // 0x3412.
    EXPECT_EQ(foreign->bytes->Data()[0],
              uint8_t(number >> (std::endian::native == std::endian::little ? 8 : 0)))
        << "the stored bytes stay as they are";
    auto* uint32 = game::ByteOrderUInt32::FromValue(7);
    EXPECT_EQ(game::ByteOrderUInt32::ToValue(uint32), 7u);
}

TEST_F(UtilityTypes, ATextTablePadsShortRowsAndAnswersLookUps)
{
    auto* table = pravik::New<game::TextTable>();
    table->Parse(Str("key\tname_en\tcount\nsword\tSword\t3\nshield\tShield\n"));
    // The header counts as row 0, so sword is row 1 and shield row 2. The line break at the end of
    // the text starts the fourth row.
    ASSERT_EQ(table->get_RowCount(), 4);
    EXPECT_EQ(table->get_ColumnCount(), 3);
    EXPECT_EQ(table->GetRow(2)->get_Count(), 3) << "padded to the header";
    EXPECT_EQ(table->GetRow(3)->get_Count(), 3) << "the last empty line is a row of empty cells";
    EXPECT_EQ(Utf8(table->GetRow(3)->get_Item(0)), "");
    EXPECT_EQ(Utf8(table->GetCell(1, 1)), "Sword");
    // A row past the end gives an empty text and no failure, and so does an unknown key below.
    EXPECT_EQ(Utf8(table->GetCell(9, 1)), "");
    EXPECT_EQ(Utf8(table->GetCellByKey(Str("shield"), 1)), "Shield");
    EXPECT_EQ(Utf8(table->GetCellByKey(Str("bow"), 1)), "");
    EXPECT_EQ(Utf8(table->GetCellByKeyAndName(Str("sword"), Str("count"))), "3");
    EXPECT_EQ(Utf8(table->GetCellByColumnName(2, Str("name_en"))), "Shield");
    EXPECT_EQ(table->GetColumnIndex(Str("count")), 2);
    // The base name is what stands before the language suffix: name_en gives name.
    EXPECT_EQ(Utf8(table->GetColumnBaseName(1)), "name");
    // Looking up a position is stricter than looking up a cell: an unknown column name or key
    // throws here, where GetCellByKey answered an empty text for the same bow.
    EXPECT_ANY_THROW(table->GetColumnIndex(Str("price")));
    EXPECT_ANY_THROW(table->FindRow(Str("bow")));
}

TEST_F(UtilityTypes, RoutesAreNumberedFromZeroAfterAReset)
{
    // The counter is shared by all routes, so it is reset first to get a known start, whatever ran
    // before.
    game::Route::ResetCounter();
    EXPECT_EQ(pravik::New<game::Route>()->number, 0);
    EXPECT_EQ(pravik::New<game::Route>(7)->number, 7) << "an explicit number leaves the counter";
    // The answer is 1, not 2 or 8: the route given number 7 neither advanced the counter nor moved
    // it on to its own number.
    EXPECT_EQ(pravik::New<game::Route>()->number, 1);
    // Routes made by later tests start from zero again.
    game::Route::ResetCounter();
}
} // namespace
} // namespace UtilityTypesTests
