/*
 * Models EXIF entries as subclasses of TagValue, each holding its content in a public value field.
 * PHOTO_TAG_VALUE stamps out the common interface where a plain store is enough; the version and
 * encoded-text classes spell theirs out because their construction differs. The subject and GPS
 * classes add no storage and only name the slots of an array held by their base. Ctor has to run
 * first, since it fills in the value and, for the macro's classes, hands the tag id to the base.
 * Arrays are kept by pointer, so every holder of the same array sees a changed element.
 */
#pragma once
// The value classes of EXIF entries, one per kind of value: each keeps its
// typed value, offers it typed and as an object, prints it and builds its
// directory record back from it.
#include <cstdint>

#include "game/plugins/photo_metadata/Fractions.h"
#include "game/plugins/photo_metadata/TagValue.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

// The members every value class declares over its value type V.
#define PHOTO_TAG_VALUE(Class, Base, V)                                                                      \
    PRAVIK_OBJECT(Class, Base)                                                                               \
public:                                                                                                      \
    using ValueType = V;                                                                                     \
    void Ctor(TagId id, V initial)                                                                           \
    {                                                                                                        \
        TagValue::Ctor(id);                                                                                  \
        value = initial;                                                                                     \
    }                                                                                                        \
    pravik::Object* get_Value() override;                                                                    \
    void set_Value(pravik::Object* boxed) override;                                                          \
    IfdEntryRecord get_EntryRecord() override;                                                               \
    System::String* ToString() override;                                                                     \
    V Get() const                                                                                            \
    {                                                                                                        \
        return value;                                                                                        \
    }                                                                                                        \
    void Set(V v)                                                                                            \
    {                                                                                                        \
        value = v;                                                                                           \
    }                                                                                                        \
    static V ToValue(Class* tag)                                                                             \
    {                                                                                                        \
        return pravik::NotNull(tag)->value;                                                                  \
    }                                                                                                        \
    V value

class TextTagValue final : public TagValue
{
    // The macro ends in a field declaration without its semicolon, so the line that uses it
    // supplies one. Members written after it are still in the public section.
    PHOTO_TAG_VALUE(TextTagValue, TagValue, System::String*);
};

class ByteTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(ByteTagValue, TagValue, uint8_t);
};

// Ctor and Set store the array pointer itself and Get returns it. Writing an element through that
// result therefore changes this tag without a call to Set.
class ByteArrayTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(ByteArrayTagValue, TagValue, pravik::Array<uint8_t>*);
};

class UShortTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(UShortTagValue, TagValue, uint16_t);
};

// Not final, because SubjectPointTagValue derives from it and gives names to its slots.
class UShortArrayTagValue : public TagValue
{
    PHOTO_TAG_VALUE(UShortArrayTagValue, TagValue, pravik::Array<uint16_t>*);
};

class UIntTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(UIntTagValue, TagValue, uint32_t);
};

class UIntArrayTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(UIntArrayTagValue, TagValue, pravik::Array<uint32_t>*);
};

class IntTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(IntTagValue, TagValue, int32_t);
};

class IntArrayTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(IntArrayTagValue, TagValue, pravik::Array<int32_t>*);
};

class URationalTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(URationalTagValue, TagValue, UnsignedFraction);

public:
    // Overloads the macro's two-argument Ctor and ends in it, so the id and the value are stored
    // in one place whichever form is called.
    void Ctor(TagId id, uint32_t numerator, uint32_t denominator)
    {
        Ctor(id, UnsignedFraction::New(numerator, denominator));
    }
    float get_FloatValue() const { return value.ToFloat(); }
    // (numerator, denominator).
    pravik::Array<uint32_t>* get_Pair() const;
    // Explicit, so a fraction tag doesn't slip into float arithmetic unnoticed; the cast gives the
    // same number as get_FloatValue.
    explicit operator float() const { return value.ToFloat(); }
};

// Not final, because the GPS coordinate and time classes derive from it and reach their parts
// through Element and SetElement.
class URationalArrayTagValue : public TagValue
{
    PHOTO_TAG_VALUE(URationalArrayTagValue, TagValue, pravik::Array<UnsignedFraction>*);

public:
    pravik::Array<float>* get_FloatValues() const;
    // Element i; IndexOutOfRangeException past the array's end.
    UnsignedFraction Element(int32_t i) const;
    // Element returns a fraction by value, so editing its result leaves the tag as it was. A
    // changed fraction has to be stored back through this method.
    void SetElement(int32_t i, UnsignedFraction f);
};

// Signed counterpart of URationalTagValue: numerator and denominator are both int32_t, so an entry
// such as an exposure bias of -1/3 can be held.
class SRationalTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(SRationalTagValue, TagValue, SignedFraction);

public:
    void Ctor(TagId id, int32_t numerator, int32_t denominator)
    {
        Ctor(id, SignedFraction::New(numerator, denominator));
    }
    float get_FloatValue() const { return value.ToFloat(); }
    // (signed numerator, denominator).
    pravik::Array<int32_t>* get_Pair() const;
    explicit operator float() const { return value.ToFloat(); }
};

class SRationalArrayTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(SRationalArrayTagValue, TagValue, pravik::Array<SignedFraction>*);

public:
    pravik::Array<float>* get_FloatValues() const;
};

// Has the same value type as ByteArrayTagValue but is a class of its own, since the macro declares
// a separate ToString and get_EntryRecord for each class.
class RawTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(RawTagValue, TagValue, pravik::Array<uint8_t>*);
};

class DateTimeTagValue final : public TagValue
{
    PHOTO_TAG_VALUE(DateTimeTagValue, TagValue, System::DateTime);

public:
    // A date without a time of day (GPSDateStamp) writes back in the
    // date-only form it was read in.
    void Ctor(TagId id, System::DateTime initial, bool withTime)
    {
        // The macro's two-argument Ctor stores the id and the date but doesn't touch dateOnly, so
        // the flag has to be set here as well.
        Ctor(id, initial);
        dateOnly = !withTime;
    }
    bool get_HasTime() const { return !dateOnly; }

    // Kept in the negative: false means the time of day counts. get_HasTime returns the opposite,
    // and Ctor inverts withTime to match.
    bool dateOnly;
};

class VersionTagValue final : public TagValue
{
    PRAVIK_OBJECT(VersionTagValue, TagValue)
public:
    // Pads a shorter text with blanks to four characters, cuts a longer one.
    void Ctor(TagId id, System::String* text);
    // Get, get_Value and ToString hand out the stored string object itself, with no formatting in
    // between.
    pravik::Object* get_Value() override { return value; }
    void set_Value(pravik::Object* boxed) override;
    IfdEntryRecord get_EntryRecord() override;
    System::String* ToString() override { return value; }
    System::String* Get() const { return value; }
    // Keeps the first four characters; ArgumentOutOfRangeException for fewer.
    void Set(System::String* text);

    System::String* value;
};

// Text together with the encoding that belongs to it. The two fields are set independently after
// construction, so code that changes one has to consider whether the other still fits.
class EncodedTextTagValue final : public TagValue
{
    PRAVIK_OBJECT(EncodedTextTagValue, TagValue)
public:
    // Stores both pointers as given, null included; nothing is encoded or checked at this point.
    void Ctor(TagId id, System::String* text, System::Text::Encoding* textEncoding)
    {
        TagValue::Ctor(id);
        value = text;
        encoding = textEncoding;
    }
    pravik::Object* get_Value() override { return value; }
    void set_Value(pravik::Object* boxed) override;
    IfdEntryRecord get_EntryRecord() override;
    System::String* ToString() override { return value; }
    System::String* Get() const { return value; }
    void Set(System::String* text) { value = text; }
    System::Text::Encoding* get_Encoding() const { return encoding; }
    // Swaps only the encoding. The text is already a decoded string and isn't converted or read
    // again.
    void set_Encoding(System::Text::Encoding* e) { encoding = e; }

    // The eight-byte character codes of the comment's prefix.
    static const uint8_t kAsciiCode[8];
    static const uint8_t kJisCode[8];
    static const uint8_t kUnicodeCode[8];
    // The name the JIS code's code page is looked up by.
    static constexpr const char* kJisEncodingName = "shift_jis";

    System::String* value;
    System::Text::Encoding* encoding;
};

// Names the first two slots of the inherited array: 0 is X and 1 is Y. It declares no Ctor of its
// own, so it is built with the base's id and array, which must hold at least two elements.
class SubjectPointTagValue : public UShortArrayTagValue
{
    PRAVIK_OBJECT(SubjectPointTagValue, UShortArrayTagValue)
public:
    uint16_t get_X() { return (*pravik::NotNull(value))[0]; }
    // Writes into the shared array in place, so the change also shows through Get and in any other
    // holder of that array. A null array is caught by NotNull before the index is applied.
    void set_X(uint16_t v) { (*pravik::NotNull(value))[0] = v; }
    uint16_t get_Y() { return (*pravik::NotNull(value))[1]; }
    void set_Y(uint16_t v) { (*pravik::NotNull(value))[1] = v; }
    System::String* ToString() override;
};

// Adds the diameter in slot 2 after the centre's X and Y, so the array needs three elements: {100,
// 80, 40} is a circle of diameter 40 around (100, 80).
class SubjectCircleTagValue final : public SubjectPointTagValue
{
    PRAVIK_OBJECT(SubjectCircleTagValue, SubjectPointTagValue)
public:
    uint16_t get_Diameter() { return (*pravik::NotNull(value))[2]; }
    void set_Diameter(uint16_t v) { (*pravik::NotNull(value))[2] = v; }
    System::String* ToString() override;
};

// Slots 2 and 3 are width and height after the inherited X and Y, so the array needs four
// elements. Slot 2 is the diameter in SubjectCircleTagValue, which makes the class chosen for an
// array decide what its third number means.
class SubjectRectangleTagValue final : public SubjectPointTagValue
{
    PRAVIK_OBJECT(SubjectRectangleTagValue, SubjectPointTagValue)
public:
    uint16_t get_Width() { return (*pravik::NotNull(value))[2]; }
    void set_Width(uint16_t v) { (*pravik::NotNull(value))[2] = v; }
    uint16_t get_Height() { return (*pravik::NotNull(value))[3]; }
    void set_Height(uint16_t v) { (*pravik::NotNull(value))[3] = v; }
    System::String* ToString() override;
};

// Three fractions in the order degrees, minutes, seconds. With 48/1, 30/1 and 36/1, ToFloat gives
// 48 + 0.5 + 0.01 = 48.51. The fractions are unsigned, so the hemisphere can't be told from this
// value.
class GpsCoordinateTagValue final : public URationalArrayTagValue
{
    PRAVIK_OBJECT(GpsCoordinateTagValue, URationalArrayTagValue)
public:
    UnsignedFraction get_Degrees() const { return Element(0); }
    UnsignedFraction get_Minutes() const { return Element(1); }
    UnsignedFraction get_Seconds() const { return Element(2); }
    // Replaces one slot and leaves the other two alone; no carry takes place, so 60 minutes don't
    // turn into a degree here.
    void set_Degrees(UnsignedFraction f) { SetElement(0, f); }
    void set_Minutes(UnsignedFraction f) { SetElement(1, f); }
    void set_Seconds(UnsignedFraction f) { SetElement(2, f); }
    // Degrees + minutes / 60 + seconds / 3600, in single precision.
    float ToFloat() const;
    explicit operator float() const { return ToFloat(); }
    System::String* ToString() override;
};

// Same three-slot layout as GpsCoordinateTagValue, read as hours, minutes, seconds. Each part is a
// fraction, so seconds can carry decimals: 4550/100 is 45.5 seconds.
class GpsTimeTagValue final : public URationalArrayTagValue
{
    PRAVIK_OBJECT(GpsTimeTagValue, URationalArrayTagValue)
public:
    UnsignedFraction get_Hours() const { return Element(0); }
    UnsignedFraction get_Minutes() const { return Element(1); }
    UnsignedFraction get_Seconds() const { return Element(2); }
    void set_Hours(UnsignedFraction f) { SetElement(0, f); }
    void set_Minutes(UnsignedFraction f) { SetElement(1, f); }
    void set_Seconds(UnsignedFraction f) { SetElement(2, f); }
    System::String* ToString() override;
};

} // namespace game
