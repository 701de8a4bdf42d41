#include "platform/uikit/UIKitPropertyList.h"

#include <nlohmann/json.hpp>

namespace
{
constexpr size_t kMaxJsonBytes = 1u << 20;
constexpr int kMaxJsonDepth = 32;

std::shared_ptr<UIKitPlistValue> Make(UIKitPlistKind kind)
{
    auto value = std::make_shared<UIKitPlistValue>();
    value->kind = kind;
    return value;
}

UIKitPlist FromJson(const nlohmann::json& json, int depth)
{
    if (depth > kMaxJsonDepth)
        throw std::runtime_error("the document nests deeper than 32 levels");
    switch (json.type())
    {
    case nlohmann::json::value_t::object:
    {
        std::vector<std::pair<UIKitPlist, UIKitPlist>> entries;
        for (auto it = json.begin(); it != json.end(); ++it)
            if (UIKitPlist value = FromJson(it.value(), depth + 1))
                entries.emplace_back(UIKitPlistString(it.key()), value);
        return UIKitPlistDictionary(std::move(entries));
    }
    case nlohmann::json::value_t::array:
    {
        std::vector<UIKitPlist> items;
        for (const auto& item : json)
            if (UIKitPlist value = FromJson(item, depth + 1))
                items.push_back(value);
        return UIKitPlistArray(std::move(items));
    }
    case nlohmann::json::value_t::string:
        return UIKitPlistString(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return UIKitPlistInteger('c', json.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
        return UIKitPlistInteger('q', json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        if (json.get<uint64_t>() > uint64_t(INT64_MAX))
            return UIKitPlistReal('d', double(json.get<uint64_t>()));
        return UIKitPlistInteger('q', int64_t(json.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return UIKitPlistReal('d', json.get<double>());
    default:
        return nullptr;
    }
}
} // namespace

const UIKitPlistValue* UIKitPlistValue::Find(const std::string& key) const
{
    if (kind != UIKitPlistKind::kDictionary)
        return nullptr;
    for (const auto& entry : entries)
        if (entry.first != nullptr && entry.first->kind == UIKitPlistKind::kString &&
            entry.first->text == key)
            return entry.second.get();
    return nullptr;
}

int64_t UIKitPlistValue::IntegerValue() const
{
    if (kind != UIKitPlistKind::kNumber)
        return 0;
    if (encoding == 'f' || encoding == 'd')
        return real >= -9.2e18 && real <= 9.2e18 ? int64_t(real) : 0;
    return integer;
}

UIKitPlist UIKitPlistString(std::string text)
{
    auto v = Make(UIKitPlistKind::kString);
    v->text = std::move(text);
    return v;
}

UIKitPlist UIKitPlistData(std::vector<uint8_t> bytes)
{
    auto v = Make(UIKitPlistKind::kData);
    v->bytes = std::move(bytes);
    return v;
}

UIKitPlist UIKitPlistDate(double secondsSince2001)
{
    auto v = Make(UIKitPlistKind::kDate);
    v->seconds = secondsSince2001;
    return v;
}

UIKitPlist UIKitPlistInteger(char encoding, int64_t value)
{
    auto v = Make(UIKitPlistKind::kNumber);
    v->encoding = encoding;
    v->integer = value;
    return v;
}

UIKitPlist UIKitPlistReal(char encoding, double value)
{
    auto v = Make(UIKitPlistKind::kNumber);
    v->encoding = encoding;
    v->real = value;
    return v;
}

UIKitPlist UIKitPlistArray(std::vector<UIKitPlist> items)
{
    auto v = Make(UIKitPlistKind::kArray);
    v->items = std::move(items);
    return v;
}

UIKitPlist UIKitPlistDictionary(std::vector<std::pair<UIKitPlist, UIKitPlist>> entries)
{
    auto v = Make(UIKitPlistKind::kDictionary);
    v->entries = std::move(entries);
    return v;
}

UIKitPlist UIKitPlistOther()
{
    return Make(UIKitPlistKind::kOther);
}

bool UIKitPlistFromJson(const std::string& json, UIKitPlist& value, std::string& error)
{
    value = nullptr;
    if (json.size() > kMaxJsonBytes)
    {
        error = "the document is larger than 1 MiB";
        return false;
    }
    try
    {
        // nlohmann's own parse recurses too; a depth check while parsing
        // keeps a hostile document from exhausting the stack.
        int depth = 0;
        bool tooDeep = false;
        nlohmann::json::parser_callback_t check =
            [&](int d, nlohmann::json::parse_event_t event, nlohmann::json&)
        {
            if (event == nlohmann::json::parse_event_t::object_start ||
                event == nlohmann::json::parse_event_t::array_start)
                depth = std::max(depth, d + 1);
            tooDeep = tooDeep || depth > kMaxJsonDepth;
            return !tooDeep;
        };
        nlohmann::json parsed = nlohmann::json::parse(json, check);
        if (tooDeep)
        {
            error = "the document nests deeper than 32 levels";
            return false;
        }
        value = FromJson(parsed, 0);
        if (value == nullptr)
        {
            error = "the document holds no value";
            return false;
        }
        return true;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
        return false;
    }
}
