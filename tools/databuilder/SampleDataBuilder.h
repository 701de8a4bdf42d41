#pragma once

#include <string>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/math/Vector3f.h"

// Writes the sample game's data folder through the engine's own serialized-file
// writer and each class's transfer: "globalgamemanagers" (the manager of slot
// i under local identifier i + 1; the script mapper lists the unlit shader;
// the resources name the game's documents, atlases and clips),
// "globalgamemanagers.assets" (its PreloadData, the shaders from
// content/shaders with their OpenGL ES 3 and desktop core programs, the
// atlases, the game's JSON documents as text assets and its audio clips),
// "globalgamemanagers.assets.resource" (the clips' wave files),
// "sharedassets0.assets" (its PreloadData, then the cube's mesh and its
// material of the unlit shader), "level0" (the first scene: a "Main Camera"
// tagged MainCamera with a Camera clearing to a solid colour, looking at a
// "Cube" with a MeshFilter and a MeshRenderer) and "tavro default resources"
// (the error shader, local identifier 17, and the clear shader, 68, from
// content/shaders). The engine's classes must be registered.
//
// The game's content is read and checked first: a document that is not JSON,
// a level whose grids are not rectangles of one size, a document naming a
// sound no clip has, or a clip that is not a 16-bit PCM wave file is refused
// with "file:line:column: what" in error. The folder is written whole beside
// its place ("<folder>.building") and then moved there, so a failure leaves
// the folder as it was. False with the reason in error.
struct SampleDataSources
{
    std::string contentFolder; // content/game: data/, levels/, waves/, text/
    std::string soundFolder;   // the sound generator's clips and clips.txt
};
SampleDataSources DefaultSampleDataSources();
bool BuildSampleData(const std::string& dataFolder, const SampleDataSources& sources, std::string& error);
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
