#pragma once

#include <cstdint>
#include <string>

// Start-up loading of the global managers, stored as the first objects of the
// global managers file (slot i under local identifier i + 1). Both steps
// return an error text, empty on success; the caller prints it and stops.

// Before graphics: PlayerSettings, InputManager, BuildSettings,
// GraphicsSettings, QualitySettings and RuntimeInitializeOnLoadManager, each
// checked against its slot's class.
std::string LoadGlobalManagersWithoutGraphics(const char* managersPath);

// After graphics: every global manager of the mask's slots, then the assets
// the preload file's PreloadData lists and the rest of that file; on success
// the low persistent and run-time instance IDs are reserved.
std::string LoadGlobalManagersWithGraphics(const char* managersPath, const char* preloadPath,
                                           int32_t slotMask);
