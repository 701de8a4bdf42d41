#pragma once
// A font made in code over DejaVu Sans (found where the Debian package puts
// it, never copied): dynamic by default, with its own atlas texture and,
// on request, a default material drawing that atlas. Deleted with it.
#include <cstdint>

#include "managed/engine/rendering/Font.h"

namespace TextRenderingPrivate
{
class Font;
}
class Material;
class Shader;
class Texture2D;

class TextTestFont
{
public:
    explicit TextTestFont(int32_t fontSize = 16, bool dynamic = true);
    ~TextTestFont();
    TextTestFont(const TextTestFont&) = delete;
    TextTestFont& operator=(const TextTestFont&) = delete;

    TavroEngine::Font* Managed() const { return m_Managed; }
    TextRenderingPrivate::Font* Native() const { return m_Font; }
    Texture2D* Atlas() const { return m_Texture; }
    // A material of the shader with the atlas as its main texture, as the
    // font's default material.
    void UseMaterialOf(Shader* shader);

private:
    TextRenderingPrivate::Font* m_Font;
    Texture2D* m_Texture;
    Material* m_Material = nullptr;
    TavroEngine::Font* m_Managed;
};
