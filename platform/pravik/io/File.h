#pragma once
// System.IO's file and folder API as the class library offers it: File,
// Directory, Path and FileStream, over POSIX. Paths are "/" separated.
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/io/MemoryStream.h"

namespace System::IO
{

PRAVIK_EXCEPTION_CLASS(FileNotFoundException, IOException, "Unable to find the specified file.");
PRAVIK_EXCEPTION_CLASS(DirectoryNotFoundException, IOException, "Could not find a part of the path.");

enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6
};
PRAVIK_ENUM(FileMode);

// The attribute bits of a file or folder. On POSIX only ReadOnly (no write
// permission), Hidden (a leading '.') and Directory are read, and only
// ReadOnly is written; a file without any reads as Normal.
enum class FileAttributes : int32_t
{
    ReadOnly = 1,
    Hidden = 2,
    System = 4,
    Directory = 16,
    Archive = 32,
    Normal = 128
};
PRAVIK_ENUM(FileAttributes);

class FileStream final : public Stream
{
    PRAVIK_OBJECT(FileStream, Stream)
public:
    // Open reads (FileNotFoundException when missing); Create, Append and
    // OpenOrCreate read and write, creating the file. The folder must exist
    // (DirectoryNotFoundException).
    void Ctor(String* path, FileMode mode);

    int32_t Read(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override { Seek(value, SeekOrigin::Begin); }
    // Flush(true): the bytes reach the disk before it returns.
    void FlushToDisk();
    void Close() override;
    String* get_Name() { return m_Path; }

    String* m_Path;
    int32_t m_Descriptor; // -1 once closed

private:
    int32_t Descriptor() const;
};

class File final : public pravik::Object
{
    PRAVIK_OBJECT(File, pravik::Object)
public:
    static bool Exists(String* path);
    static pravik::Array<uint8_t>* ReadAllBytes(String* path);
    // Creates or replaces the file.
    static void WriteAllBytes(String* path, pravik::Array<uint8_t>* bytes);
    // UTF-8; a byte-order mark at the start is dropped.
    static String* ReadAllText(String* path);
    // A writer over a new or emptied file, UTF-8 without a byte-order mark.
    static class StreamWriter* CreateText(String* path);
    // IOException when the destination exists and overwrite is false.
    static void Copy(String* source, String* destination, bool overwrite);
    // Of a file or a folder (FileNotFoundException when it is missing).
    static FileAttributes GetAttributes(String* path);
    static void SetAttributes(String* path, FileAttributes attributes);
    // A missing file is no error.
    static void Delete(String* path);
    // Renames over an existing destination in one step.
    static void Replace(String* source, String* destination);
    // IOException when the destination exists.
    static void Move(String* source, String* destination);
    // When the file's contents last changed (FileNotFoundException when it
    // is missing).
    static DateTime GetLastWriteTimeUtc(String* path);
};

class Directory final : public pravik::Object
{
    PRAVIK_OBJECT(Directory, pravik::Object)
public:
    static bool Exists(String* path);
    static void CreateDirectory(String* path);
    static void Delete(String* path, bool recursive);
    static void Move(String* source, String* destination);
    // Full paths of the top level's files (or folders), sorted; the pattern
    // takes "*" and "?" wildcards.
    static pravik::Array<String*>* GetFiles(String* path, String* searchPattern);
    static pravik::Array<String*>* GetDirectories(String* path);
};

class Path final : public pravik::Object
{
    PRAVIK_OBJECT(Path, pravik::Object)
public:
    // "" for a path without a folder part; both "/" and "\" separate.
    static String* GetDirectoryName(String* path);
    static String* GetFileName(String* path);
    static String* GetFileNameWithoutExtension(String* path);
    // From the last "." of the last component, dot included; "" without one.
    static String* GetExtension(String* path);
    // b itself when it is rooted, else a and b with one separator between.
    static String* Combine(String* a, String* b);
    // The path made absolute against the working folder, "." and ".."
    // parts resolved.
    static String* GetFullPath(String* path);
    // Eight lower-case letters or digits, a dot and three more, drawn from
    // the system's random source (no file is made).
    static String* GetRandomFileName();
    static constexpr char16_t DirectorySeparatorChar = u'/';
    static constexpr char16_t AltDirectorySeparatorChar = u'/';
};

// Text written to a file as UTF-8.
class StreamWriter final : public pravik::Object
{
    PRAVIK_OBJECT(StreamWriter, pravik::Object)
public:
    void Ctor(String* path);
    void Write(String* text);
    void WriteLine(String* text);
    void Flush() {}
    // Closing twice is no error; writing after it raises ObjectDisposedException.
    void Close();

    FileStream* m_Stream;
};

} // namespace System::IO
