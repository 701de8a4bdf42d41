#pragma once
// TavroEngine.TextAsset: a text or byte asset of the build (a resources
// document, an encoded image page).
#include "managed/engine/core/Object.h"

namespace TavroEngine
{

class TextAsset : public Object
{
    PRAVIK_OBJECT(TextAsset, Object)
public:
    // The text up to its first zero byte.
    System::String* get_text();
    // Every byte, zero bytes included.
    pravik::Array<uint8_t>* get_bytes();
    System::String* ToString() override { return get_text(); }
};

} // namespace TavroEngine
