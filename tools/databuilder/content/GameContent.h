#pragma once
// The game's content as the data builder reads and checks it, all of it
// before anything is written: the JSON documents of the content folder
// (data/, levels/, waves/, text/), the sound generator's clips (clips.txt
// names them, one wave file each) and the sprite names of the art
// generator's atlas descriptions. What the player could not read or build
// from is refused here, with "file:line:column: what" for a document.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/soundgen/SoundGen.h"

// One JSON document: the resources path it is stored under (its folder and
// file stem: "data/traps", "levels/crypt-1"), its file and its bytes.
struct GameDocument
{
    std::string resourcePath;
    std::string file;
    std::string text;
};

// One of the sound generator's clips: its wave file's bytes and facts, and
// where the builder packs it in the resource file.
struct SoundClip
{
    std::string name;
    std::string wave;
    soundgen::WaveFacts facts;
    uint64_t offset = 0; // in the resource file, on a 16-byte boundary
};

struct GameContent
{
    std::vector<GameDocument> documents; // in folder order, then by file name
    std::vector<SoundClip> clips;        // in clips.txt's order
};

// Where the content comes from.
struct GameContentSources
{
    std::string contentFolder;                  // holds data/, levels/, waves/, text/
    std::string soundFolder;                    // the clips and clips.txt
    std::vector<std::string> atlasDescriptions; // the ".txt" of each atlas drawn
};

// What the documents may name: the clips and sprites that exist, and the tile
// sets of "data/tilesets" (filled as that document is checked, which comes
// before the levels).
struct KnownNames
{
    std::set<std::string> clips;
    std::set<std::string> sprites;
    std::set<std::string> tilesets;
};

// The game's document folders under the content folder, in storing order.
inline constexpr const char* kGameDocumentFolders[] = {"data", "levels", "waves", "text"};
// How deep the player's JSON reader lets a document nest.
inline constexpr int kMaxDocumentDepth = 128;

// Reads and checks the whole content. A content folder that is missing, not a
// folder or without documents, a document that is a folder or does not read,
// a clip that is not a 16-bit PCM wave file and every fault
// CheckGameDocument finds are refused: false with the reason in error.
bool ReadGameContent(const GameContentSources& sources, GameContent& content, std::string& error);

// Parses one document and checks what the player needs of it: JSON it reads
// (numbers a double holds, nested at most kMaxDocumentDepth deep); for a
// level ("levels/..."), the values its layout reader takes, a rectangular
// board of cell glyphs, routes of one to three markers that name the board's
// entrances and exits and the checkpoint masks, masks of the board's size,
// pits, decorations, rails and prebuilt traps on the board, and a tile set of
// "data/tilesets"; for "data/tilesets", tile sets with every group the board
// builder picks from; for any document, names of clips and sprites that exist
// (text members named "sound" or ending in "Sound" name a clip, "icon",
// "sprite" or ending in "Icon" or "Sprite" a sprite). False with
// "file:line:column: what" in error.
bool CheckGameDocument(const GameDocument& document, KnownNames& known, std::string& error);

// The clip names a clip list gives, one a line; empty lines are skipped.
std::vector<std::string> ClipListNames(const std::string& list);
// Adds the sprite names an atlas description gives ("n <name>" lines).
void AddAtlasSpriteNames(const std::string& description, std::set<std::string>& names);
