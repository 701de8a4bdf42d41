/*
 * Gives the typed EXIF values their directory form, their text and their access as plain objects.
 * Reading goes from a raw record through TagValueFactory to a value; writing goes the other way,
 * with each record built from the value's current content when it is asked for. Record data is in
 * native byte order, and its count is in elements of the entry type. The helpers at the top hold
 * what the classes share, and macros generate the class registrations and the plain getters and
 * setters.
 */
#include "game/plugins/photo_metadata/TagValues.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/plugins/photo_metadata/ExifValueCodec.h"
#include "game/plugins/photo_metadata/TagValueFactory.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
using TagValuesBytes = pravik::Array<uint8_t>;

pravik::FieldInfo kRecordFields[] = {
    PRAVIK_FIELD(IfdEntryRecord, tagNumber, pravik::kFieldPrivate),
    PRAVIK_FIELD(IfdEntryRecord, type, pravik::kFieldPrivate),
    PRAVIK_FIELD(IfdEntryRecord, count, pravik::kFieldPrivate),
    PRAVIK_FIELD(IfdEntryRecord, data, pravik::kFieldPrivate),
};
pravik::FieldInfo kTagValueFields[] = {
    PRAVIK_FIELD(TagValue, tagId, pravik::kFieldPrivate),
    PRAVIK_FIELD(TagValue, group, pravik::kFieldPrivate),
    PRAVIK_FIELD(TagValue, name, pravik::kFieldPrivate),
};
// Repeats the TiffType enumerators by hand, so a type added to the enum needs its name and number
// here as well.
const pravik::EnumValue kTiffTypeNames[] = {
    {"Byte", 1},      {"Ascii", 2},  {"Short", 3}, {"Long", 4},       {"Rational", 5}, {"SByte", 6},
    {"Undefined", 7}, {"SShort", 8}, {"SLong", 9}, {"SRational", 10}, {"Float", 11},   {"Double", 12},
};

// Drops the group, which the directory entry does not carry: 500274 becomes 274.
uint16_t NumberOf(const TagValue* tag)
{
    return TagIds::Number(tag->get_TagId());
}

// count is the number of elements, not the length of data: three shorts are count 3 with six
// bytes.
IfdEntryRecord Record(const TagValue* tag, TiffType type, uint32_t count, TagValuesBytes* data)
{
    return IfdEntryRecord::New(NumberOf(tag), static_cast<uint16_t>(type), count, data);
}

// Gives the record an array of its own, so that changes to the record's data do not reach the
// value. A null array is copied as an empty one.
TagValuesBytes* Copy(TagValuesBytes* bytes)
{
    uint32_t n = bytes ? bytes->Length() : 0;
    TagValuesBytes* copy = TagValuesBytes::New(n);
    if (n != 0)
        std::memcpy(copy->Data(), bytes->Data(), n);
    return copy;
}

// Takes the value's bytes as they lie in memory, which is the native order records use: 274
// (0x0112) becomes 12 01 on a little-endian machine.
template <typename T> TagValuesBytes* NativeBytes(T v)
{
    TagValuesBytes* bytes = TagValuesBytes::New(sizeof(T));
    std::memcpy(bytes->Data(), &v, sizeof(T));
    return bytes;
}

// This and the overloads below let ArrayText pick the text form by element type. A byte is widened
// to an int, so 65 reads "65", not "A".
std::string TagValuesTextOf(uint8_t v)
{
    return std::to_string(v);
}
std::string TagValuesTextOf(uint16_t v)
{
    return std::to_string(v);
}
std::string TagValuesTextOf(uint32_t v)
{
    return std::to_string(v);
}
std::string TagValuesTextOf(int32_t v)
{
    return std::to_string(v);
}
std::string TagValuesTextOf(UnsignedFraction v)
{
    return v.ToString()->ToUtf8();
}
std::string TagValuesTextOf(SignedFraction v)
{
    return v.ToString()->ToUtf8();
}

// "[a b c]".
template <typename T> System::String* ArrayText(pravik::Array<T>* values)
{
    std::string text = "[";
    // A null array gives "[]", the same as an empty one. The space goes before each element but
    // the first, so 1, 2, 3 reads "[1 2 3]".
    if (values)
        for (uint32_t i = 0; i < values->Length(); ++i)
            text += (i ? " " : "") + TagValuesTextOf(values->Data()[i]);
    return System::String::New(text + "]");
}

// Reference types are cast and value types unboxed; if constexpr compiles just the branch that
// fits V. The setters assign the result, so when the conversion throws, the assignment never
// happens and the old value stays.
template <typename V> V UnboxAs(pravik::Object* boxed)
{
    if constexpr (std::is_pointer_v<V>)
        return pravik::Cast<std::remove_pointer_t<V>>(boxed);
    else
        return pravik::Unbox<V>(boxed);
}

// A pointer is handed out as it is, not copied: changing an element of an array got through
// get_Value changes the tag's value.
template <typename V> pravik::Object* BoxOf(V v)
{
    if constexpr (std::is_pointer_v<V>)
        return v;
    else
        return pravik::Box(v);
}

// A null array goes to NotNull here, whereas the record and text methods treat it as empty.
template <typename T> pravik::Array<float>* Floats(pravik::Array<T>* values)
{
    uint32_t n = pravik::NotNull(values)->Length();
    auto* floats = pravik::Array<float>::New(n);
    for (uint32_t i = 0; i < n; ++i)
        floats->Data()[i] = values->Data()[i].ToFloat();
    return floats;
}

// %g keeps six significant digits and drops trailing zeros: 12 reads "12" and 12.5 reads "12.5".
// The longest such text fits well within 32 characters.
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Exif 36864 and 40960 and Interop 2, the versions held as ASCII digits. These are the ones the
// factory reads with DecodeText, and the two lists have to agree, or a version would be written in
// another form than it is read.
bool IsAsciiVersion(int32_t id)
{
    return id == 236864 || id == 240960 || id == 400002;
}

} // namespace

// The eight bytes before a user comment's text, padded with zeros. The factory compares them in
// full when reading, and get_EntryRecord writes them.
const uint8_t EncodedTextTagValue::kAsciiCode[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
const uint8_t EncodedTextTagValue::kJisCode[8] = {'J', 'I', 'S', 0, 0, 0, 0, 0};
const uint8_t EncodedTextTagValue::kUnicodeCode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

PRAVIK_DEFINE_ENUM(TiffType, {.image = kGameImage,
                              .name = "TiffType",
                              .enumBase = &pravik::ClassOf<uint16_t>,
                              .enumValues = kTiffTypeNames});
PRAVIK_DEFINE_VALUE_TYPE(IfdEntryRecord,
                         {.image = kGameImage, .name = "IfdEntryRecord", .fields = kRecordFields});
PRAVIK_DEFINE_CLASS(TagValue, {.image = kGameImage, .name = "TagValue", .fields = kTagValueFields});

// The runtime name is made from the macro's argument, so it cannot drift from the C++ class name.
#define PHOTO_DEFINE_TAG_VALUE(Class) PRAVIK_DEFINE_CLASS(Class, {.image = kGameImage, .name = #Class})
PHOTO_DEFINE_TAG_VALUE(TextTagValue);
PHOTO_DEFINE_TAG_VALUE(ByteTagValue);
PHOTO_DEFINE_TAG_VALUE(ByteArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(UShortTagValue);
PHOTO_DEFINE_TAG_VALUE(UShortArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(UIntTagValue);
PHOTO_DEFINE_TAG_VALUE(UIntArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(IntTagValue);
PHOTO_DEFINE_TAG_VALUE(IntArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(URationalTagValue);
PHOTO_DEFINE_TAG_VALUE(URationalArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(SRationalTagValue);
PHOTO_DEFINE_TAG_VALUE(SRationalArrayTagValue);
PHOTO_DEFINE_TAG_VALUE(RawTagValue);
PHOTO_DEFINE_TAG_VALUE(DateTimeTagValue);
PHOTO_DEFINE_TAG_VALUE(VersionTagValue);
PHOTO_DEFINE_TAG_VALUE(EncodedTextTagValue);
PHOTO_DEFINE_TAG_VALUE(SubjectPointTagValue);
PHOTO_DEFINE_TAG_VALUE(SubjectCircleTagValue);
PHOTO_DEFINE_TAG_VALUE(SubjectRectangleTagValue);
PHOTO_DEFINE_TAG_VALUE(GpsCoordinateTagValue);
PHOTO_DEFINE_TAG_VALUE(GpsTimeTagValue);

System::String* IfdEntryRecord::ToString() const
{
    return System::String::New("Tag " + std::to_string(tagNumber) + ", type " + std::to_string(type) +
                               ", count " + std::to_string(count) + ", " +
                               std::to_string(data ? data->Length() : 0) + " bytes");
}

// An empty name counts as not set, so setting an empty string brings the tag's own name back.
System::String* TagValue::get_Name()
{
    return System::String::IsNullOrEmpty(name) ? TagIds::Name(get_TagId()) : name;
}

// order describes record.data: a record made by get_EntryRecord is in native order and has to be
// passed with Endianness::Native.
TagValue* TagValue::FromRecord(IfdEntryRecord record, Endianness order, TagGroup group)
{
    return TagValueFactory::Create(record.tagNumber, record.type, record.count, record.data, order, group);
}

// The value getters and setters every class shares.
#define PHOTO_VALUE_ACCESS(Class)                                                                            \
    pravik::Object* Class::get_Value()                                                                       \
    {                                                                                                        \
        return BoxOf(value);                                                                                 \
    }                                                                                                        \
    void Class::set_Value(pravik::Object* boxed)                                                             \
    {                                                                                                        \
        value = UnboxAs<ValueType>(boxed);                                                                   \
    }
// VersionTagValue is not in this list because its setter must also keep the value at four
// characters.
PHOTO_VALUE_ACCESS(TextTagValue)
PHOTO_VALUE_ACCESS(ByteTagValue)
PHOTO_VALUE_ACCESS(ByteArrayTagValue)
PHOTO_VALUE_ACCESS(UShortTagValue)
PHOTO_VALUE_ACCESS(UShortArrayTagValue)
PHOTO_VALUE_ACCESS(UIntTagValue)
PHOTO_VALUE_ACCESS(UIntArrayTagValue)
PHOTO_VALUE_ACCESS(IntTagValue)
PHOTO_VALUE_ACCESS(IntArrayTagValue)
PHOTO_VALUE_ACCESS(URationalTagValue)
PHOTO_VALUE_ACCESS(URationalArrayTagValue)
PHOTO_VALUE_ACCESS(SRationalTagValue)
PHOTO_VALUE_ACCESS(SRationalArrayTagValue)
PHOTO_VALUE_ACCESS(RawTagValue)
PHOTO_VALUE_ACCESS(DateTimeTagValue)

// --- records and texts ---

IfdEntryRecord TextTagValue::get_EntryRecord()
{
    // UTF-8 bytes and the terminating zero: a count of characters would cut
    // any text outside ASCII.
    TagValuesBytes* data = ExifValueCodec::EncodeText(value ? value : System::String::Empty(), true);
    // The count includes the terminator: "abc" is count 4, and "é", two bytes in UTF-8, is count
    // 3.
    return Record(this, TiffType::Ascii, data->Length(), data);
}
System::String* TextTagValue::ToString()
{
    // Returns the value itself, so the result is null while no text is set.
    return value;
}

IfdEntryRecord ByteTagValue::get_EntryRecord()
{
    return Record(this, TiffType::Byte, 1, NativeBytes(value));
}
System::String* ByteTagValue::ToString()
{
    return System::String::New(TagValuesTextOf(value));
}

IfdEntryRecord ByteArrayTagValue::get_EntryRecord()
{
    // The count comes from the copy, not from value, so a null value is written as count 0 with no
    // data.
    TagValuesBytes* data = Copy(value);
    return Record(this, TiffType::Byte, data->Length(), data);
}
System::String* ByteArrayTagValue::ToString()
{
    return ArrayText(value);
}

IfdEntryRecord UShortTagValue::get_EntryRecord()
{
    return Record(this, TiffType::Short, 1, NativeBytes(value));
}
System::String* UShortTagValue::ToString()
{
    return System::String::New(TagValuesTextOf(value));
}

IfdEntryRecord UShortArrayTagValue::get_EntryRecord()
{
    // A null array is written like an empty one, with count 0. The other array classes below do
    // the same.
    auto* values = value ? value : pravik::Array<uint16_t>::New(0u);
    // The count is taken from the values and not from the encoded bytes, which are twice as many.
    return Record(this, TiffType::Short, values->Length(),
                  ExifValueCodec::EncodeUShorts(values, Endianness::Native));
}
System::String* UShortArrayTagValue::ToString()
{
    return ArrayText(value);
}

IfdEntryRecord UIntTagValue::get_EntryRecord()
{
    return Record(this, TiffType::Long, 1, NativeBytes(value));
}
System::String* UIntTagValue::ToString()
{
    return System::String::New(TagValuesTextOf(value));
}

IfdEntryRecord UIntArrayTagValue::get_EntryRecord()
{
    auto* values = value ? value : pravik::Array<uint32_t>::New(0u);
    return Record(this, TiffType::Long, values->Length(),
                  ExifValueCodec::EncodeUInts(values, Endianness::Native));
}
System::String* UIntArrayTagValue::ToString()
{
    return ArrayText(value);
}

IfdEntryRecord IntTagValue::get_EntryRecord()
{
    // Written as SLong, the type for which the factory creates this class again when the count is
    // 1.
    return Record(this, TiffType::SLong, 1, NativeBytes(value));
}
System::String* IntTagValue::ToString()
{
    return System::String::New(TagValuesTextOf(value));
}

IfdEntryRecord IntArrayTagValue::get_EntryRecord()
{
    auto* values = value ? value : pravik::Array<int32_t>::New(0u);
    return Record(this, TiffType::SLong, values->Length(),
                  ExifValueCodec::EncodeInts(values, Endianness::Native));
}
System::String* IntArrayTagValue::ToString()
{
    return ArrayText(value);
}

IfdEntryRecord URationalTagValue::get_EntryRecord()
{
    // One rational is a numerator and a denominator of four bytes each, so count 1 goes with eight
    // bytes of data.
    return Record(this, TiffType::Rational, 1, ExifValueCodec::EncodeURational(value, Endianness::Native));
}
System::String* URationalTagValue::ToString()
{
    return value.ToString();
}
pravik::Array<uint32_t>* URationalTagValue::get_Pair() const
{
    // A new array on each call; writing to it does not change the fraction.
    return pravik::Array<uint32_t>::New({value.numerator, value.denominator});
}

IfdEntryRecord URationalArrayTagValue::get_EntryRecord()
{
    auto* values = value ? value : pravik::Array<UnsignedFraction>::New(0u);
    return Record(this, TiffType::Rational, values->Length(),
                  ExifValueCodec::EncodeURationals(values, Endianness::Native));
}
System::String* URationalArrayTagValue::ToString()
{
    return ArrayText(value);
}
pravik::Array<float>* URationalArrayTagValue::get_FloatValues() const
{
    return Floats(value);
}
// Returns the fraction by value, so changing the result leaves the array alone; SetElement is the
// way to store one.
UnsignedFraction URationalArrayTagValue::Element(int32_t i) const
{
    return (*pravik::NotNull(value))[i];
}
void URationalArrayTagValue::SetElement(int32_t i, UnsignedFraction f)
{
    (*pravik::NotNull(value))[i] = f;
}

IfdEntryRecord SRationalTagValue::get_EntryRecord()
{
    return Record(this, TiffType::SRational, 1, ExifValueCodec::EncodeSRational(value, Endianness::Native));
}
System::String* SRationalTagValue::ToString()
{
    return value.ToString();
}
pravik::Array<int32_t>* SRationalTagValue::get_Pair() const
{
    return pravik::Array<int32_t>::New({value.get_Numerator(), value.get_Denominator()});
}

IfdEntryRecord SRationalArrayTagValue::get_EntryRecord()
{
    auto* values = value ? value : pravik::Array<SignedFraction>::New(0u);
    return Record(this, TiffType::SRational, values->Length(),
                  ExifValueCodec::EncodeSRationals(values, Endianness::Native));
}
System::String* SRationalArrayTagValue::ToString()
{
    return ArrayText(value);
}
pravik::Array<float>* SRationalArrayTagValue::get_FloatValues() const
{
    return Floats(value);
}

// Undefined bytes are written as they were read, since neither direction applies a byte order to
// them.
IfdEntryRecord RawTagValue::get_EntryRecord()
{
    TagValuesBytes* data = Copy(value);
    return Record(this, TiffType::Undefined, data->Length(), data);
}
System::String* RawTagValue::ToString()
{
    return ArrayText(value);
}

IfdEntryRecord DateTimeTagValue::get_EntryRecord()
{
    // The codec's flag asks for the time of day, the opposite of dateOnly, hence the negation.
    TagValuesBytes* data = ExifValueCodec::EncodeDateTime(value, !dateOnly);
    return Record(this, TiffType::Ascii, data->Length(), data);
}
System::String* DateTimeTagValue::ToString()
{
    // For display only: it has dashes, as in "2024-05-01", where the EXIF form in the entry
    // separates the date with colons.
    return value.ToString(System::String::New(dateOnly ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss"));
}

// --- versions ---

void VersionTagValue::Ctor(TagId id, System::String* text)
{
    // Has to set tagId, because get_EntryRecord chooses between ASCII digits and plain numbers by
    // it.
    TagValue::Ctor(id);
    std::u16string v(pravik::NotNull(text)->View());
    // Cuts or pads to four characters instead of failing, so that a version read from a file is
    // accepted at any length: "02300" becomes "0230" and "23" gets two spaces.
    v.resize(4, u' ');
    value = System::String::NewUtf16(v.data(), 4);
}

// Stricter than the constructor: a short text is refused, while a longer one is cut to its first
// four characters. The length test has to come first, as the copy reads four characters
// unconditionally.
void VersionTagValue::Set(System::String* text)
{
    if (pravik::NotNull(text)->get_Length() < 4)
        pravik::ThrowArgumentOutOfRange("value", "A version has four characters.");
    value = System::String::NewUtf16(text->View().data(), 4);
}

void VersionTagValue::set_Value(pravik::Object* boxed)
{
    Set(pravik::Cast<System::String>(boxed));
}

// Writes "0230" as 30 32 33 30 for the ASCII versions and "2300" as 02 03 00 00 for the others. A
// character outside ASCII becomes a question mark in the first form; in the second, anything but a
// digit, a padding space included, raises the format error.
IfdEntryRecord VersionTagValue::get_EntryRecord()
{
    TagValuesBytes* data = TagValuesBytes::New(4u);
    std::u16string_view v = pravik::NotNull(value)->View();
    bool ascii = IsAsciiVersion(tagId);
    // The constructor and Set both leave four characters, so with either the loop fills every
    // byte.
    for (size_t i = 0; i < 4 && i < v.size(); ++i)
    {
        char16_t c = v[i];
        if (ascii)
            data->Data()[i] = c < 0x80 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?');
        else if (c >= u'0' && c <= u'9')
            data->Data()[i] = static_cast<uint8_t>(c - u'0');
        else
            pravik::ThrowFormat("A version number is written as four decimal digits.");
    }
    return Record(this, TiffType::Undefined, 4, data);
}

// --- encoded texts ---

void EncodedTextTagValue::set_Value(pravik::Object* boxed)
{
    value = pravik::Cast<System::String>(boxed);
}

// Builds the eight-byte code followed by the encoded text, with no terminator added; the count
// alone marks the end. "Hi" in UTF-16 is four bytes and gives count 12, in UTF-8 two bytes and
// count 10.
IfdEntryRecord EncodedTextTagValue::get_EntryRecord()
{
    using System::Text::Encoding;
    const uint8_t* code = nullptr;
    if (encoding != nullptr)
    {
        std::string web = System::String::ToUtf8(encoding->get_WebName());
        // UTF-8 and UTF-16 are recognised by being the runtime's own encoding objects, JIS by its
        // web name. Text in any other encoding is still encoded with it but gets the undefined
        // code.
        if (encoding == Encoding::get_UTF8())
            code = kAsciiCode;
        else if (encoding == Encoding::get_Unicode())
            code = kUnicodeCode;
        else if (web == kJisEncodingName)
            code = kJisCode;
    }
    static const uint8_t kUndefinedCode[8] = {};
    // Without an encoding the text is written as ASCII, behind the undefined code.
    Encoding* body = encoding ? encoding : Encoding::get_ASCII();
    TagValuesBytes* text = body->GetBytes(value ? value : System::String::Empty());
    TagValuesBytes* data = TagValuesBytes::New(8 + text->Length());
    std::memcpy(data->Data(), code ? code : kUndefinedCode, 8);
    if (text->Length() != 0)
        std::memcpy(data->Data() + 8, text->Data(), text->Length());
    return Record(this, TiffType::Undefined, data->Length(), data);
}

// --- subject areas and GPS ---

System::String* SubjectPointTagValue::ToString()
{
    return System::String::New("(" + std::to_string(get_X()) + ", " + std::to_string(get_Y()) + ")");
}

System::String* SubjectCircleTagValue::ToString()
{
    return System::String::New("(" + std::to_string(get_X()) + ", " + std::to_string(get_Y()) +
                               ") diameter " + std::to_string(get_Diameter()));
}

System::String* SubjectRectangleTagValue::ToString()
{
    return System::String::New("(" + std::to_string(get_X()) + ", " + std::to_string(get_Y()) + ") " +
                               std::to_string(get_Width()) + " x " + std::to_string(get_Height()));
}

// 48 degrees, 51 minutes and 30 seconds give 48 + 0.85 + 0.00833, about 48.8583. The hemisphere is
// not part of this value but of the reference tag (1 or 3), so a southern or western position
// comes out positive too.
float GpsCoordinateTagValue::ToFloat() const
{
    float degrees = get_Degrees().ToFloat();
    float minutes = get_Minutes().ToFloat();
    float seconds = get_Seconds().ToFloat();
    return degrees + minutes / 60.0f + seconds / 3600.0f;
}

System::String* GpsCoordinateTagValue::ToString()
{
    // Each part is printed as stored, with no carrying between them: 51.5 minutes and 0 seconds
    // stay 51.5' 0".
    return System::String::New(Number(get_Degrees().ToFloat()) + "\u00b0 " + Number(get_Minutes().ToFloat()) +
                               "' " + Number(get_Seconds().ToFloat()) + "\"");
}

System::String* GpsTimeTagValue::ToString()
{
    // The parts are not padded to two digits: five past nine and seven seconds reads "9:5:7".
    return System::String::New(Number(get_Hours().ToFloat()) + ":" + Number(get_Minutes().ToFloat()) + ":" +
                               Number(get_Seconds().ToFloat()));
}

} // namespace game

#undef PHOTO_DEFINE_TAG_VALUE
#undef PHOTO_VALUE_ACCESS
