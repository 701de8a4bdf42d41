#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::MethodInfo kMethods[] = {
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegion, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegions, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromRegionsSized, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildFromDescription, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildCollection, kStaticMethod),
    PRAVIK_METHOD(px2dRuntimeCollectionBuilder, BuildRecord, kStaticMethod),
};

// One sprite of a description, as its lines give it.
struct DescribedSprite
{
    std::string name;
    bool rotated = false;
    Rect region{0, 0, 0, 0};
    Rect full{0, 0, 0, 0};
    bool hasFull = false;
};

// A whole decimal integer after any white space, as the class library's
// integer parse takes it (sign allowed, white space around it allowed).
bool ParseInteger(std::string_view text, int32_t& value)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    return error == std::errc() && stop == text.data() + end;
}

// The description's reading: its texture size and its ended sprites, or the
// first fault with its line.
class DescriptionReader
{
public:
    bool Read(std::string_view text)
    {
        bool inSprites = false;
        DescribedSprite current;
        size_t start = 0;
        int lineNumber = 0;
        while (start <= text.size())
        {
            size_t stop = text.find('\n', start);
            std::string_view line =
                text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
            start = stop == std::string_view::npos ? text.size() + 1 : stop + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty())
                continue;
            char kind = line[0];
            if (kind == '~')
            {
                if (inSprites)
                    sprites.push_back(current);
                inSprites = true;
                current = DescribedSprite();
                continue;
            }
            if (!inSprites)
            {
                if ((kind == 'w' || kind == 'h') &&
                    !ReadInteger(line, lineNumber, kind == 'w' ? width : height))
                    return false;
                continue;
            }
            int32_t number = 0;
            switch (kind)
            {
            case 'n':
                if (!Rest(line, lineNumber))
                    return false;
                current.name = std::string(line.substr(2));
                break;
            case 'r':
                if (!ReadInteger(line, lineNumber, number))
                    return false;
                current.rotated = number == 1;
                break;
            case 's':
                if (!ReadRect(line, lineNumber, current.region))
                    return false;
                break;
            case 'o':
                if (!ReadRect(line, lineNumber, current.full))
                    return false;
                current.hasFull = true;
                break;
            default:
                break;
            }
        }
        if (width <= 0 || height <= 0)
            return Fault(0, "needs a texture width (\"w\") and height (\"h\") above 0");
        return true;
    }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<DescribedSprite> sprites;
    std::string fault;

private:
    bool Fault(int line, const std::string& what)
    {
        fault = line > 0 ? "line " + std::to_string(line) + " " + what : what;
        return false;
    }
    bool Rest(std::string_view line, int lineNumber)
    {
        return line.size() >= 2 || Fault(lineNumber, "has nothing after its letter");
    }
    bool ReadInteger(std::string_view line, int lineNumber, int32_t& value)
    {
        if (!Rest(line, lineNumber))
            return false;
        return ParseInteger(line.substr(2), value) || Fault(lineNumber, "holds no whole number");
    }
    bool ReadRect(std::string_view line, int lineNumber, Rect& rect)
    {
        std::vector<std::string_view> fields;
        size_t at = 0;
        while (at < line.size())
        {
            while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
                ++at;
            size_t begin = at;
            while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
                ++at;
            if (at > begin)
                fields.push_back(line.substr(begin, at - begin));
        }
        if (fields.size() < 5)
            return Fault(lineNumber, "needs four numbers");
        int32_t values[4];
        for (int i = 0; i < 4; ++i)
            if (!ParseInteger(fields[size_t(i) + 1], values[i]))
                return Fault(lineNumber, "holds a number that does not read");
        rect = Rect(static_cast<float>(values[0]), static_cast<float>(values[1]),
                    static_cast<float>(values[2]), static_cast<float>(values[3]));
        return true;
    }
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dRuntimeCollectionBuilder,
                    {.image = kGameImage,
                     .name = "px2dRuntimeCollectionBuilder",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kMethods});

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegion(Texture* texture,
                                                                        px2dPixelScaleSettings* settings,
                                                                        Rect region, Vector2 anchor)
{
    return BuildFromRegions(texture, settings, pravik::Array<String*>::New({String::New(kSpriteName)}),
                            pravik::Array<Rect>::New({region}), pravik::Array<Vector2>::New({anchor}));
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegions(Texture* texture,
                                                                         px2dPixelScaleSettings* settings,
                                                                         pravik::Array<String*>* names,
                                                                         pravik::Array<Rect>* regions,
                                                                         pravik::Array<Vector2>* anchors)
{
    pravik::NotNull(texture);
    return BuildFromRegionsSized(texture, settings, names, regions, nullptr, anchors, nullptr,
                                 static_cast<float>(texture->get_width()),
                                 static_cast<float>(texture->get_height()));
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromRegionsSized(
    Texture* texture, px2dPixelScaleSettings* settings, pravik::Array<String*>* names,
    pravik::Array<Rect>* regions, pravik::Array<Rect>* fullRects, pravik::Array<Vector2>* anchors,
    pravik::Array<bool>* rotated, float textureWidth, float textureHeight)
{
    return BuildCollection(nullptr, texture, settings, names, regions, fullRects, anchors, textureWidth,
                           textureHeight, rotated);
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildFromDescription(px2dPixelScaleSettings* settings,
                                                                             String* description,
                                                                             Texture* texture)
{
    DescriptionReader reader;
    if (!reader.Read(String::ToUtf8(pravik::NotNull(description))))
    {
        TavroEngine::Debug::LogError(
            String::New("The sprite collection description is refused: " + reader.fault + "."));
        return nullptr;
    }
    uint32_t count = static_cast<uint32_t>(reader.sprites.size());
    auto* names = pravik::Array<String*>::New(count);
    auto* regions = pravik::Array<Rect>::New(count);
    auto* fullRects = pravik::Array<Rect>::New(count);
    auto* anchors = pravik::Array<Vector2>::New(count);
    auto* rotated = pravik::Array<bool>::New(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const DescribedSprite& sprite = reader.sprites[i];
        names->Data()[i] = String::New(sprite.name);
        regions->Data()[i] = sprite.region;
        Rect full = sprite.hasFull ? sprite.full
                                   : (sprite.rotated ? Rect(0, 0, sprite.region.height, sprite.region.width)
                                                     : Rect(0, 0, sprite.region.width, sprite.region.height));
        fullRects->Data()[i] = full;
        anchors->Data()[i] = Vector2(std::trunc(full.width * 0.5f), std::trunc(full.height * 0.5f));
        rotated->Data()[i] = sprite.rotated;
    }
    return BuildCollection(nullptr, texture, settings, names, regions, fullRects, anchors,
                           static_cast<float>(reader.width), static_cast<float>(reader.height), rotated);
}

px2dSpriteCollectionData* px2dRuntimeCollectionBuilder::BuildCollection(
    TavroEngine::GameObject* parent, Texture* texture, px2dPixelScaleSettings* settings,
    pravik::Array<String*>* names, pravik::Array<Rect>* regions, pravik::Array<Rect>* fullRects,
    pravik::Array<Vector2>* anchors, float textureWidth, float textureHeight, pravik::Array<bool>* rotated)
{
    pravik::NotNull(settings);
    pravik::NotNull(regions);
    // Without its shader the collection could draw nothing: refused before
    // anything is made.
    TavroEngine::Shader* shader = TavroEngine::Shader::Find(String::New(kShaderName));
    if (!TavroEngine::Object::op_Implicit(shader))
    {
        TavroEngine::Debug::LogError(String::New(std::string("The sprite shader \"") + kShaderName +
                                                 "\" is not in the build: no sprite collection is made."));
        return nullptr;
    }
    if (parent == nullptr)
        parent = pravik::New<TavroEngine::GameObject>(String::New(kObjectName));
    px2dSpriteCollectionData* collection = parent->AddComponent<px2dSpriteCollectionData>();
    pravik::NotNull(collection);
    collection->createdAtRuntime = true;
    collection->formatVersion = 3;
    bool density = settings->scaleKind == px2dPixelScaleSettings::kDensity;
    collection->inverseOrthoSize = density ? 2.0f : 1.0f / settings->viewHalfHeight;
    collection->halfTargetHeight = density ? settings->pixelDensity * 0.5f : settings->targetHeight * 0.5f;
    collection->alphaPremultiplied = false;

    auto* material = pravik::New<TavroEngine::Material>(shader);
    material->set_mainTexture(texture);
    collection->primaryMaterial = material;
    collection->materialList = pravik::Array<TavroEngine::Material*>::New({material});
    collection->textureList = pravik::Array<Texture*>::New({texture});
    collection->buildKey = TavroEngine::Random::Range(0, 2147483647);
    if (texture != nullptr)
        collection->collectionName = texture->get_name();

    float scale =
        density ? 1.0f / settings->pixelDensity : 2.0f * settings->viewHalfHeight / settings->targetHeight;
    uint32_t count = regions->Length();
    auto* records = pravik::Array<px2dSpriteRecord*>::New(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        bool isRotated = rotated != nullptr ? (*rotated)[i] : false;
        Rect region = regions->Data()[i];
        Rect full = fullRects != nullptr ? (*fullRects)[i]
                                         : (isRotated ? Rect(0, 0, region.height, region.width)
                                                      : Rect(0, 0, region.width, region.height));
        px2dSpriteRecord* record =
            BuildRecord((*pravik::NotNull(names))[i], isRotated, textureWidth, textureHeight, scale, region,
                        full, (*pravik::NotNull(anchors))[i]);
        record->sourceMaterial = material;
        records->Data()[i] = record;
    }
    collection->spriteRecords = records;
    return collection;
}

px2dSpriteRecord* px2dRuntimeCollectionBuilder::BuildRecord(String* name, bool rotated, float textureWidth,
                                                            float textureHeight, float scale, Rect region,
                                                            Rect fullRect, Vector2 anchor)
{
    auto* record = pravik::New<px2dSpriteRecord>();
    record->spriteName = name;
    record->rotation = rotated ? px2dSpriteRotation::RotatedAlt : px2dSpriteRotation::Upright;
    record->colliderKind = px2dSpriteColliderKind::Unspecified;
    record->editorSourceName = String::Empty();
    record->editorRegion = Rect(0, 0, 0, 0);

    float x = region.x;
    float y = region.y;
    float w = region.width;
    float h = region.height;
    float uMin = (x + 0.001f) / textureWidth;
    float uMax = (x + w - 0.001f) / textureWidth;
    float vMin = 1.0f - (y + h + 0.001f) / textureHeight;
    float vMax = 1.0f - (y - 0.001f) / textureHeight;

    float ox = (fullRect.x - anchor.x) * scale;
    float oy = rotated ? (anchor.y - fullRect.y - w) * scale : (anchor.y - fullRect.y) * scale;
    if (!rotated)
    {
        record->vertexPositions = pravik::Array<Vector3>::New(
            {Vector3(ox, oy - h * scale, 0), Vector3(ox + w * scale, oy - h * scale, 0), Vector3(ox, oy, 0),
             Vector3(ox + w * scale, oy, 0)});
        record->vertexUvs = pravik::Array<Vector2>::New(
            {Vector2(uMin, vMin), Vector2(uMax, vMin), Vector2(uMin, vMax), Vector2(uMax, vMax)});
    }
    else
    {
        record->vertexPositions = pravik::Array<Vector3>::New(
            {Vector3(ox, oy, 0), Vector3(ox + h * scale, oy, 0), Vector3(ox, oy + w * scale, 0),
             Vector3(ox + h * scale, oy + w * scale, 0)});
        record->vertexUvs = pravik::Array<Vector2>::New(
            {Vector2(uMin, vMax), Vector2(uMin, vMin), Vector2(uMax, vMax), Vector2(uMax, vMin)});
    }
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    record->triangleIndices = px2dSpriteRecord::NewQuadIndices();

    Vector3 lo(-anchor.x * scale, (anchor.y - fullRect.height) * scale, 0);
    Vector3 hi((fullRect.width - anchor.x) * scale, anchor.y * scale, 0);
    Vector3 centre = (lo + hi) / 2.0f;
    Vector3 size = hi - lo;
    record->trimmedBounds = pravik::Array<Vector3>::New({centre, size});
    record->fullBounds = pravik::Array<Vector3>::New({centre, size});
    record->unitsPerTexel = Vector2(scale, scale);
    return record;
}

} // namespace game
