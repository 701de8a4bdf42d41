#pragma once

#include <string>

// Writes the sample game's data folder through the engine's own serialized-file
// writer and each class's transfer: "globalgamemanagers" (the manager of slot
// i under local identifier i + 1), "globalgamemanagers.assets" and
// "sharedassets0.assets" (each with its PreloadData) and "level0" (the first
// scene: a "Main Camera" tagged MainCamera) and "tavro default resources" (the
// error shader, local identifier 17, and the clear shader, 68, from
// content/shaders). The engine's classes must be
// registered. False with the reason in error when a file cannot be written.
bool BuildSampleData(const std::string& dataFolder, std::string& error);

// The files the builder writes, in writing order.
const char* const* GetSampleDataFileNames(int& count);
