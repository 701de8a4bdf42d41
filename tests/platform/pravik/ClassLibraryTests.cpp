// Text, streams, encodings, dates, reflection types, locks and the
// non-generic collections.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Monitor.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/ArrayList.h"
#include "platform/pravik/io/MemoryStream.h"
#include "platform/pravik/text/Encoding.h"
#include "platform/pravik/text/StringBuilder.h"

namespace
{

// Runs f and gives the class of the managed exception it raises, or null when f returns normally.
// Callers compare the result by pointer, so a test passes only on the exact class: a subclass of
// the expected exception does not match.
template <typename F> pravik::ClassInfo* ThrownClass(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass();
    }
    return nullptr;
}

TEST(StringBuilder, BuildsEditsAndFormats)
{
    auto* b = pravik::New<System::Text::StringBuilder>();
    // Append returns the builder, which lets text, a number, a character and a managed string be
    // chained into one line.
    b->Append("score: ")->Append(42)->Append(u' ')->Append(pravik::Str("pts"));
    EXPECT_EQ(b->ToString()->ToUtf8(), "score: 42 pts");
    // Inserting at 0 gives ">> score: 42 pts". Remove then takes 7 characters from index 3,
    // exactly "score: ", and leaves ">> 42 pts".
    b->Insert(0, pravik::Str(">> "));
    b->Remove(3, 7);
    EXPECT_EQ(b->ToString()->ToUtf8(), ">> 42 pts");
    // A shorter length cuts the tail: the first five characters of ">> 42 pts" are ">> 42".
    b->set_Length(5);
    EXPECT_EQ(b->ToString()->ToUtf8(), ">> 42");
    b->Replace(pravik::Str("42"), pravik::Str("forty-two"));
    // The line end is a lone "\n" on every platform, as the next check expects.
    b->AppendLine();
    EXPECT_EQ(b->ToString()->ToUtf8(), ">> forty-two\n");
    b->Clear()->Append(u'x', 3);
    EXPECT_EQ(b->get_Length(), 3);
    // Three x's already stand at indexes 0 to 2, so the 1000 y's fill 3 to 1002 and the length
    // becomes 1003.
    for (int i = 0; i < 1000; ++i)
        b->Append(u'y');
    EXPECT_EQ(b->get_Chars(1002), u'y');
    // Index 1003 equals the length and is the first invalid one. Reading a character out of range
    // and removing a range that runs past the end (1000 + 10 > 1003) raise different exception
    // classes.
    EXPECT_EQ(ThrownClass([&] { b->get_Chars(1003); }), pravik::ClassOf<System::IndexOutOfRangeException>());
    EXPECT_EQ(ThrownClass([&] { b->Remove(1000, 10); }),
              pravik::ClassOf<System::ArgumentOutOfRangeException>());
}

TEST(Encoding, EncodesAndDecodesEachEncoding)
{
    using System::Text::Encoding;
    // In UTF-16 this is four units: 0x0041, 0x00E9 and the surrogate pair 0xD83D 0xDE00. The
    // expected bytes below follow from that.
    System::String* text = pravik::Str("A\xC3\xA9\xF0\x9F\x98\x80"); // A, e-acute, an emoji (two units)
    struct Row
    {
        Encoding* encoding;
        std::vector<uint8_t> bytes;
        std::string decoded;
    };
    // ASCII writes one '?' for the e-acute and one for the whole emoji, not one per surrogate, so
    // decoding its bytes cannot bring the text back. Unicode here means little-endian UTF-16
    // without a byte order mark: 0xD83D becomes 3D D8.
    const Row rows[] = {
        {Encoding::get_UTF8(), {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}, "A\xC3\xA9\xF0\x9F\x98\x80"},
        {Encoding::get_ASCII(), {0x41, '?', '?'}, "A??"},
        {Encoding::get_Unicode(), {0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}, "A\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.encoding->get_WebName()->ToUtf8());
        auto* bytes = r.encoding->GetBytes(text);
        EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), r.bytes);
        // GetByteCount has to agree with what GetBytes really produces, including the replaced
        // characters of ASCII.
        EXPECT_EQ(r.encoding->GetByteCount(text), static_cast<int32_t>(r.bytes.size()));
        EXPECT_EQ(r.encoding->GetString(bytes)->ToUtf8(), r.decoded);
    }
    // The getter hands out one shared instance, so encodings can be compared by pointer.
    EXPECT_EQ(Encoding::get_UTF8(), Encoding::get_UTF8());
    auto* partial = pravik::Array<uint8_t>::New({'a', 'b', 'c'});
    // The arguments are a start index and a count, so (1, 2) reads "bc". In the next check (2, 2)
    // would end at 4 in an array of 3 and raises instead of reading a shorter piece.
    EXPECT_EQ(Encoding::get_UTF8()->GetString(partial, 1, 2)->ToUtf8(), "bc");
    EXPECT_EQ(ThrownClass([&] { Encoding::get_UTF8()->GetString(partial, 2, 2); }),
              pravik::ClassOf<System::ArgumentOutOfRangeException>());
}

TEST(Encoding, CodePagesAreFoundByTheirExactNames)
{
    using System::Text::Encoding;
    // Letter case and an underscore in place of a hyphen are accepted, as "iso_8859-1" shows. A
    // stray quote, an inner space or an empty name makes the name unknown; nothing is stripped to
    // find a near match.
    struct Case
    {
        const char* name;
        bool known;
    } const cases[] = {
        {"ISO-8859-1", true}, {"iso_8859-1", true},   {"latin1", true},
        {"Shift_JIS", true},  {"latin1'", false},     {"\"latin1\"", false},
        {"lat in1", false},   {"no-such-set", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        if (c.known)
        {
            EXPECT_NE(Encoding::GetEncoding(pravik::Str(c.name)), nullptr) << c.name;
        }
        else
        {
            // An unknown name raises and does not return null, so callers need no null check on
            // the result.
            EXPECT_EQ(ThrownClass([&] { Encoding::GetEncoding(pravik::Str(c.name)); }),
                      pravik::ClassOf<System::ArgumentException>())
                << c.name;
        }
    }
    // Latin-1 maps each byte to the code point of the same value, so 0xE9 becomes U+00E9, which is
    // C3 A9 in UTF-8.
    auto* bytes = pravik::Array<uint8_t>::New({0x63, 0xE9});
    EXPECT_EQ(Encoding::GetEncoding(pravik::Str("latin1"))->GetString(bytes)->ToUtf8(), "c\xC3\xA9");
}

TEST(MemoryStream, WritesReadsSeeksAndGrows)
{
    auto* s = pravik::New<System::IO::MemoryStream>();
    auto* data = pravik::Array<uint8_t>::New({1, 2, 3, 4, 5});
    // Offset 1 and count 3 select the bytes 2, 3 and 4 of the source array; the position moves on
    // to 3.
    s->Write(data, 1, 3);
    EXPECT_EQ(s->get_Length(), 3);
    EXPECT_EQ(s->get_Position(), 3);
    // Seeking past the end is allowed: 3 + 5 puts the position at 8 while only 3 bytes are stored.
    // The byte written there makes the length 9.
    s->Seek(5, System::IO::SeekOrigin::Current);
    s->WriteByte(9); // the gap reads as zeros
    EXPECT_EQ(s->get_Length(), 9);
    s->set_Position(0);
    auto* out = pravik::Array<uint8_t>::New(16);
    // Read returns how many bytes were there, 9 of the 16 asked for, and does not raise when the
    // stream is short.
    EXPECT_EQ(s->Read(out, 0, 16), 9);
    EXPECT_EQ(std::vector<uint8_t>(out->begin(), out->begin() + 9),
              (std::vector<uint8_t>{2, 3, 4, 0, 0, 0, 0, 0, 9}));
    // At the end ReadByte answers -1, which no byte from 0 to 255 can be mistaken for.
    EXPECT_EQ(s->ReadByte(), -1);
    EXPECT_EQ(s->ToArray()->Length(), 9u);
    // The position is still 9 after the reads, so the write covers 9 to 100008 and the length
    // becomes 100009.
    auto* big = pravik::Array<uint8_t>::New(100000);
    s->Write(big, 0, 100000);
    EXPECT_EQ(s->get_Length(), 100009);
    // Shortening the stream also pulls the position back from 100009 to the new end.
    s->SetLength(4);
    EXPECT_EQ(s->get_Position(), 4);
    // A target before the start is an IOException, unlike a target past the end, which is accepted
    // above.
    EXPECT_EQ(ThrownClass([&] { s->Seek(-10, System::IO::SeekOrigin::Begin); }),
              pravik::ClassOf<System::IO::IOException>());
    // The range 10 + 10 = 20 does not fit the 16-byte array. That is a plain ArgumentException,
    // not its out-of-range subclass, and ThrownClass would tell them apart.
    EXPECT_EQ(ThrownClass([&] { s->Read(out, 10, 10); }), pravik::ClassOf<System::ArgumentException>());
    // After Dispose even asking for the length raises.
    s->Dispose();
    EXPECT_EQ(ThrownClass([&] { s->get_Length(); }), pravik::ClassOf<System::ObjectDisposedException>());
}

TEST(MemoryStream, AFixedBufferDoesNotGrow)
{
    // A stream built over an array keeps that array's size as its limit. Four bytes fill it, and
    // the fifth would have to grow it.
    auto* s = pravik::New<System::IO::MemoryStream>(pravik::Array<uint8_t>::New(4));
    s->Write(pravik::Array<uint8_t>::New({1, 2, 3, 4}), 0, 4);
    EXPECT_EQ(ThrownClass([&] { s->WriteByte(5); }), pravik::ClassOf<System::NotSupportedException>());
    // The second argument false makes the stream read-only: reading still works and writing
    // raises.
    auto* readOnly = pravik::New<System::IO::MemoryStream>(pravik::Array<uint8_t>::New({7}), false);
    EXPECT_EQ(readOnly->ReadByte(), 7);
    EXPECT_EQ(ThrownClass([&] { readOnly->WriteByte(1); }), pravik::ClassOf<System::NotSupportedException>());
}

TEST(DateTime, ComponentsArithmeticAndFormatting)
{
    using System::DateTime;
    struct Row
    {
        int32_t y, m, d;
        int64_t ticks;
        System::DayOfWeek day;
    };
    // Ticks are 100-nanosecond steps counted from 0001-01-01, which is why the first row is 0. The
    // rows also cover a leap day in a century year divisible by 400 and the last day of a leap
    // year.
    const Row rows[] = {
        {1, 1, 1, 0, System::DayOfWeek::Monday},
        {1970, 1, 1, 621355968000000000, System::DayOfWeek::Thursday},
        {2000, 2, 29, 630873792000000000, System::DayOfWeek::Tuesday},
        {2024, 12, 31, 638712000000000000, System::DayOfWeek::Tuesday},
    };
    for (const Row& r : rows)
    {
        DateTime t = DateTime::New(r.y, r.m, r.d);
        EXPECT_EQ(t.get_Ticks(), r.ticks);
        EXPECT_EQ(t.get_Year(), r.y);
        EXPECT_EQ(t.get_Month(), r.m);
        EXPECT_EQ(t.get_Day(), r.d);
        EXPECT_EQ(t.get_DayOfWeek(), r.day);
    }
    DateTime t = DateTime::New(2023, 1, 31, 22, 30, 15, 250);
    EXPECT_EQ(t.AddMonths(1).get_Day(), 28); // clamped to the month's end
    // Two hours after 22:30 on January 31 is 00:30 on February 1, so the carry has to pass through
    // both the day and the month.
    EXPECT_EQ(t.AddHours(2).get_Day(), 1);
    EXPECT_EQ(t.AddHours(2).get_Month(), 2);
    EXPECT_EQ(t.ToString()->ToUtf8(), "01/31/2023 22:30:15");
    // The quoted 'T' is copied literally, fff gives the milliseconds, and tt gives the AM/PM mark
    // even beside the 24-hour HH.
    EXPECT_EQ(t.ToString(pravik::Str("yyyy-MM-dd'T'HH:mm:ss.fff tt"))->ToUtf8(),
              "2023-01-31T22:30:15.250 PM");
    // Subtracting two dates gives an interval, here 90 seconds, even though the sum crosses a
    // minute boundary.
    EXPECT_EQ((t.AddSeconds(90) - t).get_TotalSeconds(), 90.0);
    EXPECT_EQ(DateTime::FromBinary(t.ToBinary()), t);
    // 2023 is not a leap year. A day that does not exist raises; it is not moved to the month's
    // end as AddMonths does.
    EXPECT_EQ(ThrownClass([] { DateTime::New(2023, 2, 29); }),
              pravik::ClassOf<System::ArgumentOutOfRangeException>());
    // This is the last day the type can hold, so one more day leaves the range.
    EXPECT_EQ(ThrownClass([] { DateTime::New(9999, 12, 31).AddDays(1); }),
              pravik::ClassOf<System::ArgumentOutOfRangeException>());
    DateTime now = DateTime::get_UtcNow();
    EXPECT_EQ(now.get_Kind(), System::DateTimeKind::Utc);
    EXPECT_GE(now.get_Year(), 2024);
    // The round trip through the local zone is compared in whole seconds; 10000000 ticks make one
    // second.
    EXPECT_EQ(now.ToLocalTime().ToUniversalTime().get_Ticks() / 10000000, now.get_Ticks() / 10000000);
}

TEST(TimeSpan, IntervalsAndText)
{
    using System::TimeSpan;
    // One second is 10000000 ticks, so 1.5 seconds are 15000000.
    EXPECT_EQ(TimeSpan::FromSeconds(1.5).get_Ticks(), 15000000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.4).get_Ticks(), 0); // rounded to milliseconds
    // A quarter of a day is six hours. Days stand before a dot, and the fraction is left out when
    // it is zero.
    EXPECT_EQ(TimeSpan::FromDays(1.25).ToString()->ToUtf8(), "1.06:00:00");
    // A negative interval has one leading sign, no day part below one day, and a seven-digit
    // fraction when there is one.
    EXPECT_EQ(TimeSpan::FromTicks(-15000000).ToString()->ToUtf8(), "-00:00:01.5000000");
    // get_Hours is the hours component, not a total: 90 minutes are 1 hour and 30 minutes.
    EXPECT_EQ(TimeSpan::FromMinutes(90).get_Hours(), 1);
    // 1e20 days need more ticks than 64 bits hold, so the conversion raises and does not wrap.
    EXPECT_EQ(ThrownClass([] { TimeSpan::FromDays(1e20); }), pravik::ClassOf<System::OverflowException>());
}

TEST(Type, ReflectionObjectsAndLookupByName)
{
    // Typeof and the runtime's C interface must yield the very same object, because types are
    // compared by pointer throughout.
    System::Type* enemy = pravik::Typeof<game::Enemy>();
    EXPECT_EQ(enemy, pravik_type_get_object(pravik_domain_get(),
                                            pravik_class_get_type(pravik::ClassOf<game::Enemy>())));
    EXPECT_EQ(pravik_class_from_system_type(enemy), pravik::ClassOf<game::Enemy>());
    // An object that is not a Type gives null here rather than a wrong class.
    EXPECT_EQ(pravik_class_from_system_type(pravik::Str("no type")), nullptr);
    EXPECT_EQ(enemy->get_Name()->ToUtf8(), "Enemy");
    EXPECT_EQ(enemy->get_BaseType(), pravik::Typeof<TavroEngine::PravikBehaviour>());
    // The receiver is the wider type and the argument the narrower one. It holds for a base class
    // and, on the next line, for an interface.
    EXPECT_TRUE(pravik::Typeof<TavroEngine::Object>()->IsAssignableFrom(pravik::Typeof<game::Boss>()));
    EXPECT_TRUE(pravik::Typeof<game::IDamageable>()->IsAssignableFrom(pravik::Typeof<game::Boss>()));
    EXPECT_TRUE(pravik::Typeof<game::Boss>()->IsSubclassOf(enemy));
    // A class is not its own subclass; the relation is strict, unlike IsAssignableFrom.
    EXPECT_FALSE(enemy->IsSubclassOf(enemy));
    EXPECT_TRUE(enemy->IsInstanceOfType(pravik::New<game::Boss>()));
    // A nested type is joined to its outer type by '+', and GetType below takes the same spelling.
    EXPECT_EQ(pravik::Typeof<game::Enemy::Loot>()->get_FullName()->ToUtf8(), "Enemy+Loot");
    EXPECT_TRUE(pravik::Typeof<game::EnemyKind>()->get_IsEnum());
    EXPECT_TRUE(pravik::Typeof<pravik::Array<int32_t>>()->get_IsArray());
    EXPECT_EQ(pravik::Typeof<pravik::Array<int32_t>>()->GetElementType(), pravik::Typeof<int32_t>());

    struct Row
    {
        const char* name;
        System::Type* expected;
    };
    // The lookup accepts an assembly name after a comma, nested types and array brackets. It is
    // case-sensitive, so "enemy" finds nothing, and an unknown name gives null and raises nothing.
    const Row rows[] = {
        {"System.Int32", pravik::Typeof<int32_t>()},
        {"System.String, mscorlib", pravik::Typeof<System::String>()},
        {"TavroEngine.Object", pravik::Typeof<TavroEngine::Object>()},
        {"Enemy+Loot", pravik::Typeof<game::Enemy::Loot>()},
        {"Enemy[]", pravik::Typeof<pravik::Array<game::Enemy*>>()},
        {"System.Collections.IEnumerator", pravik::Typeof<System::Collections::IEnumerator>()},
        {"System.NoSuchType", nullptr},
        {"enemy", nullptr},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(System::Type::GetType(pravik::Str(r.name)), r.expected);
    }
    // Taken before the collection so that the pointer can be compared with a fresh lookup
    // afterwards.
    System::Type* arrayType = pravik::Typeof<pravik::Array<game::Stats>>();
    EXPECT_EQ(pravik::GetType(pravik::New<game::Boss>()), pravik::Typeof<game::Boss>());
    // The collection and the 5000 allocations after it give freed memory a chance to be reused, so
    // a type object that did not persist would show as a changed pointer or name.
    pravik_gc_collect();
    for (int i = 0; i < 5000; ++i)
        pravik::New<System::Text::StringBuilder>();
    // Type objects persist, for declared classes and for array classes alike.
    EXPECT_EQ(pravik::Typeof<game::Enemy>(), enemy);
    EXPECT_EQ(pravik::Typeof<pravik::Array<game::Stats>>(), arrayType);
    EXPECT_EQ(arrayType->get_Name()->ToUtf8(), "Stats[]");
}

TEST(Monitor, LocksAreReentrantAndExclusive)
{
    using System::Threading::Monitor;
    pravik::Object* gate = pravik::New<pravik::Object>();
    // The same thread may enter twice, and must then exit twice before the object is free.
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate));
    // Starts as true so that the false checked below can only come from the other thread's failed
    // TryEnter.
    std::atomic<bool> otherGot{true};
    std::thread other([&] { otherGot = Monitor::TryEnter(gate); });
    // Joining first makes the result final before it is read, and both Enter calls are still held
    // at that time.
    other.join();
    EXPECT_FALSE(otherGot);
    Monitor::Exit(gate);
    Monitor::Exit(gate);
    EXPECT_FALSE(Monitor::IsEntered(gate));
    // One Exit more than there were Enters raises; the check leaves the exception class open.
    EXPECT_NE(ThrownClass([&] { Monitor::Exit(gate); }), nullptr);

    // A plain int on purpose of the check: without exclusion, increments could be lost and the sum
    // would fall short of 4 × 1000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    // The lock is scoped to one pass of the loop, so the threads compete for the
                    // object 1000 times each.
                    System::Threading::Lock lock(gate);
                    ++counter;
                }
            });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);
}

TEST(NonGenericCollections, ArrayListAndHashtable)
{
    auto* list = pravik::New<System::Collections::ArrayList>();
    // Add returns the index the item was stored at.
    EXPECT_EQ(list->Add(pravik::Box(1)), 0);
    EXPECT_EQ(list->Add(pravik::Str("two")), 1);
    // This box is a different object from the one added, so the match is by value and not by
    // reference.
    EXPECT_TRUE(list->Contains(pravik::Box(1)));
    EXPECT_EQ(list->get_Count(), 2);
    auto* table = pravik::New<System::Collections::Hashtable>();
    table->Add(pravik::Str("k"), pravik::Box(5));
    EXPECT_EQ(pravik::Unbox<int32_t>(table->get_Item(pravik::Str("k"))), 5);
    // A missing key gives null here, whereas the generic Dictionary's get_Item raises
    // KeyNotFoundException.
    EXPECT_EQ(table->get_Item(pravik::Str("missing")), nullptr);
    // Both classes must also be found by namespace and name in the core library's image, the way
    // code using the runtime's C interface finds them.
    EXPECT_NE(pravik_class_from_name(pravik_get_corlib(), "System.Collections", "Hashtable"), nullptr);
    EXPECT_NE(pravik_class_from_name(pravik_get_corlib(), "System.Collections", "ArrayList"), nullptr);
}

TEST(GenericDelegates, ActionAndFuncInstantiations)
{
    // Static storage lets the lambda below set it without a capture.
    static int32_t seen = 0;
    auto* action = pravik::NewDelegate<System::ActionOf<int32_t>>([](int32_t v) { seen = v; });
    action->Invoke(7);
    EXPECT_EQ(seen, 7);
    // The C++ template takes the result type first, but the managed name checked below puts it
    // last: Func`2<System.Int32,System.Single>.
    auto* func = pravik::NewDelegate<System::FuncOf<float, int32_t>>([](int32_t v) { return v * 0.5f; });
    EXPECT_EQ(func->Invoke(3), 1.5f);
    PravikClass* k = pravik_object_get_class(func);
    EXPECT_STREQ(pravik_class_get_name(k), "Func`2");
    EXPECT_TRUE(pravik_class_is_inflated(k));
    // The caller owns the returned text and has to release it with pravik_free.
    char* name = pravik_type_get_name(pravik_class_get_type(k));
    EXPECT_STREQ(name, "System.Func`2<System.Int32,System.Single>");
    pravik_free(name);
    // The last argument is the parameter count, which is part of the lookup.
    PravikMethod* invoke = pravik_class_get_method_from_name(k, "Invoke", 1);
    int32_t arg = 8;
    // The runtime takes a value-type argument as a pointer to the value, not as a box. The float
    // result does come back boxed: 8 * 0.5 = 4.
    void* args[] = {&arg};
    PravikObject* exc;
    EXPECT_EQ(pravik::Unbox<float>(pravik_runtime_invoke(invoke, func, args, &exc)), 4.0f);
}

// Dates read with a custom format: every field, literals, the 12-hour clock
// and offsets with or without a colon; anything that does not match is a
// format error.
TEST(DateTime, ParseExactReadsWhatTheFormatWrites)
{
    using System::DateTime;
    using System::DateTimeKind;
    struct Case
    {
        const char* text;
        const char* format;
        DateTime expected;
    };
    // Single-letter fields read one digit, while the year 0033 keeps its zeros. On the 12-hour
    // clock 12 AM is hour 0 and 07 PM is hour 19. Quoted words have to appear in the text as
    // written.
    const Case cases[] = {
        {"2016-05-01 13:45:07", "yyyy-MM-dd HH:mm:ss", DateTime::New(2016, 5, 1, 13, 45, 7)},
        {"1/2/0033 1:05:09.250", "M/d/yyyy H:mm:ss.fff", DateTime::New(33, 1, 2, 1, 5, 9, 250)},
        {"day 09 of 12 at 12 AM", "'day' dd 'of' MM 'at' hh tt", DateTime::New(1, 12, 9, 0, 0, 0)},
        {"2024-02-29T07 PM", "yyyy-MM-dd'T'hh tt", DateTime::New(2024, 2, 29, 19, 0, 0)},
    };
    for (const Case& c : cases)
    {
        DateTime read = DateTime::ParseExact(pravik::Str(c.text), pravik::Str(c.format));
        EXPECT_EQ(read.get_Ticks(), c.expected.get_Ticks()) << c.text;
        // Without an offset in the format nothing says which zone is meant, so the kind stays
        // Unspecified.
        EXPECT_EQ(read.get_Kind(), DateTimeKind::Unspecified) << c.text;
    }
    // An offset gives the moment in the local zone; both spellings read.
    DateTime moment = DateTime::New(2016, 5, 1, 11, 45, 0, 0, DateTimeKind::Utc);
    // All three texts name one moment: 13:45 less 2 hours and 10:15 plus 1:30 are both 11:45 UTC.
    for (const char* text : {"2016-05-01 13:45 +02:00", "2016-05-01 13:45 +0200", "2016-05-01 10:15 -01:30"})
    {
        DateTime read = DateTime::ParseExact(pravik::Str(text), pravik::Str("yyyy-MM-dd HH:mm zzz"));
        EXPECT_EQ(read.get_Kind(), DateTimeKind::Local) << text;
        // Comparing in universal time keeps the result independent of the zone of the machine
        // running the test.
        EXPECT_EQ(read.ToUniversalTime().get_Ticks(), moment.get_Ticks()) << text;
    }
    // In order: a one-digit month for MM, a day that does not exist, text left over after the
    // format, a two-digit year for yyyy, and no text at all.
    for (const char* bad : {"2016-5-01", "2016-02-30", "2016-05-01x", "16-05-01", ""})
        EXPECT_THROW(DateTime::ParseExact(pravik::Str(bad), pravik::Str("yyyy-MM-dd")),
                     pravik::ManagedException)
            << bad;
    // The number of z's sets the width of the offset, and a UTC value prints zero with a plus
    // sign.
    EXPECT_EQ(moment.ToString(pravik::Str("zzz|zz|z"))->ToUtf8(), "+00:00|+00|+0");
}

} // namespace
