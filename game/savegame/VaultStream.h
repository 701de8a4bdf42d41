#pragma once
// VaultStream: the storage under one writer or reader, chosen from the
// settings: a memory buffer (also for every web address), a file, a
// preferences key (one Base64 text) or a read-only resources text asset.
//
// A writer's stream never touches the destination before Store: the new
// data set is built in memory (bufferMode 0) or in a temporary file beside
// the target (bufferMode 1). A file is stored by writing a second temporary
// file, flushing it to disk and renaming it over the target, so a failure at
// any point leaves the old file whole.
#include "game/savegame/VaultSettings.h"
#include "platform/pravik/io/MemoryStream.h"

namespace game
{

class VaultStream : public pravik::Object
{
    PRAVIK_OBJECT(VaultStream, pravik::Object)
public:
    static VaultStream* OpenForWriting(VaultSettings* settings);
    static VaultStream* OpenForReading(VaultSettings* settings);
    // Over the given bytes (a memory stream whatever the settings say).
    static VaultStream* OpenForReading(pravik::Array<uint8_t>* bytes, VaultSettings* settings);

    // Makes the written bytes the destination's content (or appends them,
    // writeMode 1).
    virtual void Store() = 0;
    // Whether the destination holds data that a save must merge.
    virtual bool Exists() = 0;
    // What Store kept (memory streams), else null.
    virtual pravik::Array<uint8_t>* get_StoredBytes() { return nullptr; }
    virtual void Dispose();

    System::IO::Stream* get_Inner() { return m_Inner; }

    VaultSettings* m_Settings;
    System::IO::Stream* m_Inner;
};

class VaultMemoryStream final : public VaultStream
{
    PRAVIK_OBJECT(VaultMemoryStream, VaultStream)
public:
    void Ctor(VaultSettings* settings, pravik::Array<uint8_t>* bytes);
    void Store() override;
    bool Exists() override { return false; }
    pravik::Array<uint8_t>* get_StoredBytes() override { return m_Stored; }

    pravik::Array<uint8_t>* m_Stored;
};

class VaultFileStream final : public VaultStream
{
    PRAVIK_OBJECT(VaultFileStream, VaultStream)
public:
    // Reading a missing file raises FileNotFoundException.
    void Ctor(VaultSettings* settings, bool forWriting);
    void Store() override;
    bool Exists() override;
    void Dispose() override;

    // The bufferMode 1 buffer beside the target, and the file a store
    // writes before it takes the target's name.
    static constexpr const char* kBufferSuffix = ".vaultbuffer";
    static constexpr const char* kStoreSuffix = ".vaultstore";

    bool m_Writing;

    // The memory buffer of the last file writer, kept for the next one so
    // that periodic saves do not grow a new buffer each time (at most one,
    // up to kSpareLimit bytes; writers run on the main thread only).
    static System::IO::MemoryStream* s_Spare;
    static constexpr int32_t kSpareLimit = 16 << 20;
};

class VaultPlayerPrefsStream final : public VaultStream
{
    PRAVIK_OBJECT(VaultPlayerPrefsStream, VaultStream)
public:
    // Invalid Base64 under the key raises FormatException.
    void Ctor(VaultSettings* settings, bool forWriting);
    void Store() override;
    bool Exists() override;

    // The key's bytes exactly as they were stored (zero bytes included).
    static pravik::Array<uint8_t>* ReadKey(System::String* key);
};

class VaultResourcesStream final : public VaultStream
{
    PRAVIK_OBJECT(VaultResourcesStream, VaultStream)
public:
    // A missing asset is logged and raises FileNotFoundException.
    void Ctor(VaultSettings* settings, bool forWriting);
    void Store() override;
    bool Exists() override;

    static constexpr const char* kExtension = ".bytes";
    // The asset's path in the resources: the folder and the file name, no
    // extension, no leading "/".
    static System::String* ResourcePath(VaultSettings* settings);
};

} // namespace game
