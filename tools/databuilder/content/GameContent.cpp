/*
 * Gathers the game's documents, sound clips and sprite names from disk and checks them, stopping
 * at the first fault with its reason in error. ReadGameContent drives it: the document files are
 * listed without being read, the clips are loaded and given their offsets, and the sprite names
 * are taken from the atlas descriptions. Only then are the documents read and checked, since they
 * may name those clips and sprites. One KnownNames is shared by those checks, so what an earlier
 * document adds to it is there for a later one.
 */
#include "tools/databuilder/content/GameContent.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// False with errno telling why. A folder opens and then fails its first read.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the bytes as stored; a text mode that translates line ends would alter
    // wave data and sizes.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart. Bytes got before an error stay in the caller's string.
    const bool read = std::ferror(file) == 0;
    // fclose may change errno, so the read's reason is kept across it for the caller's strerror.
    const int reason = errno;
    const bool closed = std::fclose(file) == 0;
    errno = reason;
    return read && closed;
}

// The JSON files of the document folders, in folder order, then by file name,
// so that every build gives the same identifiers. A document folder may be
// missing; the content folder may not, nor be without any document.
bool ListDocuments(const std::string& contentFolder, std::vector<GameDocument>& documents, std::string& error)
{
    std::error_code failure;
    const fs::file_status root = fs::status(contentFolder, failure);
    if (!fs::exists(root))
    {
        error = "the content folder " + contentFolder + " does not exist";
        return false;
    }
    if (!fs::is_directory(root))
    {
        error = "the content folder " + contentFolder + " is not a folder";
        return false;
    }
    for (const char* folder : kGameDocumentFolders)
    {
        const fs::path place = fs::path(contentFolder) / folder;
        const fs::file_status status = fs::status(place, failure);
        if (!fs::exists(status))
            continue;
        if (!fs::is_directory(status))
        {
            error = place.string() + " is not a folder";
            return false;
        }
        std::vector<fs::path> files;
        // Opening and advancing the iterator report through failure instead of throwing. Either
        // fault ends the loop just as the last entry does, hence the test after it.
        for (fs::directory_iterator entry(place, failure), end; !failure && entry != end;
             entry.increment(failure))
        {
            // The match is exact and comes before the kind checks: a subfolder "old" is passed
            // over without being entered, while one called "old.json" is refused.
            if (entry->path().extension() != ".json")
                continue;
            // A separate code, so that asking for an entry's kind does not overwrite the failure
            // the loop tests.
            std::error_code kind;
            if (entry->is_directory(kind))
            {
                error = entry->path().string() + " is a folder, not a document";
                return false;
            }
            if (!entry->is_regular_file(kind))
            {
                error = entry->path().string() + " is not a plain file";
                return false;
            }
            files.push_back(entry->path());
        }
        if (failure)
        {
            error = "cannot list " + place.string() + ": " + failure.message();
            return false;
        }
        // A directory iterator gives its entries in no specified order.
        std::sort(files.begin(), files.end());
        // "levels/crypt-1.json" becomes "levels/crypt-1", joined with a plain slash because
        // CheckGameDocument picks its checks by that spelling. The text stays empty until
        // ReadGameContent fills it.
        for (const fs::path& file : files)
            documents.push_back(
                {std::string(folder) + "/" + file.stem().string(), file.string(), std::string()});
    }
    if (documents.empty())
    {
        error = "the content folder " + contentFolder +
                " holds no game document (a JSON file in data/, levels/, waves/ or text/)";
        return false;
    }
    return true;
}

// The clips clips.txt lists, each read and checked; a clip whose wave file
// is missing or is not 16-bit PCM is refused with its path.
bool ReadSoundClips(const std::string& folder, std::vector<SoundClip>& clips, std::string& error)
{
    std::string list;
    if (!ReadWholeFile(folder + "/clips.txt", list))
    {
        error = "cannot read the clip list " + folder + "/clips.txt: " + std::strerror(errno);
        return false;
    }
    uint64_t offset = 0;
    for (const std::string& name : ClipListNames(list))
    {
        SoundClip clip;
        clip.name = name;
        const std::string path = folder + "/" + name + ".wav";
        if (!ReadWholeFile(path, clip.wave))
        {
            error = "cannot read the clip " + path + ": " + std::strerror(errno);
            return false;
        }
        std::string why;
        if (!soundgen::ReadWaveFacts(reinterpret_cast<const uint8_t*>(clip.wave.data()), clip.wave.size(),
                                     clip.facts, why))
        {
            error = path + ": " + why;
            return false;
        }
        // The offset counts whole wave files, headers included. After a 100-byte file at 0 the
        // next clip starts at (100 + 15) & ~15 = 112; after a 96-byte one, at 96 with no gap.
        clip.offset = offset;
        // Each clip starts on a 16-byte boundary of the resource file.
        offset += (clip.wave.size() + 15) & ~uint64_t(15);
        clips.push_back(std::move(clip));
    }
    return true;
}
} // namespace

std::vector<std::string> ClipListNames(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            names.push_back(list.substr(start, end - start));
        // When the last line has no newline, end is the list's size, so start passes it and the
        // loop ends with that line already taken.
        start = end + 1;
    }
    return names;
}

void AddAtlasSpriteNames(const std::string& description, std::set<std::string>& names)
{
    size_t start = 0;
    while (start < description.size())
    {
        size_t end = description.find('\n', start);
        if (end == std::string::npos)
            end = description.size();
        // "n torch" adds "torch", and lines that start otherwise are ignored. At the end of the
        // text compare takes just the characters left, so a lone "n" does not match.
        if (description.compare(start, 2, "n ") == 0 && end >= start + 2)
            names.insert(description.substr(start + 2, end - start - 2));
        start = end + 1;
    }
}

bool ReadGameContent(const GameContentSources& sources, GameContent& content, std::string& error)
{
    // Both calls append to content without clearing it, so it should come in empty.
    if (!ListDocuments(sources.contentFolder, content.documents, error) ||
        !ReadSoundClips(sources.soundFolder, content.clips, error))
        return false;
    KnownNames known;
    for (const SoundClip& clip : content.clips)
        known.clips.insert(clip.name);
    for (const std::string& path : sources.atlasDescriptions)
    {
        std::string text;
        if (!ReadWholeFile(path, text))
        {
            error = "cannot read the atlas description " + path + ": " + std::strerror(errno);
            return false;
        }
        AddAtlasSpriteNames(text, known.sprites);
    }
    // List order matters here: "data" precedes "levels" in kGameDocumentFolders, so checking
    // "data/tilesets" has filled known.tilesets before a level looks up its tile set.
    for (GameDocument& document : content.documents)
    {
        if (!ReadWholeFile(document.file, document.text))
        {
            error = "cannot read the game document " + document.file + ": " + std::strerror(errno);
            return false;
        }
        if (!CheckGameDocument(document, known, error))
            return false;
    }
    return true;
}
