/*
 * Moves values between a material's saved maps and the runtime property sheet. AssignToSheet
 * writes only to properties the sheet already has, while AddFromSheet and AddMissingFrom add only
 * names the maps lack, so neither of those two overwrites a saved value. The Sorted methods copy a
 * map and order the copy by name text.
 */
#include "runtime/shaders/TavroPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
// The maps are ordered by identifier, which says nothing about the text, so the pairs are copied
// and sorted by looking up both names. Earlier contents of out are replaced.
template <class Map, class Out> void SortByNameText(const Map& map, Out& out)
{
    out.assign(map.begin(), map.end());
    std::sort(
        out.begin(), out.end(),
        [](const auto& a, const auto& b)
        { return std::strcmp(FastPropertyName::GetName(a.first), FastPropertyName::GetName(b.first)) < 0; });
}
} // namespace

void TavroPropertySheet::AssignToSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
        if (sheet.FindFloatIndex(name) >= 0)
            sheet.SetFloat(name, false, value);
    for (const auto& [name, color] : m_Colors)
        if (sheet.FindVectorIndex(name) >= 0)
            sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    for (const auto& [name, texEnv] : m_TexEnvs)
        if (sheet.FindTextureIndex(name) >= 0)
            sheet.SetTextureWithScaleOffset(name, texEnv.m_Texture.Get(), texEnv.m_Scale[0],
                                            texEnv.m_Scale[1], texEnv.m_Offset[0], texEnv.m_Offset[1]);
}

bool TavroPropertySheet::AddFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    using Sheet = ShaderPropertySheet;
    // emplace leaves an existing entry alone and returns false in second, so only a real insertion
    // counts as added.
    for (int position = sheet.GetRangeBegin(Sheet::kTypeFloat);
         position < sheet.GetRangeEnd(Sheet::kTypeFloat); ++position)
        if (m_Floats.emplace(sheet.GetName(position), sheet.GetFloat(position)).second)
            added = true;
    for (int position = sheet.GetRangeBegin(Sheet::kTypeVector);
         position < sheet.GetRangeEnd(Sheet::kTypeVector); ++position)
    {
        // A texture's scale and offset also sit among the vectors as its companion. They are saved
        // with the texture entry further down; without this test they would be saved as a colour
        // too.
        if ((sheet.GetFlags(position) & Sheet::kFlagTextureCompanion) != 0 ||
            m_Colors.count(sheet.GetName(position)) != 0)
            continue;
        Vector4f value = sheet.GetVector(position);
        m_Colors.emplace(sheet.GetName(position), ColorRGBAf(value.x, value.y, value.z, value.w));
        added = true;
    }
    for (int position = sheet.GetRangeBegin(Sheet::kTypeTexture);
         position < sheet.GetRangeEnd(Sheet::kTypeTexture); ++position)
    {
        if (m_TexEnvs.count(sheet.GetName(position)) != 0)
            continue;
        TavroTexEnv texEnv;
        const SheetTextureValue* texture = sheet.GetTextureValue(sheet.GetValueOffset(position));
        // A negative scaleOffset means there is no companion vector, and the entry keeps scale 1,
        // 1 and offset 0, 0. A companion of (2, 2, 0.5, 0) is saved as scale 2, 2 and offset 0.5,
        // 0.
        if (texture->scaleOffset >= 0)
        {
            const Vector4f& st = *sheet.GetVectorValue(texture->scaleOffset);
            texEnv.m_Scale[0] = st.x;
            texEnv.m_Scale[1] = st.y;
            texEnv.m_Offset[0] = st.z;
            texEnv.m_Offset[1] = st.w;
        }
        m_TexEnvs.emplace(sheet.GetName(position), texEnv);
        added = true;
    }
    return added;
}

void TavroPropertySheet::AddMissingFrom(const TavroPropertySheet& other)
{
    // insert does nothing for a name already present, so this set's own values win over the
    // other's.
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void TavroPropertySheet::SortedTexEnvs(SortedProperties<TavroTexEnv>& out) const
{
    SortByNameText(m_TexEnvs, out);
}

void TavroPropertySheet::SortedFloats(SortedProperties<float>& out) const
{
    SortByNameText(m_Floats, out);
}

void TavroPropertySheet::SortedColors(SortedProperties<ColorRGBAf>& out) const
{
    SortByNameText(m_Colors, out);
}
