#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Texture.h"

class ShaderPropertySheet;

// A saved texture property: the texture with its scale and offset.
struct TavroTexEnv
{
    PPtr<Texture> m_Texture;
    float m_Scale[2] = {1.0f, 1.0f};
    float m_Offset[2] = {0.0f, 0.0f};
};

// A material's saved property values: name-keyed maps (ascending property name
// identifier) that are written with the material and survive shader changes.
// The runtime values shaders read live in a ShaderPropertySheet; these
// operations move values between the two.
class TavroPropertySheet
{
public:
    template <class T>
    using PropertyMap =
        std::map<int32_t, T, std::less<int32_t>, LabelAllocator<std::pair<const int32_t, T>, kMemMaterial>>;
    template <class T>
    using SortedProperties =
        std::vector<std::pair<int32_t, T>, LabelAllocator<std::pair<int32_t, T>, kMemMaterial>>;

    // Entries, inserted with their defaults when missing.
    TavroTexEnv& GetTexEnv(int32_t name) { return m_TexEnvs[name]; }
    float& GetFloatRef(int32_t name) { return m_Floats[name]; }
    ColorRGBAf& GetColorRef(int32_t name) { return m_Colors[name]; }

    // Writes the saved values into the properties the sheet already has;
    // values the shader does not declare stay out of it.
    void AssignToSheet(ShaderPropertySheet& sheet) const;
    // Saves what the sheet has and these maps lack (no companions, no
    // matrices); whether anything was added.
    bool AddFromSheet(const ShaderPropertySheet& sheet);
    // Copies the entries of another saved set that this one lacks.
    void AddMissingFrom(const TavroPropertySheet& other);

    // The (name, value) pairs sorted by the names' texts, as files list them.
    void SortedTexEnvs(SortedProperties<TavroTexEnv>& out) const;
    void SortedFloats(SortedProperties<float>& out) const;
    void SortedColors(SortedProperties<ColorRGBAf>& out) const;

    PropertyMap<TavroTexEnv> m_TexEnvs;
    PropertyMap<float> m_Floats;
    PropertyMap<ColorRGBAf> m_Colors;
};
