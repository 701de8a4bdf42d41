// Counted fields: plain data whose every write moves a counter on, read as
// their values by C++ code and by the JSON reader's metadata.
#include <gtest/gtest.h>

#include "platform/pravik/CountedField.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/platform/pravik/JsonRecords.h"

namespace countedtests
{

struct Writes
{
    static inline uint64_t s_Writes = 0;
};

class Counted : public pravik::Object
{
    PRAVIK_OBJECT(Counted, pravik::Object)
public:
    void Ctor() { kind = jsontests::Kind::Nothing; }

    pravik::CountedField<jsontests::Kind, Writes> kind;
    pravik::CountedField<bool, Writes> flag;
    pravik::CountedField<int32_t, Writes> price;
    pravik::CountedField<jsontests::Condition*, Writes> unlock;
    int32_t plain;
};

namespace
{
pravik::FieldInfo kCountedFields[] = {
    PRAVIK_FIELD(Counted, kind, pravik::kFieldPublic),  PRAVIK_FIELD(Counted, flag, pravik::kFieldPublic),
    PRAVIK_FIELD(Counted, price, pravik::kFieldPublic), PRAVIK_FIELD(Counted, unlock, pravik::kFieldPublic),
    PRAVIK_FIELD(Counted, plain, pravik::kFieldPublic),
};
pravik::MethodInfo kCountedMethods[] = {
    PRAVIK_CTOR(Counted, pravik::kMethodPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Counted, {.image = "Tests.dll",
                              .nameSpace = "CountedTests",
                              .name = "Counted",
                              .fields = kCountedFields,
                              .methods = kCountedMethods});

namespace
{

static_assert(sizeof(pravik::CountedField<int32_t, Writes>) == sizeof(int32_t));
static_assert(sizeof(pravik::CountedField<jsontests::Condition*, Writes>) == sizeof(void*));

TEST(CountedField, EveryWriteThroughItMovesTheCounterOnAndReadsCountNothing)
{
    auto* record = pravik::New<Counted>();
    const uint64_t made = Writes::s_Writes;
    const struct
    {
        const char* write;
        void (*apply)(Counted*);
        int32_t price;
    } writes[] = {
        {"assigned", [](Counted* c) { c->price = 10; }, 10},
        {"assigned the same value", [](Counted* c) { c->price = 10; }, 10},
        {"added to", [](Counted* c) { c->price += 5; }, 15},
        {"taken from", [](Counted* c) { c->price -= 3; }, 12},
        {"multiplied", [](Counted* c) { c->price *= 2; }, 24},
        {"another field", [](Counted* c) { c->flag = true; }, 24},
        {"copied from another record's field", [](Counted* c) { c->kind = pravik::New<Counted>()->kind; },
         24},
    };
    uint64_t before = made;
    for (const auto& write : writes)
    {
        write.apply(record);
        EXPECT_GT(Writes::s_Writes, before) << write.write;
        EXPECT_EQ(record->price, write.price) << write.write;
        before = Writes::s_Writes;
    }
    // Reads, and writes to a field not counted, leave it.
    const int32_t read = record->price;
    const bool flag = record->flag;
    record->plain = 3;
    EXPECT_EQ(read + (flag ? 1 : 0), 25);
    EXPECT_EQ(int32_t(record->kind), 24) << "a cast casts the value";
    EXPECT_EQ(Writes::s_Writes, before);
}

TEST(CountedField, APointerFieldReachesItsObjectAndTheReaderFillsCountedFieldsAsTheirValues)
{
    auto* record = pravik::JsonText::Deserialize<Counted*>(
        R"({"kind": "Frost", "flag": true, "price": 250, "unlock": {"level": 4}, "plain": 9})", "counted");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, jsontests::Kind::Frost);
    EXPECT_TRUE(record->flag);
    EXPECT_EQ(record->price, 250);
    ASSERT_NE(record->unlock, nullptr);
    EXPECT_EQ(record->unlock->level, 4);
    EXPECT_EQ(record->plain, 9);
    auto* absent = pravik::JsonText::Deserialize<Counted*>(R"({"price": 1})", "counted");
    EXPECT_EQ(absent->kind, jsontests::Kind::Nothing) << "the constructor's default";
    EXPECT_EQ(absent->unlock, nullptr);
}

} // namespace
} // namespace countedtests
