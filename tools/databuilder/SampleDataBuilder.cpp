/*
 * Builds the sample game's data folder and hands out the paths of the art, fonts and content it is
 * made from. The content is read first; then the file writers fill a sibling folder ending in
 * ".building", and renames swap it into place while the old folder waits under ".previous". The
 * writers share one SampleAssetIndex: clip identifiers go in before the levels are written, and
 * the levels' writer may add prefabs before the global managers' writer receives it. Failures come
 * back as false with a reason in error.
 */
#include "tools/databuilder/SampleDataBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tools/databuilder/SampleDataFiles.h"
#include "tools/databuilder/content/GameContent.h"

namespace
{
const char* const kFileNames[] = {"globalgamemanagers",      "globalgamemanagers.assets",
                                  "sharedassets0.assets",    "level0",
                                  "tavro default resources", "globalgamemanagers.assets.resource"};
// Build settings: the one scene.
constexpr const char* kFirstScenePath = "Assets/Scenes/Main.tavro";
} // namespace

std::vector<std::string> SampleAtlasStems()
{
    return databuilder::AtlasStems();
}

std::string SampleAtlasPath(const std::string& stem, const char* extension)
{
    return std::string(TAVRO_GAME_ART_DIR) + "/" + stem + extension;
}

std::vector<std::string> SampleFontStems()
{
    return databuilder::FontStems();
}

std::string SampleFontPath(const std::string& stem, const char* extension)
{
    return std::string(TAVRO_GAME_FONT_DIR) + "/" + stem + extension;
}

SampleDataSources DefaultSampleDataSources()
{
    return SampleDataSources{TAVRO_GAME_CONTENT_DIR, TAVRO_GAME_SOUND_DIR};
}

SampleLevels CubeFixtureLevels()
{
    // The writer ignores the asset index, so this fixture adds no prefab resources, and game and
    // metalFirst keep their default of false.
    return SampleLevels{{kFirstScenePath},
                        [](const std::string& folder, SampleAssetIndex&, std::string& error)
                        { return databuilder::WriteCubeLevel(folder, error); }};
}

bool BuildSampleData(const std::string& dataFolder, std::string& error)
{
    return BuildSampleData(dataFolder, DefaultSampleDataSources(), CubeFixtureLevels(), error);
}

bool BuildSampleData(const std::string& dataFolder, const SampleDataSources& sources,
                     const SampleLevels& levels, std::string& error)
{
    // The atlas descriptions start empty and are filled from the stems below. Reading all content
    // before the disk is touched means that refused content leaves no working folder behind.
    GameContentSources from{sources.contentFolder, sources.soundFolder, {}};
    for (const std::string& stem : databuilder::AtlasStems())
        from.atlasDescriptions.push_back(SampleAtlasPath(stem, ".txt"));
    GameContent content;
    if (!ReadGameContent(from, content, error))
        return false;
    // The folder is written whole beside its place and then moved there, so
    // that a failure leaves the previous folder (or none) and never a part.
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path target = dataFolder;
    const fs::path building = target.string() + ".building";
    const fs::path previous = target.string() + ".previous";
    // A working folder left by an interrupted run has to go first: create_directory below returns
    // false for a folder that already exists, which would stop the build.
    fs::remove_all(building, failure);
    // The folder's parent is made when it is missing, as a fresh build
    // folder's is.
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), failure))
    {
        fs::create_directories(target.parent_path(), failure);
        if (failure)
        {
            error = "cannot make " + target.parent_path().string() + ": " + failure.message();
            return false;
        }
    }
    if (!fs::create_directory(building, failure))
    {
        error = "cannot make " + building.string() + ": " + failure.message();
        return false;
    }
    const std::string folder = building.string();
    SampleAssetIndex assets;
    // Clips are numbered in content order, so the first gets 3000 and the second 3001. If two
    // shared a name, the map would keep the later number.
    int64_t clipLocal = databuilder::kFirstClipLocal;
    for (const SoundClip& clip : content.clips)
        assets.clipLocals[clip.name] = clipLocal++;
    // The levels first: the global managers' resources list their prefabs.
    using namespace databuilder;
    // The chain stops at the first writer that returns false, so the writers after it do not run.
    const bool written =
        levels.write(folder, assets, error) && WriteGlobalManagers(folder, content, levels, assets, error) &&
        WriteGlobalAssets(folder, content, error) && WriteSoundResource(folder, content, error) &&
        WriteSharedAssets(folder, error) && WriteDefaultResources(folder, error);
    if (!written)
    {
        // The target has not been touched yet, so dropping the working folder is all the cleanup
        // needed.
        fs::remove_all(building, failure);
        return false;
    }
    // A leftover ".previous" folder would block the rename below, since a folder cannot be renamed
    // onto one that holds files.
    fs::remove_all(previous, failure);
    const bool hadFolder = fs::exists(target, failure);
    if (hadFolder)
    {
        fs::rename(target, previous, failure);
        if (failure)
        {
            error = "cannot move " + target.string() + " aside: " + failure.message();
            fs::remove_all(building, failure);
            return false;
        }
    }
    fs::rename(building, target, failure);
    if (failure)
    {
        // The message is composed before the old folder is moved back, because that rename reuses
        // failure and would overwrite the cause.
        error = "cannot move " + building.string() + " to " + target.string() + ": " + failure.message();
        if (hadFolder)
            fs::rename(previous, target, failure);
        return false;
    }
    fs::remove_all(previous, failure);
    return true;
}

const char* const* GetSampleDataFileNames(int& count)
{
    // The array's bytes over one pointer's bytes gives six. The array is static, so the caller
    // must not free it.
    count = int(sizeof(kFileNames) / sizeof(kFileNames[0]));
    return kFileNames;
}
