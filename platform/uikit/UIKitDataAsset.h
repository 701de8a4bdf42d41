#pragma once

#include <cstddef>
#include <cstdint>

// The application's data assets: named blobs of the bundle's asset catalog.
// Here the catalog is the folder "AssetCatalog" inside the bundle and an asset
// is the file at its name below it ("config/items" is the file
// AssetCatalog/config/items). An asset's bytes are mapped read-only for as
// long as it is held, so copying from it costs what copying from memory costs.
//
// Names are relative and stay inside the catalog: an absolute name, an empty
// component or one of "." or ".." names no asset.
struct UIKitDataAsset;

// Whether the platform offers data assets at all (tests turn them off to see
// a system without them); true unless turned off.
bool UIKitDataAssetsAvailable();
void UIKitSetDataAssetsAvailable(bool available);

// The asset of that name, or null when there is none (or it cannot be read).
// Any thread; the caller releases it.
UIKitDataAsset* UIKitDataAssetCreate(const char* name);
void UIKitDataAssetRelease(UIKitDataAsset* asset);

uint64_t UIKitDataAssetLength(const UIKitDataAsset* asset);
// The asset's bytes (null for an empty asset); valid until it is released.
const uint8_t* UIKitDataAssetBytes(const UIKitDataAsset* asset);

// True when name is one the catalog could hold (see above).
bool UIKitIsValidDataAssetName(const char* name);
