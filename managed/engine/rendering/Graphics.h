#pragma once
// TavroEngine.Graphics: copies a texture into a render texture, optionally
// through a material pass (the image-effect path).
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class Material;
class RenderTexture;
class Texture;

class Graphics : public pravik::Object
{
    PRAVIK_OBJECT(Graphics, pravik::Object)
public:
    // Null destination: the screen; null source: the screen's contents.
    static void Blit(Texture* source, RenderTexture* dest);
    // Pass -1 draws every pass of the material.
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass);
    static void Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                      bool setRT);
};

} // namespace TavroEngine
