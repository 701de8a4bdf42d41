/*
 * Turns one raw directory entry into the value object that represents it. Create bundles the entry
 * and tries Own, which picks by group and tag number; when that returns null, ByType picks by the
 * entry's type and count. Own does not look at the declared type, so the bytes are decoded in the
 * form the tag's class expects. Numbers arrive in the order the entry names and are converted to
 * native order while they are decoded.
 */
#include "game/plugins/photo_metadata/TagValueFactory.h"

#include <cstring>
#include <string>

#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/photo_metadata/ExifValueCodec.h"
#include "game/plugins/photo_metadata/TagValues.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
using TagValueFactoryBytes = pravik::Array<uint8_t>;
using Codec = ExifValueCodec;
using System::Text::Encoding;

// The arguments of Create, passed as one to the helpers. They rely on id already holding group
// plus number and on bytes having passed NotNull.
struct TagValueFactoryEntry
{
    TagId id;
    uint16_t type;
    // Counted in elements of the type, not in bytes: three Longs are count 3 and twelve bytes.
    uint32_t count;
    TagValueFactoryBytes* bytes;
    Endianness order;
};

// Reads the first two bytes whatever the count says. The bytes 00 06 give 6 in big-endian order
// and 1536 in little-endian.
uint16_t FirstShort(const TagValueFactoryEntry& e)
{
    return EndianConverter::ToUInt16(e.bytes, 0, e.order, Endianness::Native);
}

uint8_t FirstByte(const TagValueFactoryEntry& e)
{
    // Has to come before the raw access below, which checks nothing itself: an empty array ends
    // here with a range error.
    EndianConverter::CheckRange(pravik::NotNull(e.bytes)->Length(), 0, 1);
    return e.bytes->Data()[0];
}

// The cast does not test the number against E's enumerators, so one without a name is passed on as
// it is.
template <typename E> TagValue* E16(const TagValueFactoryEntry& e, bool flag = false)
{
    return pravik::New<EnumTagValue<E>>(e.id, static_cast<E>(FirstShort(e)), flag);
}

// The one-byte counterpart of E16. A GPS reference such as "N" is stored as a letter and a
// terminating zero, so its first byte is the whole value and byte order plays no part.
template <typename E> TagValue* E8(const TagValueFactoryEntry& e, bool flag = false)
{
    return pravik::New<EnumTagValue<E>>(e.id, static_cast<E>(FirstByte(e)), flag);
}

// withTime is true for tags 306, 36867 and 36868, and false for the GPS date stamp, tag 29, which
// holds a day alone.
TagValue* Date(const TagValueFactoryEntry& e, bool withTime)
{
    return pravik::New<DateTimeTagValue>(e.id, Codec::DecodeDateTime(e.bytes, withTime), withTime);
}

// Copies exactly count bytes, so the value does not share the caller's array: count 2 over four
// bytes keeps the first two. Used where one element is one byte.
TagValueFactoryBytes* FirstBytes(const TagValueFactoryEntry& e)
{
    // Checked before the allocation, so a count larger than the data fails without reserving that
    // much memory.
    EndianConverter::CheckRange(pravik::NotNull(e.bytes)->Length(), 0, e.count);
    TagValueFactoryBytes* copy = TagValueFactoryBytes::New(e.count);
    if (e.count != 0)
        std::memcpy(copy->Data(), e.bytes->Data(), e.count);
    return copy;
}

// UserComment: an eight-byte character code, then the text up to its
// terminator.
TagValue* Comment(const TagValueFactoryEntry& e)
{
    TagValueFactoryBytes* bytes = pravik::NotNull(e.bytes);
    Encoding* encoding = nullptr;
    bool wide = false;
    // With fewer than eight bytes there is no complete code: the encoding stays null, start below
    // becomes the array's length and the text is empty.
    if (bytes->Length() >= 8)
    {
        TagValueFactoryBytes* prefix = TagValueFactoryBytes::New(8u);
        std::memcpy(prefix->Data(), bytes->Data(), 8);
        std::u16string_view code = Codec::DecodeText(prefix, false)->View();
        auto is = [&](const uint8_t(&c)[8])
        {
            // Also keeps the indexing below inside the view, in case the eight bytes did not
            // decode to eight characters.
            if (code.size() != 8)
                return false;
            // The padding zeros are compared too, so "ASCII" followed by spaces is not recognised.
            for (size_t i = 0; i < 8; ++i)
                if (code[i] != c[i])
                    return false;
            return true;
        };
        if (is(EncodedTextTagValue::kAsciiCode))
            encoding = Encoding::get_UTF8();
        else if (is(EncodedTextTagValue::kJisCode))
            encoding = Encoding::GetEncoding(System::String::New(EncodedTextTagValue::kJisEncodingName));
        else if (is(EncodedTextTagValue::kUnicodeCode))
        {
            encoding = Encoding::get_Unicode();
            wide = true;
        }
    }
    uint32_t start = bytes->Length() >= 8 ? 8 : bytes->Length();
    uint32_t end = start;
    // UTF-16 text ends at a zero pair, not at a zero byte: "Hi" in little-endian is 48 00 69 00,
    // and a bytewise search would stop after the 48. The pairs are counted from start, so the
    // search stays aligned, and an odd last byte is left out of the text.
    if (wide)
        while (end + 1 < bytes->Length() && (bytes->Data()[end] != 0 || bytes->Data()[end + 1] != 0))
            end += 2;
    else
        while (end < bytes->Length() && bytes->Data()[end] != 0)
            ++end;
    // A missing or unrecognised code is read as UTF-8, yet the value below is given the null
    // encoding, which keeps it apart from text marked as ASCII.
    Encoding* decoder = encoding ? encoding : Encoding::get_UTF8();
    System::String* text =
        decoder->GetString(bytes, static_cast<int32_t>(start), static_cast<int32_t>(end - start));
    // The id is 237510, the same as e.id, since Own calls this for that one tag of the Exif group.
    return pravik::New<EncodedTextTagValue>(TagIds::Make(TagGroup::Exif, 37510), text, encoding);
}

// Null means that the tag has no class of its own and is the signal for Create to go on to ByType.
// A tag added here is decoded without regard to e.type.
TagValue* Own(const TagValueFactoryEntry& e, TagGroup group, uint16_t tag)
{
    switch (group)
    {
    // The thumbnail's directory uses the same tag numbers as the primary image's; e.id still tells
    // the two apart.
    case TagGroup::Image:
    case TagGroup::Thumbnail:
        switch (tag)
        {
        case 259:
            return E16<ExifCompression>(e);
        case 262:
            return E16<ExifPhotometricInterpretation>(e);
        case 274:
            return E16<ExifOrientation>(e);
        case 284:
            return E16<ExifPlanarConfiguration>(e);
        case 296:
            return E16<ExifResolutionUnit>(e);
        case 306:
            return Date(e, true);
        case 531:
            return E16<ExifYCbCrPositioning>(e);
        default:
            return nullptr;
        }
    case TagGroup::Exif:
        switch (tag)
        {
        case 34850:
            return E16<ExifExposureProgram>(e);
        case 36864:
            return pravik::New<VersionTagValue>(e.id, Codec::DecodeText(e.bytes));
        case 36867:
        case 36868:
            return Date(e, true);
        case 37383:
            return E16<ExifMeteringMode>(e);
        case 37384:
            return E16<ExifLightSource>(e);
        case 37385:
            return E16<ExifFlash>(e, true);
        case 37396:
        {
            // The count tells the shapes apart: four numbers are x, y, width and height, three are
            // x, y and diameter, and every other count goes to the point class.
            auto* values = Codec::DecodeUShorts(e.bytes, e.count, e.order);
            if (e.count == 4)
                return pravik::New<SubjectRectangleTagValue>(e.id, values);
            if (e.count == 3)
                return pravik::New<SubjectCircleTagValue>(e.id, values);
            return pravik::New<SubjectPointTagValue>(e.id, values);
        }
        case 37510:
            return Comment(e);
        case 40960:
            return pravik::New<VersionTagValue>(e.id, Codec::DecodeText(e.bytes));
        case 40961:
            return E16<ExifColorSpace>(e);
        case 41488:
            return E16<ExifResolutionUnit>(e, true);
        case 41492:
            return pravik::New<SubjectPointTagValue>(e.id, Codec::DecodeUShorts(e.bytes, e.count, e.order));
        case 41495:
            return E16<ExifSensingMethod>(e, true);
        // These two are single bytes in EXIF, so reading them as shorts would take in a byte that
        // is not theirs.
        case 41728:
            return E8<ExifFileSource>(e, true);
        case 41729:
            return E8<ExifSceneType>(e, true);
        case 41985:
            return E16<ExifCustomRendered>(e, true);
        case 41986:
            return E16<ExifExposureMode>(e, true);
        case 41987:
            return E16<ExifWhiteBalance>(e, true);
        case 41990:
            return E16<ExifSceneCaptureType>(e, true);
        case 41991:
            return E16<ExifGainControl>(e, true);
        case 41992:
            return E16<ExifContrast>(e, true);
        case 41993:
            return E16<ExifSaturation>(e, true);
        case 41994:
            return E16<ExifSharpness>(e, true);
        case 41996:
            return E16<ExifSubjectDistanceRange>(e, true);
        default:
            return nullptr;
        }
    case TagGroup::Gps:
        switch (tag)
        {
        // The GPS version is four small numbers, such as 2 3 0 0, where the Exif and Interop
        // versions are four ASCII digits, so it needs DecodeDigits instead of DecodeText.
        case 0:
            return pravik::New<VersionTagValue>(e.id, Codec::DecodeDigits(e.bytes));
        case 1:
        case 19:
            return E8<GpsLatitudeRef>(e);
        case 2:
        case 4:
        case 20:
        case 22:
            return pravik::New<GpsCoordinateTagValue>(e.id,
                                                      Codec::DecodeURationals(e.bytes, e.count, e.order));
        case 3:
        case 21:
            return E8<GpsLongitudeRef>(e);
        case 5:
            return E8<GpsAltitudeRef>(e);
        case 7:
            return pravik::New<GpsTimeTagValue>(e.id, Codec::DecodeURationals(e.bytes, e.count, e.order));
        case 9:
            return E8<GpsStatus>(e);
        case 10:
            return E8<GpsMeasureMode>(e);
        case 12:
            return E8<GpsSpeedRef>(e);
        case 14:
        case 16:
        case 23:
            return E8<GpsDirectionRef>(e);
        case 25:
            return E8<GpsDistanceRef>(e);
        case 29:
            return Date(e, false);
        case 30:
            return E16<GpsDifferential>(e);
        default:
            return nullptr;
        }
    case TagGroup::Interop:
        if (tag == 1)
            return pravik::New<TextTagValue>(e.id, Codec::DecodeText(e.bytes));
        if (tag == 2)
            return pravik::New<VersionTagValue>(e.id, Codec::DecodeText(e.bytes));
        return nullptr;
    }
    // Reached for a group that is none of the enumerators; such an entry is still decoded by its
    // type.
    return nullptr;
}

// Count 1 gives the single-value class and any other count, zero included, the array class. Ascii
// and Undefined have no such split.
TagValue* ByType(const TagValueFactoryEntry& e)
{
    bool single = e.count == 1;
    switch (static_cast<TiffType>(e.type))
    {
    case TiffType::Byte:
        if (single)
            return pravik::New<ByteTagValue>(e.id, FirstByte(e));
        return pravik::New<ByteArrayTagValue>(e.id, FirstBytes(e));
    case TiffType::Ascii:
        return pravik::New<TextTagValue>(e.id, Codec::DecodeText(e.bytes));
    case TiffType::Short:
        if (single)
            return pravik::New<UShortTagValue>(e.id, FirstShort(e));
        return pravik::New<UShortArrayTagValue>(e.id, Codec::DecodeUShorts(e.bytes, e.count, e.order));
    case TiffType::Long:
        if (single)
            return pravik::New<UIntTagValue>(
                e.id, EndianConverter::ToUInt32(e.bytes, 0, e.order, Endianness::Native));
        return pravik::New<UIntArrayTagValue>(e.id, Codec::DecodeUInts(e.bytes, e.count, e.order));
    case TiffType::Rational:
        if (single)
            return pravik::New<URationalTagValue>(e.id, Codec::DecodeURational(e.bytes, e.order));
        return pravik::New<URationalArrayTagValue>(e.id, Codec::DecodeURationals(e.bytes, e.count, e.order));
    case TiffType::Undefined:
        // Undefined data has no known element size, so it is kept as raw bytes and e.order is not
        // applied.
        return pravik::New<RawTagValue>(e.id, FirstBytes(e));
    case TiffType::SLong:
        if (single)
            return pravik::New<IntTagValue>(
                e.id, EndianConverter::ToInt32(e.bytes, 0, e.order, Endianness::Native));
        return pravik::New<IntArrayTagValue>(e.id, Codec::DecodeInts(e.bytes, e.count, e.order));
    case TiffType::SRational:
        if (single)
            return pravik::New<SRationalTagValue>(e.id, Codec::DecodeSRational(e.bytes, e.order));
        return pravik::New<SRationalArrayTagValue>(e.id, Codec::DecodeSRationals(e.bytes, e.count, e.order));
    default:
        break;
    }
    // Only tags that Own did not claim get here: an orientation entry of type Float is still read
    // as a short.
    pravik::ThrowArgument(("Entry type " + std::to_string(e.type) + " is not supported.").c_str(), "type");
}
} // namespace

PRAVIK_DEFINE_CLASS(TagValueFactory,
                    {.image = kGameImage,
                     .name = "TagValueFactory",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

TagValue* TagValueFactory::Create(uint16_t tagNumber, uint16_t type, uint32_t count,
                                  pravik::Array<uint8_t>* bytes, Endianness order, TagGroup group)
{
    TagValueFactoryEntry e{TagIds::Make(group, tagNumber), type, count, pravik::NotNull(bytes), order};
    // Only a null leads on to ByType. An exception thrown while decoding in Own leaves Create,
    // with no second attempt by type.
    if (TagValue* own = Own(e, group, tagNumber))
        return own;
    return ByType(e);
}

} // namespace game
