/*
 * Builds a native font around the bytes of a font file on disk and hands out its managed wrapper.
 * The constructor fills the font's fields, then runs its load step. A material exists only after
 * UseMaterialOf, which makes it draw the same texture the font holds.
 */
#include "tests/managed/ui/TextTestFont.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"

namespace
{
std::vector<char> ReadFontFile()
{
    // If the file can't be opened, the stream yields no characters: the result is an empty vector,
    // not an error.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TextTestFont::TextTestFont(int32_t fontSize, bool dynamic)
{
    using TextRenderingPrivate::Font;
    m_Texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    m_Font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    m_Font->Reset();
    m_Font->m_ConvertCase = dynamic ? Font::kDynamicFont : 0;
    m_Font->m_FontSize = fontSize;
    m_Font->m_FontNames.emplace_back("DejaVu Sans");
    const std::vector<char> data = ReadFontFile();
    m_Font->m_FontData.assign(data.data(), data.data() + data.size());
    m_Font->m_Texture = m_Texture;
    // Runs after the fields above are set, in the order of a load from file: data first, then the
    // awake step.
    m_Font->OnLoaded(kAwakeFromLoadFromFile);
    m_Managed =
        pravik::As<TavroEngine::Font>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(m_Font)));
}

TextTestFont::~TextTestFont()
{
    // The font goes first because it points to both the material and the texture, and the material
    // to the texture.
    DeleteObjectLocked(m_Font);
    if (m_Material != nullptr)
        DeleteObjectLocked(m_Material);
    DeleteObjectLocked(m_Texture);
}

void TextTestFont::UseMaterialOf(Shader* shader)
{
    m_Material = Material::CreateMaterial(shader, 0);
    m_Material->SetTexture(FastPropertyName("_MainTex").index, m_Texture);
    m_Font->m_DefaultMaterial = m_Material;
}
