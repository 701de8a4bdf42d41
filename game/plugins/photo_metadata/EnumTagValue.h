#pragma once
// EnumTagValue<E>: a tag whose value is one code of a fixed list, held at
// the width of E's underlying type. Any code of that width is kept, named or
// not. Its record's type comes from E: the file-source and scene-type codes
// are UNDEFINED bytes, the seven GPS reference letters ASCII with their
// terminator, other 8-bit codes BYTE and 16-bit codes SHORT in host order
// (the writer swaps them to the file's order).
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "game/plugins/photo_metadata/TagValue.h"
#include "platform/pravik/Boxing.h"

namespace game
{

#define MEMBER(name, code) name = code
#define ENUM(name, type, ...)                                                                                \
    enum class name : type                                                                                   \
    {                                                                                                        \
        __VA_ARGS__                                                                                          \
    };                                                                                                       \
    PRAVIK_ENUM(name);
#include "game/plugins/photo_metadata/ExifEnums.inc"
#undef ENUM
#undef MEMBER

pravik::ClassInfo* EnumTagValueDefinition();

template <typename E> class EnumTagValue final : public TagValue
{
public:
    using PravikBase = TagValue;
    using Underlying = std::underlying_type_t<E>;
    friend pravik::ClassInfo* PravikClassOf(EnumTagValue const*) { return StaticClass(); }

    void Ctor(TagId id, E initial) { Ctor(id, initial, false); }
    void Ctor(TagId id, E initial, bool flagged)
    {
        TagValue::Ctor(id);
        value = initial;
        flag = flagged;
    }

    E Get() const { return value; }
    void Set(E v) { value = v; }
    bool get_Flag() const { return flag; }
    static E ToValue(EnumTagValue* tag) { return pravik::NotNull(tag)->value; }

    pravik::Object* get_Value() override { return pravik::Box(value); }
    // E itself, or any enumeration or integer of E's unsigned width;
    // anything else raises InvalidCastException and keeps the value.
    void set_Value(pravik::Object* boxed) override { value = pravik::Unbox<E>(boxed); }
    IfdEntryRecord get_EntryRecord() override;
    System::String* ToString() override { return pravik::FormatValue(pravik::ClassOf<E>(), &value); }

    static pravik::ClassInfo* StaticClass();

    E value;
    bool flag;
};

template <typename E> IfdEntryRecord EnumTagValue<E>::get_EntryRecord()
{
    auto number = TagIds::Number(get_TagId());
    auto code = static_cast<Underlying>(value);
    if constexpr (std::is_same_v<E, ExifFileSource> || std::is_same_v<E, ExifSceneType>)
    {
        return IfdEntryRecord::New(number, static_cast<uint16_t>(TiffType::Undefined), 1,
                                   pravik::Array<uint8_t>::New({static_cast<uint8_t>(code)}));
    }
    else if constexpr (std::is_same_v<E, GpsLatitudeRef> || std::is_same_v<E, GpsLongitudeRef> ||
                       std::is_same_v<E, GpsStatus> || std::is_same_v<E, GpsMeasureMode> ||
                       std::is_same_v<E, GpsSpeedRef> || std::is_same_v<E, GpsDirectionRef> ||
                       std::is_same_v<E, GpsDistanceRef>)
    {
        return IfdEntryRecord::New(number, static_cast<uint16_t>(TiffType::Ascii), 2,
                                   pravik::Array<uint8_t>::New({static_cast<uint8_t>(code), uint8_t{0}}));
    }
    else if constexpr (std::is_same_v<Underlying, uint8_t>)
    {
        return IfdEntryRecord::New(number, static_cast<uint16_t>(TiffType::Byte), 1,
                                   pravik::Array<uint8_t>::New({code}));
    }
    else if constexpr (std::is_same_v<Underlying, uint16_t>)
    {
        auto* data = pravik::Array<uint8_t>::New(2u);
        std::memcpy(data->Data(), &code, 2);
        return IfdEntryRecord::New(number, static_cast<uint16_t>(TiffType::Short), 1, data);
    }
    else
    {
        (void)code;
        pravik::Throw(pravik::NewException<UnknownEnumTypeError>());
    }
}

template <typename E> pravik::ClassInfo* EnumTagValue<E>::StaticClass()
{
    return GenericInstanceClass<EnumTagValue<E>, E>(&EnumTagValueDefinition, &pravik::ClassOf<TagValue>);
}

} // namespace game
