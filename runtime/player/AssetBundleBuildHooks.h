#pragma once

// Answers the asset-bundle code's questions about the build from the build
// settings: the layout hashes bundles without type trees are held against.
// Installed by the player's start-up once every class is initialized.
void InstallAssetBundleBuildHooks();
