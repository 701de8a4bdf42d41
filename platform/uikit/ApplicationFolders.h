#pragma once

#include <string>

// The application's folders on Linux. The bundle is the folder of the
// executable; the others follow the XDG base directories under an
// application folder "tavro3d": documents and library under the data home
// ($XDG_DATA_HOME, else ~/.local/share), caches under the cache home
// ($XDG_CACHE_HOME, else ~/.cache), preferences under the config home
// ($XDG_CONFIG_HOME, else ~/.config), temporary files under $TMPDIR (else
// /tmp). Tests point any of them elsewhere with UIKitSetFolderOverride.
enum UIKitFolder : int
{
    kUIKitFolderBundle,
    kUIKitFolderDocuments,
    kUIKitFolderLibrary,
    kUIKitFolderCaches,
    kUIKitFolderTemporary,
    kUIKitFolderConfig,
    kUIKitFolderCount,
};

// The folder's path; every folder but the bundle is created (mode 0700) when
// missing. Empty when it cannot be determined.
std::string UIKitGetFolder(UIKitFolder folder);
// Replaces the folder's path for the rest of the process (null restores it).
void UIKitSetFolderOverride(UIKitFolder folder, const char* path);

// Sets (exclude) or removes the do-not-back-up mark of a path: the extended
// attribute "com.apple.MobileBackup" (in the user namespace here) holding the
// one byte 1. True when the system call succeeded.
bool UIKitSetExcludedFromBackup(const char* path, bool exclude);
bool UIKitIsExcludedFromBackup(const char* path);
// The name of that attribute on this system.
const char* UIKitBackupAttributeName();

// Creates path and its missing parents with the given mode.
bool UIKitMakeFolders(const char* path, unsigned mode);
