#pragma once
// A GUI skin written as an asset file of its own: one script and one skin
// object (local identifiers 1 and 2), with a few standard styles set, the
// rest left for the skin to make, and one custom style.
#include <string>

inline constexpr int64_t kSkinAssetScriptLocal = 1;
inline constexpr int64_t kSkinAssetLocal = 2;
inline constexpr const char* kSkinAssetName = "SampleSkin";

// The managed runtime must be up. False with the reason in error.
bool WriteSkinAsset(const std::string& path, std::string& error);
