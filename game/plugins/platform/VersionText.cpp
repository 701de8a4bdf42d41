/*
 * Splits each text into its runs of digits and compares the runs pairwise as numbers, without
 * converting them to an integer type. VersionFieldsOf strips each run's leading zeros, so Compare
 * can decide by length first and look at the digits only when the lengths match. A field too long
 * for an integer therefore compares without overflow.
 */
#include "game/plugins/platform/VersionText.h"

#include <string>
#include <vector>

namespace game
{

namespace
{
pravik::MethodInfo kVersionTextMethods[] = {PRAVIK_METHOD(VersionText, Compare, kStaticMethod)};

// Each field without its leading zeros, so that fields of any length compare
// as numbers by length first.
std::vector<std::u16string> VersionFieldsOf(System::String* text)
{
    std::vector<std::u16string> fields;
    if (text == nullptr)
        return fields;
    const char16_t* chars = text->Chars();
    const int32_t length = text->get_Length();
    for (int32_t at = 0; at < length;)
    {
        if (chars[at] < u'0' || chars[at] > u'9')
        {
            ++at;
            continue;
        }
        // A run of zeros alone leaves an empty field, equal to a missing one, so "1.0" and "1"
        // compare as the same.
        while (at < length && chars[at] == u'0')
            ++at;
        std::u16string field;
        while (at < length && chars[at] >= u'0' && chars[at] <= u'9')
            field.push_back(chars[at++]);
        fields.push_back(std::move(field));
    }
    return fields;
}
} // namespace

PRAVIK_DEFINE_CLASS(VersionText, {.image = kGameImage,
                                  .name = "VersionText",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                                  .methods = kVersionTextMethods});

int32_t VersionText::Compare(System::String* a, System::String* b)
{
    const std::vector<std::u16string> left = VersionFieldsOf(a);
    const std::vector<std::u16string> right = VersionFieldsOf(b);
    static const std::u16string zero;
    for (size_t i = 0; i < left.size() || i < right.size(); ++i)
    {
        const std::u16string& l = i < left.size() ? left[i] : zero;
        const std::u16string& r = i < right.size() ? right[i] : zero;
        // For "1.10" against "1.9" the second fields have two digits and one, so the result is 1.
        if (l.size() != r.size())
            return l.size() < r.size() ? -1 : 1;
        if (const int order = l.compare(r); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace game
