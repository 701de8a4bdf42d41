#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/math/Vector3f.h"

// Writes the sample game's data folder through the engine's own serialized-file
// writer and each class's transfer: "globalgamemanagers" (the manager of slot
// i under local identifier i + 1; the script mapper lists the unlit shader;
// the resources name the game's documents, atlases and clips),
// "globalgamemanagers.assets" (its PreloadData, the shaders from
// content/shaders with their OpenGL ES 3 and desktop core programs, the
// atlases, the game's JSON documents as text assets and its audio clips),
// "globalgamemanagers.assets.resource" (the clips' wave files), the levels'
// prefab file when their writer makes one (its prefabs in the resources),
// "sharedassets0.assets" (its PreloadData, then the cube's mesh and its
// material of the unlit shader), "level0" (the first scene: a "Main Camera"
// tagged MainCamera with a Camera clearing to a solid colour, looking at a
// "Cube" with a MeshFilter and a MeshRenderer) and "tavro default resources"
// (the error shader, local identifier 17, and the clear shader, 68, from
// content/shaders). The engine's classes must be registered.
//
// The game's content is read and checked first (ReadGameContent in
// tools/databuilder/content/GameContent.h): a document the player could not
// read or build from is refused with "file:line:column: what" in error, and so
// are a content folder that is missing or holds no document and a clip that
// is not a 16-bit PCM wave file. The folder is written whole beside its place
// ("<folder>.building", its parent made when missing) and then moved there,
// so a failure leaves the folder as it was. False with the reason in error.
struct SampleDataSources
{
    std::string contentFolder; // content/game: data/, levels/, waves/, text/
    std::string soundFolder;   // the sound generator's clips and clips.txt
};
SampleDataSources DefaultSampleDataSources();

// Where the levels find the assets of the files the builder writes, and
// what the levels' writer adds to the resources: the game objects (prefabs)
// of its prefab file by resources path, with their local identifiers there.
struct SampleAssetIndex
{
    std::map<std::string, int64_t> clipLocals; // a clip's name -> its local identifier in the global assets
    std::vector<std::pair<std::string, int64_t>> prefabResources;
};
// The levels' prefab file, beside the global managers' assets.
inline constexpr const char* kSamplePrefabFileName = "prefabs.assets";
// The art generator's atlases of this build: their stems in build order, and
// the PNG (".png") or description (".txt") of one.
std::vector<std::string> SampleAtlasStems();
std::string SampleAtlasPath(const std::string& stem, const char* extension);
// The same of the fonts it drew.
std::vector<std::string> SampleFontStems();
std::string SampleFontPath(const std::string& stem, const char* extension);

// The scenes of a data folder: the build settings' scene paths in build
// order, the writer of their files (level0, level1, ...), and whether they
// are the game's (its scripts' assemblies, the audio manager and the 2-D
// physics settings join the global managers) or a fixture without scripts.
struct SampleLevels
{
    std::vector<std::string> scenePaths;
    std::function<bool(const std::string& folder, SampleAssetIndex& assets, std::string& error)> write;
    bool game = false;
    // Metal (16) listed before OpenGL ES 3 and 2 in the build settings, for
    // the shell's Metal tests.
    bool metalFirst = false;
};
// The cube's scene alone, as the shell's own tests boot it.
SampleLevels CubeFixtureLevels();

bool BuildSampleData(const std::string& dataFolder, const SampleDataSources& sources,
                     const SampleLevels& levels, std::string& error);
// The cube fixture from this build's content.
bool BuildSampleData(const std::string& dataFolder, std::string& error);

// The files the builder writes, in writing order.
const char* const* GetSampleDataFileNames(int& count);

// What the first scene shows. Colours are whole 8-bit values, so a frame
// read back shows them exactly.
inline constexpr const char* kSampleUnlitShaderName = "Sample/Unlit Color";
inline constexpr ColorRGBA kSampleClearColor{32, 64, 96, 255};
inline constexpr ColorRGBA kSampleCubeColor{240, 160, 16, 255};
// The scene's skybox: one colour above the horizon, another below.
inline constexpr const char* kSampleSkyShaderName = "Sample/Sky Gradient";
inline constexpr ColorRGBA kSampleSkyColor{64, 128, 192, 255};
inline constexpr ColorRGBA kSampleGroundColor{96, 80, 48, 255};
// The camera looks along +Z at the cube, whose centre is the origin.
inline constexpr Vector3f kSampleCameraPosition{0.0f, 0.0f, -2.5f};
// The cube's turn (Euler angles in radians): three faces face the camera.
inline constexpr Vector3f kSampleCubeRotation{0.5f, 0.7f, 0.0f};

// The 2-D toolkit's sprite shader in the global managers' assets, found by
// name by the sprite collections.
inline constexpr int64_t kSampleSpriteShaderLocal = 3;
inline constexpr const char* kSampleSpriteShaderName = "px2d/Sprite Vertex Colour";
// The sprite renderer's default material in the engine's default resources
// (its file as other files name it).
inline constexpr int64_t kSampleDefaultSpriteMaterialLocal = 10754;
inline constexpr const char* kSampleDefaultResourcesPath = "Library/tavro default resources";

// The scripts' assemblies the global managers' script manager lists.
inline constexpr const char* kSampleScriptAssemblies[] = {"TavroEngine.dll", "Assembly - Game.dll"};

// The shared assets the game's levels use: the cube's mesh.
inline constexpr int64_t kSampleCubeMeshLocal = 2;
// The product's name: the player settings carry it, and the title screen
// shows it, a row of letters a word, each letter a sprite "letter-<capital>"
// of the "title" atlas (drawn 37 x 45 at 0.01 a pixel) that the tap blows
// away.
inline constexpr const char* kSampleProductName = "Tavro Sample";
inline constexpr const char* kTitleAtlas = "title";
inline constexpr float kTitleLetterScale = 2.0f;
// World units between the letters' centres along a row and between the rows;
// the rows' middle stands this far above the screen's centre.
inline constexpr float kTitleLetterPitch = 0.8f;
inline constexpr float kTitleRowPitch = 1.1f;
inline constexpr float kTitleHeight = 0.5f;
// The letters' face colour, which fills the middle of each stroke.
inline constexpr ColorRGBA kTitleLetterFace{0xf4, 0xc0, 0x48, 0xff};
struct TitleLetter
{
    char capital;
    float x, y; // the centre, in world units from the screen's centre
};
// The title's letters in reading order, rows centred.
inline std::vector<TitleLetter> TitleLetters()
{
    std::vector<TitleLetter> letters;
    std::vector<std::string> words;
    std::string word;
    for (const char* c = kSampleProductName;; ++c)
    {
        if (*c == ' ' || *c == '\0')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*c == '\0')
                break;
            continue;
        }
        word += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    }
    for (size_t row = 0; row < words.size(); ++row)
    {
        const float y = kTitleHeight + (float(words.size() - 1) * 0.5f - float(row)) * kTitleRowPitch;
        for (size_t i = 0; i < words[row].size(); ++i)
        {
            const float x = (float(i) - float(words[row].size() - 1) * 0.5f) * kTitleLetterPitch;
            letters.push_back({words[row][i], x, y});
        }
    }
    return letters;
}
// The screens' clear colours: whole 8-bit values, so frames show them exactly.
inline constexpr ColorRGBA kTitleClearColor{24, 16, 40, 255};
inline constexpr ColorRGBA kStageSelectClearColor{32, 72, 40, 255};
inline constexpr ColorRGBA kStageClearColor{40, 32, 24, 255};
// The title's two sources' clips.
inline constexpr const char* kTitleIntroClip = "title_intro";
inline constexpr const char* kTitleTapClip = "title_tap";
