/*
 * Answers shader property lookups from five maps, one for each kind of value. The setters turn a
 * name into its FastPropertyName id and store under it, and the Find overrides look that id up.
 * Kinds don't mix: a vector set under a name is not found as a float.
 */
#pragma once

#include <cstdint>
#include <map>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"

// A property sheet for tests of program parameters: maps from property name
// to value, each value's index being its name's position in its map.
class MapPropertySheet : public ShaderPropertyLookup
{
public:
    struct Texture
    {
        TextureID texture;
        int32_t dimension;
    };

    MapPropertySheet& SetFloat(const char* name, float value) { return Set(floats, name, value); }
    MapPropertySheet& SetVector(const char* name, const Vector4f& value) { return Set(vectors, name, value); }
    MapPropertySheet& SetMatrix(const char* name, const Matrix4x4f& value)
    {
        return Set(matrices, name, value);
    }
    MapPropertySheet& SetTexture(const char* name, TextureID texture, int32_t dimension)
    {
        return Set(textures, name, Texture{texture, dimension});
    }
    MapPropertySheet& SetBuffer(const char* name, uint32_t buffer) { return Set(buffers, name, buffer); }

    bool FindFloat(int32_t name, float& value, uint32_t& index) const override
    {
        return Find(floats, name, value, index);
    }
    bool FindVector(int32_t name, Vector4f& value, uint32_t& index) const override
    {
        return Find(vectors, name, value, index);
    }
    bool FindMatrix(int32_t name, Matrix4x4f& value, uint32_t& index) const override
    {
        return Find(matrices, name, value, index);
    }
    bool FindTexture(int32_t name, TextureID& texture, int32_t& dimension, uint32_t& index) const override
    {
        // Looked up into a local first, so a miss leaves the caller's texture and dimension
        // untouched.
        Texture held{};
        if (!Find(textures, name, held, index))
            return false;
        texture = held.texture;
        dimension = held.dimension;
        return true;
    }
    bool FindBuffer(int32_t name, uint32_t& buffer, uint32_t& index) const override
    {
        return Find(buffers, name, buffer, index);
    }

    std::map<int32_t, float> floats;
    std::map<int32_t, Vector4f> vectors;
    std::map<int32_t, Matrix4x4f> matrices;
    std::map<int32_t, Texture> textures;
    std::map<int32_t, uint32_t> buffers;

private:
    template <class T> MapPropertySheet& Set(std::map<int32_t, T>& map, const char* name, const T& value)
    {
        // Init fills in the id for the name. Setting the same name again replaces the value and
        // keeps one entry.
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        map[id] = value;
        return *this;
    }
    template <class T>
    static bool Find(const std::map<int32_t, T>& map, int32_t name, T& value, uint32_t& index)
    {
        auto found = map.find(name);
        if (found == map.end())
            return false;
        value = found->second;
        // The index is the rank in id order, not in the order of setting. With ids 4 and 9 held, 9
        // has index 1; adding id 6 moves it to 2, so indices hold only while no new name is added
        // to that map.
        index = uint32_t(std::distance(map.begin(), found));
        return true;
    }
};
