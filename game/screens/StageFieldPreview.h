#pragma once
// StageFieldPreview: a small picture of a stage's board, one pixel per cell
// of the level file's board text coloured by the cell's code, inside a
// one-pixel black frame, shown through a sprite renderer at 50 pixels to
// the unit. The level file comes from the resources or, for a custom
// level, from its folder under the custom-level root; a file that is not
// there or does not read, a board with no rows or one too big to draw is
// logged and draws nothing, and a row longer than the first is cut to it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"

namespace TavroEngine
{
class SpriteRenderer;
class Texture2D;
} // namespace TavroEngine

namespace game
{

class LevelLayout;

class StageFieldPreview : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageFieldPreview, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kResourcesPrefix = "levels/";
    static constexpr const char* kFolderSeparator = "/";
    static constexpr const char* kFileExtension = ".json";
    static constexpr float kPixelsPerUnit = 50.0f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    bool LoadFromFile(System::String* directory, System::String* fileName);
    bool LoadFromResources(System::String* name);
    // Parses a level file's text and builds from it; false with the fault
    // logged when it does not read.
    bool BuildFromText(System::String* text, System::String* shownName);
    bool Build(LevelLayout* level);

    // The colour of a board cell's code.
    static TavroEngine::Color CellColour(char16_t code);

    TavroEngine::SpriteRenderer* spriteRenderer;
    int32_t columnCount;
    int32_t rowCount;
    TavroEngine::Texture2D* previewTexture;
};

} // namespace game
