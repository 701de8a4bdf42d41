#pragma once
// The platform bridge's settings asset of the sample data: the game's
// leaderboards (the total and one per stage) and achievements (by codename)
// under their identifiers on the device's game services, as the bridge loads
// it from the resources.
#include <string>
#include <utility>
#include <vector>

class LiveFile;

// The device's identifier of one of the game's: "com.tavro.<name>" (a name
// that already begins with "tavro." keeps it once).
std::string BridgePlatformID(const std::string& globalID);

// Adds the asset to the file and its resources path to the resources, with
// the stages and achievements of the content folder's documents. False with
// the reason when a document does not read.
bool AddBridgeSettings(LiveFile& file, std::vector<std::pair<std::string, int64_t>>& resources,
                       const std::string& contentFolder, std::string& error);
