// Script fields written through the write entry and read back through the
// native read, against hand-built bytes for the padding rules.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/ReportCapture.h"

namespace ScriptFieldTransferTests
{
namespace
{
using namespace FieldShapes;
using Bytes = std::vector<uint8_t>;
using System::Collections::Generic::List;

// Checks the stored bytes of script fields against streams built by hand, then reads those bytes
// into a fresh or prepared instance and looks at the result. Write and Read wrap one transfer each
// over memory, and Stream spells out the expected form with its counts and padding. Many tests end
// by writing the copy again, which covers fields not checked one by one. Others look at what the
// transfer does to the objects themselves: which are created, which keep their identity, and how
// often callbacks run. The closing tests cover the depth limit, damaged input and the native
// record behind a curve.
template <class T> ScriptingClassPtr ClassOfScript()
{
    return FromPravik(pravik::ClassOf<T>());
}

// The bytes are copied out only after EndWriting has finished the stream. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
template <class T> Bytes Write(T* instance, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.SetupWrite(cache);
    TransferScriptFieldsWrite(transfer, reinterpret_cast<ScriptingObjectPtr>(instance), ClassOfScript<T>(),
                              nullptr);
    EXPECT_TRUE(transfer.EndWriting());
    return Bytes(bytes.begin(), bytes.end());
}

// False when the reader found the bytes corrupted.
template <class T> bool Read(T* instance, const Bytes& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cache(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(flags);
    // The reader is limited to exactly these bytes, so a count that reaches past the end is
    // noticed as out of bounds.
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    TransferScriptFieldsRead(transfer, reinterpret_cast<ScriptingObjectPtr>(instance), ClassOfScript<T>(),
                             nullptr);
    // The state is taken before EndRead, while the reader is still set up on the bytes.
    bool sound = !transfer.GetReader().IsOutOfBounds();
    transfer.GetReader().EndRead();
    return sound;
}

// Little-endian byte builder.
struct Stream
{
    Bytes bytes;
    // Copies the value as it lies in memory and adds no padding. The width is that of T, so
    // callers name the type wherever a bare literal would be taken as a wider int.
    template <class T> Stream& Put(T value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    // A string is a four-byte length, its bytes without a terminator, and padding. "abc" takes 4 +
    // 3 + 1 = 8 bytes, while the empty string is just the zero length.
    Stream& Text(const char* text)
    {
        Put(uint32_t(std::strlen(text)));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return Align();
    }
    // Pads with zeros to the next multiple of 4, counted from the start of the stream; 5 bytes
    // become 8, and 8 stay 8.
    Stream& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

System::String* Str(const char* text)
{
    return System::String::New(text);
}

// Null gets a text of its own, so a comparison can tell a null string from an empty one.
std::string Utf8(System::String* string)
{
    return string != nullptr
               ? std::string(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(string)).c_str())
               : std::string("<null>");
}

class ScriptFieldTransfer : public SceneTest
{
};

TEST_F(ScriptFieldTransfer, PrimitivesWriteTheirPaddedFormsAndReadBack)
{
    auto* script = pravik::New<Primitives>();
    script->m_Flag = true;
    script->m_Other = false;
    script->m_Letter = u'Z';
    script->m_Small = -3;
    script->m_Byte = 200;
    script->m_Short = -2;
    script->m_UShort = 60000;
    script->m_Int = -70000;
    script->m_UInt = 4000000000u;
    script->m_Long = -5;
    script->m_ULong = 0x1122334455667788ull;
    script->m_Float = 1.5f;
    script->m_Double = 2.25;
    script->m_Text = Str("abc");
    script->m_Mood = Mood::Angry;
    script->m_Rank = Rank::High;
    // This value has no counterpart in the expected bytes: the field is reported as unsupported
    // and left out, so the copy is not checked for it either.
    script->m_Wide = Wide::Narrow;

    // Has to be in place before the write, because the message about the enum appears during it.
    ReportCapture capture;
    Bytes bytes = Write(script);
    EXPECT_TRUE(capture.Contains("Unsupported enum type"));

    Stream expected;
    expected.Put<uint8_t>(1).Align().Put<uint8_t>(0).Align(); // two booleans take 8 bytes
    expected.Put<uint16_t>(u'Z').Align().Put<int8_t>(-3).Align().Put<uint8_t>(200).Align();
    expected.Put<int16_t>(-2).Align().Put<uint16_t>(60000).Align();
    // Four-byte and wider values follow one another without padding. Only the narrower ones above
    // need filling up to 4.
    expected.Put<int32_t>(-70000).Put<uint32_t>(4000000000u);
    expected.Put<int64_t>(-5).Put<uint64_t>(0x1122334455667788ull); // no alignment to 8
    expected.Put<float>(1.5f).Put<double>(2.25);
    expected.Text("abc");
    expected.Put<int32_t>(1).Put<uint8_t>(1).Align(); // enums by their underlying type; Wide has none
    EXPECT_EQ(bytes, expected.bytes);

    auto* copy = pravik::New<Primitives>();
    EXPECT_TRUE(Read(copy, bytes));
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(copy->m_Letter, u'Z');
    EXPECT_EQ(copy->m_Small, -3);
    EXPECT_EQ(copy->m_Byte, 200);
    EXPECT_EQ(copy->m_Short, -2);
    EXPECT_EQ(copy->m_UShort, 60000);
    EXPECT_EQ(copy->m_Int, -70000);
    EXPECT_EQ(copy->m_UInt, 4000000000u);
    EXPECT_EQ(copy->m_Long, -5);
    EXPECT_EQ(copy->m_ULong, 0x1122334455667788ull);
    EXPECT_EQ(copy->m_Float, 1.5f);
    EXPECT_EQ(copy->m_Double, 2.25);
    EXPECT_EQ(Utf8(copy->m_Text), "abc");
    EXPECT_EQ(copy->m_Mood, Mood::Angry);
    EXPECT_EQ(copy->m_Rank, Rank::High);
    // Rewriting gives the same bytes.
    EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ScriptFieldTransfer, AStoredTwoReadsTrueAndStringsEndAtZeroOrStayEmpty)
{
    auto* script = pravik::New<Primitives>();
    Bytes bytes = Write(script);
    EXPECT_EQ(bytes[0], 0);
    bytes[0] = 2;
    // The null string was written as a zero count; put "ab\0c" in its place.
    size_t stringAt = 8 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 4 + 8;
    // The offset is 64: the two booleans take 8, the seven fields from m_Letter to m_UInt 28, the
    // two 64-bit integers 16, the float 4 and the double 8.
    Bytes patched(bytes.begin(), bytes.begin() + long(stringAt));
    Stream middle;
    // Four bytes of text end on a multiple of 4, so no padding is needed and the fields behind the
    // string stay aligned.
    middle.Put<uint32_t>(4);
    for (uint8_t b : {uint8_t('a'), uint8_t('b'), uint8_t(0), uint8_t('c')})
        middle.Put(b);
    patched.insert(patched.end(), middle.bytes.begin(), middle.bytes.end());
    // Skips the four bytes of the old zero count, which the new string replaces.
    patched.insert(patched.end(), bytes.begin() + long(stringAt) + 4, bytes.end());

    auto* copy = pravik::New<Primitives>();
    EXPECT_TRUE(Read(copy, patched));
    EXPECT_TRUE(copy->m_Flag);
    uint8_t stored = 0;
    // The raw byte is copied out, since testing the bool itself would not tell a stored 1 from a
    // stored 2.
    std::memcpy(&stored, &copy->m_Flag, 1);
    EXPECT_EQ(stored, 1); // a managed bool holds 0 or 1 only
    EXPECT_EQ(Utf8(copy->m_Text), "ab");

    // A zero count gives the empty string, not null.
    auto* empty = pravik::New<Primitives>();
    EXPECT_TRUE(Read(empty, bytes));
    ASSERT_NE(empty->m_Text, nullptr);
    EXPECT_EQ(Utf8(empty->m_Text), "");
}

TEST_F(ScriptFieldTransfer, AnUnpairedSurrogateIsWrittenAsTheReplacementCharacter)
{
    auto* script = pravik::New<Primitives>();
    // 0xD800 is the first half of a surrogate pair, and the 'b' after it is no second half, so the
    // three units are not valid UTF-16.
    const char16_t units[] = {u'a', char16_t(0xD800), u'b'};
    script->m_Text = System::String::NewUtf16(units, 3);
    Bytes bytes = Write(script);
    auto* copy = pravik::New<Primitives>();
    ASSERT_TRUE(Read(copy, bytes));
    // EF BF BD is U+FFFD in UTF-8. The literal is split because a 'b' directly after \xBD would be
    // read as one more hex digit.
    EXPECT_EQ(Utf8(copy->m_Text), "a\xEF\xBF\xBD"
                                  "b");
}

TEST_F(ScriptFieldTransfer, EngineValueTypesKeepTheirNativeFormsAndMatricesGoByRows)
{
    auto* script = pravik::New<Values>();
    script->m_V2 = Vector2(1, 2);
    script->m_V3 = Vector3(3, 4, 5);
    script->m_V4 = Vector4(6, 7, 8, 9);
    script->m_Rect = Rect(1, 2, 3, 4);
    script->m_Rotation = Quaternion(0, 0, 0, 1);
    // Fills the sixteen floats in memory order, which runs down the columns: index 1 is m10 and
    // index 4 is m01.
    float* matrix = &script->m_Matrix.m00;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    // The constructor takes a centre and a size, but the extents are what is stored: size 4 gives
    // the 2.0 expected below.
    script->m_Bounds = Bounds(Vector3(1, 1, 1), Vector3(4, 4, 4));
    script->m_Color = Color(0.25f, 0.5f, 0.75f, 1);
    script->m_Color32 = Color32(1, 2, 3, 4);
    script->m_Mask.m_Mask = 0x20;

    Bytes bytes = Write(script);
    Stream expected;
    // In order these are the two-, three- and four-part vectors, the rectangle and the rotation,
    // as plain floats with no padding between them.
    for (float f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 0, 0, 0, 1})
        expected.Put(f);
    // The stored order runs along the rows, so the first four values are m00, m01, m02 and m03,
    // which memory holds at 0, 4, 8 and 12.
    for (float f : {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})
        expected.Put(f);
    for (float f : {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        expected.Put(f);
    // Four single bytes fill a whole word, so the mask follows directly.
    for (uint8_t b : {1, 2, 3, 4})
        expected.Put(b);
    expected.Put<uint32_t>(0x20);
    EXPECT_EQ(bytes, expected.bytes);

    auto* copy = pravik::New<Values>();
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_V3.z, 5.0f);
    EXPECT_EQ(copy->m_Rect.height, 4.0f);
    EXPECT_EQ(copy->m_Mask.m_Mask, 0x20);
    // The read has to undo the change of order: m01 is again the 4 from index 4, not the 1 that
    // was second in the stream.
    EXPECT_EQ(copy->m_Matrix.m01, 4.0f);
    EXPECT_EQ(copy->m_Matrix.m10, 1.0f);
    EXPECT_EQ(copy->m_Bounds.m_Extents.x, 2.0f);
    EXPECT_EQ(copy->m_Color32.b, 3);
    EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ScriptFieldTransfer, NullHandlesAreWrittenAsNewObjectsAndReadIntoNewOrKeptObjects)
{
    auto* script = pravik::New<Handles>();
    Bytes bytes = Write(script);
    EXPECT_EQ(script->m_Curve, nullptr); // writing leaves the fields null
    EXPECT_EQ(script->m_Gradient, nullptr);
    Stream expected;
    expected.Put<int32_t>(0).Put<int32_t>(2).Put<int32_t>(2).Put<int32_t>(4); // empty curve
    // The gradient is eight four-byte values, two runs of eight 16-bit values and two single bytes
    // padded to 4, so 32 + 32 + 4 = 68.
    expected.Put<uint32_t>(0xFFFFFFFF).Put<uint32_t>(0xFFFFFFFF);
    for (int i = 0; i < 6; ++i)
        expected.Put<uint32_t>(0);
    for (int times = 0; times < 2; ++times)
    {
        // The first two entries of each run are the ends of the 16-bit range; the other six are
        // unused and zero.
        expected.Put<uint16_t>(0).Put<uint16_t>(65535);
        for (int i = 0; i < 6; ++i)
            expected.Put<uint16_t>(0);
    }
    expected.Put<uint8_t>(2).Put<uint8_t>(2).Align(); // 68 bytes of gradient
    // The four zeros are the sides of the new offset that stands in for the null one.
    for (int i = 0; i < 4; ++i)
        expected.Put<int32_t>(0);
    EXPECT_EQ(bytes, expected.bytes);

    // A curve with keys, an offset with values.
    auto* keys = pravik::Array<TavroEngine::Keyframe>::New(2);
    // The keys are handed over with the later time first, so the order found after the read shows
    // the sorting.
    keys->Data()[0].Ctor(2.0f, 20.0f);
    keys->Data()[1].Ctor(1.0f, 10.0f);
    script->m_Curve = pravik::New<TavroEngine::AnimationCurve>(keys);
    script->m_Offset = pravik::New<RectOffset>();
    script->m_Offset->set_left(1);
    script->m_Offset->set_bottom(4);
    bytes = Write(script);

    auto* copy = pravik::New<Handles>();
    auto* keptOffset = pravik::New<RectOffset>();
    // Only the offset is preset. The read must therefore fill this object in place, but create the
    // curve and the gradient.
    copy->m_Offset = keptOffset;
    ASSERT_TRUE(Read(copy, bytes));
    ASSERT_NE(copy->m_Curve, nullptr);
    ASSERT_NE(copy->m_Gradient, nullptr);
    EXPECT_EQ(copy->m_Offset, keptOffset);
    EXPECT_EQ(keptOffset->get_left(), 1);
    EXPECT_EQ(keptOffset->get_bottom(), 4);
    // m_Ptr holds the native curve behind the managed one. The leading :: picks the native type
    // over the managed class of the same name.
    auto* curve = static_cast<::AnimationCurve*>(copy->m_Curve->m_Ptr.m_value);
    ASSERT_EQ(curve->GetKeyCount(), 2);
    EXPECT_EQ(curve->GetKey(0).time, 1.0f); // the constructor ordered the keys
    EXPECT_EQ(curve->GetKey(1).value, 20.0f);
    EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ScriptFieldTransfer, NestedValuesAreFilledInPlaceAndCallbacksRunOncePerTransfer)
{
    auto* script = pravik::New<Nested>();
    script->m_Point = {7, 0.5f};
    auto* target = pravik::New<TavroEngine::GameObject>(Str("target"));
    script->m_Target = target;
    Bytes bytes = Write(script);
    // Nested classes differ from the curves and gradients of the handle test: the object made for
    // the write stays in the field, and its before callback has run too.
    ASSERT_NE(script->m_Inner, nullptr); // writing fills a null nested class field
    EXPECT_EQ(script->m_Before, 1);
    EXPECT_EQ(script->m_Inner->m_Before, 1);
    EXPECT_EQ(script->m_After, 0);

    Stream expected;
    expected.Put<int32_t>(7).Put<float>(0.5f);                      // the struct in place
    expected.Put<int32_t>(0).Put<uint32_t>(0);                      // inner: value, null label
    expected.Put<int32_t>(0).Put<float>(0);                         // inner's point
    // A reference takes 12 bytes, a four-byte ID and an eight-byte zero, which brings the whole
    // record to 8 + 8 + 8 + 12 = 36.
    expected.Put<int32_t>(target->GetInstanceID()).Put<int64_t>(0); // reference: instance ID, 0
    EXPECT_EQ(bytes, expected.bytes);

    auto* copy = pravik::New<Nested>();
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_Point.x, 7);
    ASSERT_NE(copy->m_Inner, nullptr);
    ASSERT_NE(copy->m_Inner->m_Label, nullptr);
    EXPECT_EQ(copy->m_After, 1);
    // Reading runs only the after callback, just as writing ran only the before callback.
    EXPECT_EQ(copy->m_Before, 0);
    EXPECT_EQ(copy->m_Inner->m_After, 1);
    // The stored ID leads back to the same wrapper object, so comparing pointers is enough.
    EXPECT_EQ(copy->m_Target, target);

    // An existing nested object keeps its identity.
    Inner* inner = copy->m_Inner;
    // Reads the same bytes into the already filled object, so the nested field is no longer null
    // this time.
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_Inner, inner);
    EXPECT_EQ(copy->m_After, 2);
}

TEST_F(ScriptFieldTransfer, ArraysAndListsWriteCountsAndPaddingAndReadKeepsEqualCounts)
{
    auto* script = pravik::New<Arrays>();
    script->m_Flags = pravik::Array<bool>::New({true, false, true, true, false});
    script->m_Shorts = pravik::Array<int16_t>::New({1, 2, 3});
    script->m_Ints = pravik::Array<int32_t>::New(0);
    script->m_Names = pravik::Array<System::String*>::New({Str("x"), nullptr});
    // Room for eight but only three elements, so a write that went by the item array would store
    // the wrong count.
    script->m_Tags = pravik::New<List<System::String*>>(8);
    for (const char* tag : {"a", "bb", "ccc"})
        script->m_Tags->Add(Str(tag));
    script->m_Inners = pravik::Array<Inner*>::New({nullptr});
    // One element and yet no bytes: no part of the expected stream stands for this field, not even
    // a zero count.
    script->m_Jagged = pravik::Array<pravik::Array<int32_t>*>::New(1);
    Bytes bytes = Write(script);
    EXPECT_EQ(script->m_Scores, nullptr);            // a null list stays null
    ASSERT_NE(script->m_Inners->Data()[0], nullptr); // a null class element becomes an object

    Stream expected;
    // The count and five one-byte elements make 9 bytes, padded to 12. The padding comes once
    // behind the array and not after each element, unlike boolean fields.
    expected.Put<int32_t>(5);
    for (uint8_t b : {1, 0, 1, 1, 0})
        expected.Put(b);
    expected.Align();
    // Three shorts follow the same rule: 4 + 6 bytes, padded to 12.
    expected.Put<int32_t>(3).Put<int16_t>(1).Put<int16_t>(2).Put<int16_t>(3).Align();
    expected.Put<int32_t>(0);                            // empty ints
    expected.Put<int32_t>(0);                            // null doubles
    expected.Put<int32_t>(2).Text("x").Put<uint32_t>(0); // a null string element is empty
    // The counts of the points, matrices and moods, which were left null.
    expected.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0);
    expected.Put<int32_t>(3).Text("a").Text("bb").Text("ccc"); // the list's count, not its capacity
    expected.Put<int32_t>(0);                                  // null scores
    // One element although it was null: value 0, an empty label, then the point with its 0 and
    // 0.0.
    expected.Put<int32_t>(1).Put<int32_t>(0).Put<uint32_t>(0).Put<int32_t>(0).Put<float>(0);
    for (int i = 0; i < 5; ++i)
        expected.Put<int32_t>(0); // structs, gradients, curves, offsets, targets: none
    EXPECT_EQ(bytes, expected.bytes);

    auto* copy = pravik::New<Arrays>();
    // The three preset containers cover the cases: an array of the stored length 2, one of length
    // 5 where 3 are stored, and a list that already holds 3 elements in a larger item array.
    auto* names = pravik::Array<System::String*>::New(2);
    copy->m_Names = names;
    auto* shorts = pravik::Array<int16_t>::New(5);
    copy->m_Shorts = shorts;
    copy->m_Tags = pravik::New<List<System::String*>>(16);
    for (int i = 0; i < 3; ++i)
        copy->m_Tags->Add(nullptr);
    // Taken after the elements are added, since adding may make a list replace its item array.
    auto* tagItems = copy->m_Tags->_items;
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_Names, names);   // equal count: the same array
    EXPECT_NE(copy->m_Shorts, shorts); // other count: a new array of exactly that count
    ASSERT_EQ(copy->m_Shorts->Length(), 3u);
    EXPECT_EQ(copy->m_Shorts->Data()[2], 3);
    EXPECT_EQ(copy->m_Tags->_items, tagItems); // the list keeps its item array
    EXPECT_EQ(Utf8(copy->m_Tags->get_Item(2)), "ccc");
    ASSERT_NE(copy->m_Doubles, nullptr); // null arrays and lists read as empty ones
    EXPECT_EQ(copy->m_Doubles->Length(), 0u);
    ASSERT_NE(copy->m_Scores, nullptr);
    EXPECT_EQ(copy->m_Scores->get_Count(), 0);
    EXPECT_EQ(copy->m_Jagged, nullptr); // arrays of arrays get no command
    EXPECT_TRUE(copy->m_Flags->Data()[3]);
    EXPECT_EQ(Utf8(copy->m_Names->Data()[1]), "");
    // Null containers have become empty ones in the copy, but both are stored as a count of 0, so
    // the bytes still agree.
    EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ScriptFieldTransfer, ElementsOfEveryKindRoundTrip)
{
    auto* script = pravik::New<Arrays>();
    script->m_Doubles = pravik::Array<double>::New({0.5, -1.0});
    script->m_Points = pravik::Array<Vector3>::New({Vector3(1, 2, 3)});
    script->m_Matrices = pravik::Array<Matrix4x4>::New(1);
    // A value off the diagonal would land in m30 if the row order were applied on one side only.
    script->m_Matrices->Data()[0].m03 = 9; // row 0, column 3
    script->m_Moods = pravik::Array<Mood>::New({Mood::Angry});
    script->m_Scores = pravik::New<List<int32_t>>();
    script->m_Scores->Add(42);
    script->m_Structs = pravik::Array<Point>::New({Point{3, 1.5f}});
    script->m_Gradients = pravik::Array<TavroEngine::Gradient*>::New({nullptr});
    script->m_Curves =
        pravik::Array<TavroEngine::AnimationCurve*>::New({pravik::New<TavroEngine::AnimationCurve>()});
    script->m_Offsets = pravik::Array<RectOffset*>::New({pravik::New<RectOffset>()});
    script->m_Offsets->Data()[0]->set_top(6);
    auto* target = pravik::New<TavroEngine::GameObject>(Str("listed"));
    script->m_Targets = pravik::New<List<TavroEngine::GameObject*>>();
    script->m_Targets->Add(target);
    // A null reference in a list is an element like the others: it counts, and comes back as null
    // at the same index.
    script->m_Targets->Add(nullptr);
    Bytes bytes = Write(script);

    auto* copy = pravik::New<Arrays>();
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_Doubles->Data()[1], -1.0);
    EXPECT_EQ(copy->m_Points->Data()[0].z, 3.0f);
    EXPECT_EQ(copy->m_Matrices->Data()[0].m03, 9.0f);
    EXPECT_EQ(copy->m_Moods->Data()[0], Mood::Angry);
    EXPECT_EQ(copy->m_Scores->get_Item(0), 42);
    EXPECT_EQ(copy->m_Structs->Data()[0].y, 1.5f);
    // The element was null when written, yet a gradient's record has no mark for null, so the read
    // cannot restore it.
    ASSERT_NE(copy->m_Gradients->Data()[0], nullptr); // the default gradient, in a new object
    // Looks into the native gradient, whose default has two colour keys.
    EXPECT_EQ(static_cast<::Gradient*>(copy->m_Gradients->Data()[0]->m_Ptr.m_value)->m_NumColorKeys, 2);
    ASSERT_NE(copy->m_Curves->Data()[0], nullptr);
    EXPECT_EQ(copy->m_Offsets->Data()[0]->get_top(), 6);
    ASSERT_EQ(copy->m_Targets->get_Count(), 2);
    EXPECT_EQ(copy->m_Targets->get_Item(0), target);
    EXPECT_EQ(copy->m_Targets->get_Item(1), nullptr);
    EXPECT_EQ(Write(copy), bytes);
}

// The stored form of a style field, field by field.
void PutStyle(Stream& out, const ::GUIStyle& style)
{
    out.Text(style.m_Name.c_str());
    for (int i = 0; i < 8; ++i)
    {
        // The cast is needed because State is called here on a const style; the record is only
        // read. The loop order decides the order of the eight states in the stream.
        const GUIStyleState& state = const_cast<::GUIStyle&>(style).State(i);
        // Each state takes 28 bytes, 12 for the background reference and 16 for the four colour
        // floats.
        out.Put<int32_t>(state.m_Background.m_InstanceID).Put<int64_t>(0);
        out.Put(state.m_TextColor.r)
            .Put(state.m_TextColor.g)
            .Put(state.m_TextColor.b)
            .Put(state.m_TextColor.a);
    }
    // The sides are stored as left, right, top, bottom, for the border, the margin, the padding
    // and the overflow in turn.
    for (const RectOffsetRecord* offset :
         {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
        out.Put(offset->left).Put(offset->right).Put(offset->top).Put(offset->bottom);
    out.Put<int32_t>(style.m_Font.m_InstanceID).Put<int64_t>(0);
    out.Put(style.m_FontSize).Put(style.m_FontStyle).Put(style.m_Alignment);
    // The two booleans share one word, 2 bytes plus 2 of padding. As script fields they would take
    // a word each.
    out.Put<uint8_t>(style.m_WordWrap).Put<uint8_t>(style.m_RichText).Align();
    out.Put(style.m_TextClipping).Put(style.m_ImagePosition);
    out.Put(style.m_ContentOffset.x)
        .Put(style.m_ContentOffset.y)
        .Put(style.m_FixedWidth)
        .Put(style.m_FixedHeight);
    // The clip offset has no place in this record, so a change to it alone leaves the bytes the
    // same.
    out.Put<uint8_t>(style.m_StretchWidth).Put<uint8_t>(style.m_StretchHeight).Align();
}

TEST_F(ScriptFieldTransfer, StyleFieldsStoreTheirNativeRecordAndHearOfEveryRead)
{
    // Declared first, so that it outlives every use of a style in this test.
    StandInGUIModule module;
    auto* script = pravik::New<Styles>();
    Stream defaults;
    PutStyle(defaults, ::GUIStyle());
    defaults.Put<int32_t>(0); // no array
    EXPECT_EQ(Write(script), defaults.bytes);
    EXPECT_EQ(script->m_Style, nullptr); // written as a new style's record, left null

    script->m_Style = pravik::New<StandInStyle>();
    ::GUIStyle& style = script->m_Style->Record();
    style.m_Name = "button";
    style.m_Hover.m_TextColor = ColorRGBAf(1, 0.5f, 0.25f, 1);
    style.m_OnFocused.m_Background.m_InstanceID = 0; // no live texture: stays 0
    style.m_Padding.left = 3;
    style.m_Overflow.bottom = -2;
    style.m_FontSize = 14;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_ContentOffset = Vector2f(1, 2);
    style.m_ClipOffset = Vector2f(7, 7); // not stored
    style.m_FixedHeight = 20;
    style.m_StretchHeight = true;
    // The same style stands both in the field and in the array. Each place stores the full record,
    // as nothing in the stream marks a shared object.
    script->m_Styles = pravik::Array<StandInStyle*>::New({nullptr, script->m_Style});
    Bytes bytes = Write(script);
    Stream expected;
    PutStyle(expected, style);
    expected.Put<int32_t>(2);
    PutStyle(expected, ::GUIStyle()); // a null element is the default record
    PutStyle(expected, style);
    EXPECT_EQ(bytes, expected.bytes);

    auto* copy = pravik::New<Styles>();
    ASSERT_TRUE(Read(copy, bytes));
    ASSERT_NE(copy->m_Style, nullptr);
    const ::GUIStyle& read = copy->m_Style->Record();
    EXPECT_EQ(std::string(read.m_Name.c_str()), "button");
    EXPECT_EQ(read.m_Hover.m_TextColor.g, 0.5f);
    EXPECT_EQ(read.m_Padding.left, 3);
    EXPECT_EQ(read.m_Overflow.bottom, -2);
    EXPECT_EQ(read.m_FontSize, 14);
    EXPECT_EQ(read.m_Alignment, 4);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_FALSE(read.m_RichText);
    // The 7 set above never reached the stream, so the new style keeps its own 0.
    EXPECT_EQ(read.m_ClipOffset.x, 0.0f);
    EXPECT_TRUE(read.m_StretchHeight);
    EXPECT_EQ(copy->m_Style->m_AfterReads, 1);
    ASSERT_EQ(copy->m_Styles->Length(), 2u);
    for (StandInStyle* element : {copy->m_Styles->Data()[0], copy->m_Styles->Data()[1]})
    {
        ASSERT_NE(element, nullptr);
        // The second element was the same object as the field before writing. Had it been read
        // back as one object, its count would be 2, so the copy holds two separate styles.
        EXPECT_EQ(element->m_AfterReads, 1);
    }
    EXPECT_EQ(std::string(copy->m_Styles->Data()[1]->Record().m_Name.c_str()), "button");
    EXPECT_EQ(Write(copy), bytes);

    // A kept style keeps its object and hears of the second read too.
    StandInStyle* kept = copy->m_Style;
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy->m_Style, kept);
    EXPECT_EQ(kept->m_AfterReads, 2);
}

TEST_F(ScriptFieldTransfer, TheFilterKeepsPublicAndMarkedFieldsBaseClassFirst)
{
    auto* script = pravik::New<Filtered>();
    // Each integer field gets its own number, so the bytes tell which fields passed the filter.
    script->m_BasePublic = 1;
    script->m_BasePrivate = 2;
    script->m_ReadOnly = 3;
    script->m_NotSerialized = 4;
    script->m_Private = 5;
    script->m_Marked = 6;
    script->m_Dotted = 7;
    script->m_Public = 8;
    // Kept are 1, 6 and 8, with a null reference of 12 bytes before the 8. The values 2, 3, 4, 5
    // and 7 must not appear: the private base field, the read-only, the not serialized, the
    // private and the dotted one.
    Stream expected;
    // The event is skipped; a field of its own class is kept because the class is an engine object.
    expected.Put<int32_t>(1).Put<int32_t>(6).Put<int32_t>(0).Put<int64_t>(0).Put<int32_t>(8);
    EXPECT_EQ(Write(script), expected.bytes);
}

TEST_F(ScriptFieldTransfer, ACycleOfNestedClassesEndsAtTheDepthLimitWithOneMessage)
{
    auto* script = pravik::New<Chain>();
    ReportCapture capture;
    // Writing fills null nested fields with new objects, and the two link classes refer to each
    // other, so this starts from an empty script and still would not end without the limit.
    Bytes bytes = Write(script);
    // Exactly one message: the limit is met once on the way down and not reported again for each
    // level.
    EXPECT_EQ(capture.CountContaining("Serialization depth limit exceeded at 'FieldShapes::"), 1);
    // Eight nested objects (depths 0 to 7), each with its depth field.
    EXPECT_EQ(bytes.size(), 8u * 4u);
    int depth = 0;
    // The classes alternate, LinkA at even depths and LinkB at odd ones, so the depth decides the
    // cast. The loop ends because the write left the last link's next field null.
    for (pravik::Object* link = script->m_Head; link != nullptr; ++depth)
        link = depth % 2 == 0 ? static_cast<pravik::Object*>(static_cast<LinkA*>(link)->m_Next)
                              : static_cast<LinkB*>(link)->m_Next;
    EXPECT_EQ(depth, 8);
}

TEST_F(ScriptFieldTransfer, CorruptCountsFailTheReadWithoutCrashing)
{
    auto* script = pravik::New<Arrays>();
    script->m_Ints = pravik::Array<int32_t>::New({1, 2, 3});
    script->m_Names = pravik::Array<System::String*>::New({Str("one"), Str("two")});
    script->m_Tags = pravik::New<List<System::String*>>();
    script->m_Tags->Add(Str("tag"));
    script->m_Inners = pravik::Array<Inner*>::New({pravik::New<Inner>()});
    Bytes bytes = Write(script);

    // A huge count fails the read; the fields before it are kept.
    Bytes huge = bytes;
    // Still positive as a signed count, so it is not turned away for its sign, but far more
    // elements than the stream has bytes.
    uint32_t count = 0x7FFFFFF0;
    // Each of the two empty arrays in front is a bare count of 4 bytes, which puts this count at
    // offset 8.
    std::memcpy(&huge[8], &count, 4); // the ints' count, behind two empty arrays
    auto* copy = pravik::New<Arrays>();
    ReportCapture capture;
    EXPECT_FALSE(Read(copy, huge));
    EXPECT_TRUE(capture.Contains("is corrupted"));
    ASSERT_NE(copy->m_Flags, nullptr);
    // Still null, so no array of the claimed size was put into the field.
    EXPECT_EQ(copy->m_Ints, nullptr);

    // Cuts every three bytes, starting with no data at all, so that the ends fall inside counts as
    // well as inside text. The result is ignored, because only surviving the read is tested.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        auto* truncated = pravik::New<Arrays>();
        Read(truncated, Bytes(bytes.begin(), bytes.begin() + long(cut)));
    }
    // A fixed seed makes each run flip the same bits, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 64; ++round)
    {
        Bytes flipped = bytes;
        // Flips a single bit. It may hit a character or a number as well as a count, so a
        // successful read is just as valid here and the result is not checked.
        flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
        auto* target = pravik::New<Arrays>();
        Read(target, flipped);
    }
}

} // namespace

namespace
{

TEST_F(ScriptFieldTransfer, ACurveDropsInvalidKeysSortsByTimeAndCleanupClearsItsRecord)
{
    auto* keys = pravik::Array<TavroEngine::Keyframe>::New(3);
    // Three keys go in. The one whose time is not a number is dropped, and the others, at times 2
    // and 1, end up as 1 and 2.
    keys->Data()[0].Ctor(2.0f, 1.0f);
    keys->Data()[1].Ctor(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    // The longer form also takes the slopes, incoming 3 and outgoing 4. The slope check below
    // proves that a key moves as a whole when the order changes.
    keys->Data()[2].Ctor(1.0f, 1.0f, 3.0f, 4.0f);
    auto* curve = pravik::New<TavroEngine::AnimationCurve>(keys);
    auto* native = static_cast<::AnimationCurve*>(curve->m_Ptr.m_value);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->GetKeyCount(), 2);
    EXPECT_EQ(native->GetKey(0).time, 1.0f);
    EXPECT_EQ(native->GetKey(0).outSlope, 4.0f);
    EXPECT_EQ(native->GetKey(1).time, 2.0f);

    auto* empty = pravik::New<TavroEngine::AnimationCurve>();
    auto* defaults = static_cast<::AnimationCurve*>(empty->m_Ptr.m_value);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetKeyCount(), 0);
    // These are the same 2, 2 and 4 that the handle test expects in the stream behind the zero key
    // count of a null curve.
    EXPECT_EQ(defaults->m_PreInfinity, 2);
    EXPECT_EQ(defaults->m_PostInfinity, 2);
    EXPECT_EQ(defaults->m_RotationOrder, 4);

    // A second cleanup (the finaliser after an explicit one) frees nothing twice.
    empty->Cleanup();
    // Clearing the pointer is what makes the next call harmless, since it finds no record left to
    // free.
    EXPECT_EQ(empty->m_Ptr.m_value, nullptr);
    empty->Cleanup();

    TavroEngine::Keyframe key;
    key.Ctor(1.0f, 2.0f);
    key.set_tangentMode(3);
    // The two-argument form sets only time and value, so the slope is 0.
    EXPECT_EQ(key.get_inSlope(), 0.0f);
    // The mode set to 3 is not kept: the getter still answers 0.
    EXPECT_EQ(key.get_tangentMode(), 0);
}

} // namespace
} // namespace ScriptFieldTransferTests
