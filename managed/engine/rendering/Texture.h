#pragma once
// TavroEngine.Texture: the managed base of every texture (size, filtering,
// wrapping, anisotropy, mip bias). The size getters are virtual: a render
// texture answers from its own bindings.
#include "managed/engine/core/Object.h"

namespace TavroEngine
{

// The numbers cross to the engine unchanged.
enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};
PRAVIK_ENUM(FilterMode);

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};
PRAVIK_ENUM(TextureWrapMode);

class Texture : public Object
{
    PRAVIK_OBJECT(Texture, Object)
public:
    // The engine-object constructor only: a derived class creates the engine
    // texture afterwards.
    void Ctor() { Object::Ctor(); }

    virtual int32_t get_width() { return Internal_GetWidth(this); }
    virtual int32_t get_height() { return Internal_GetHeight(this); }
    FilterMode get_filterMode();
    void set_filterMode(FilterMode value);
    int32_t get_anisoLevel();
    void set_anisoLevel(int32_t value);
    TextureWrapMode get_wrapMode();
    void set_wrapMode(TextureWrapMode value);
    float get_mipMapBias();
    void set_mipMapBias(float value);

    static int32_t Internal_GetWidth(Texture* texture);
    static int32_t Internal_GetHeight(Texture* texture);
};

} // namespace TavroEngine
