#pragma once

class AssetBundle;

// Takes a bundle out of the engine: out of the registry, its serialized files
// closed (with unloadObjects, their loaded objects deleted first; otherwise
// they stay, no longer backed by a file), the bundle object deleted, its
// archive unmounted and released, and its folder released to the cache or
// deleted. A bundle whose archive is gone already is reported and left alone.
// Main thread.
void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadObjects);
