#pragma once
// Any texture drawn as one quad over the rect, through a chosen rectangle of
// its texture coordinates.
#include "managed/engine/math/Rect.h"
#include "managed/ui/masking/ClippableGraphic.h"

namespace TavroEngine::UI
{

class RawImage : public ClippableGraphic
{
    PRAVIK_OBJECT(RawImage, ClippableGraphic)
public:
    void Ctor();

    Texture* get_texture() { return m_Texture; }
    void set_texture(Texture* value);
    Rect get_textureRect() { return m_UVRect; }
    void set_textureRect(Rect value);

    Texture* get_primaryTexture() override;
    void PopulateGeometry(VertexHelper* vertices) override;
    void FitToContent() override;

    Texture* m_Texture;
    Rect m_UVRect;
};

} // namespace TavroEngine::UI
