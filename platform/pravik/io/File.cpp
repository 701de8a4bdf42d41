/*
 * Implements file, folder and path operations on POSIX calls and std::filesystem. Managed paths
 * are turned into UTF-8 first, and failed system calls are mostly turned into exceptions by
 * ThrowIo. FileStream owns a descriptor from Ctor until Close; File's whole-file reads and writes
 * and StreamWriter are built on it and so share its open modes and error handling. File and
 * Directory otherwise work by path and keep no state between calls. Most of the Path methods work
 * on the text alone, without looking at the disk.
 */
#include "platform/pravik/io/File.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace System::IO
{

namespace
{
// The names and values repeat the enums in File.h and have to be kept in step with them.
const pravik::EnumValue kFileModeNames[] = {{"CreateNew", 1},    {"Create", 2},   {"Open", 3},
                                            {"OpenOrCreate", 4}, {"Truncate", 5}, {"Append", 6}};
const pravik::EnumValue kFileAttributeNames[] = {{"ReadOnly", 1},   {"Hidden", 2},   {"System", 4},
                                                 {"Directory", 16}, {"Archive", 32}, {"Normal", 128}};

// Common entry check for paths. The argument name in the exception is "path" even when the
// caller's parameter is a source or a destination.
std::string Utf8(String* path)
{
    if (!path)
        pravik::ThrowArgumentNull("path");
    std::string text = path->ToUtf8();
    if (text.empty())
        pravik::ThrowArgument("The path is empty.", "path");
    return text;
}

// Chooses the exception class from an errno value: ENOENT gives FileNotFoundException, ENOTDIR
// gives DirectoryNotFoundException, and the rest give a plain IOException. Directory's methods
// pass ENOTDIR on purpose when a missing folder should be reported as such.
[[noreturn]] void ThrowIo(const std::string& path, int error)
{
    std::string message = std::string(std::strerror(error)) + ": '" + path + "'";
    if (error == ENOENT)
        pravik::Throw(pravik::NewException<FileNotFoundException>(message.c_str()));
    if (error == ENOTDIR)
        pravik::Throw(pravik::NewException<DirectoryNotFoundException>(message.c_str()));
    pravik::Throw(pravik::NewException<IOException>(message.c_str()));
}

pravik::Array<String*>* ToArray(std::vector<std::string>& names)
{
    // Directory iteration has no defined order, so sorting makes the result repeatable. It sorts
    // the caller's vector in place and compares bytes, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    auto* out = pravik::Array<String*>::New(static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        out->Data()[i] = String::New(names[i]);
    return out;
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Index of the last separator, or -1 without one. GetFileName relies on the -1: adding 1 gives 0,
// the start of the path.
int32_t LastSeparator(String* path)
{
    for (int32_t i = path->Length() - 1; i >= 0; --i)
    {
        if (IsSeparator(path->Chars()[i]))
            return i;
    }
    return -1;
}
} // namespace

PRAVIK_DEFINE_CLASS(FileNotFoundException, {.nameSpace = "System.IO",
                                            .name = "FileNotFoundException",
                                            .flags = pravik::kTypePublic | pravik::kTypeSerializable});
PRAVIK_DEFINE_CLASS(DirectoryNotFoundException, {.nameSpace = "System.IO",
                                                 .name = "DirectoryNotFoundException",
                                                 .flags = pravik::kTypePublic | pravik::kTypeSerializable});
PRAVIK_DEFINE_ENUM(FileMode, {.nameSpace = "System.IO",
                              .name = "FileMode",
                              .enumBase = &pravik::ClassOf<int32_t>,
                              .enumValues = kFileModeNames});
PRAVIK_DEFINE_ENUM(FileAttributes, {.nameSpace = "System.IO",
                                    .name = "FileAttributes",
                                    .flags = pravik::kTypePublic,
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kFileAttributeNames});
PRAVIK_DEFINE_CLASS(StreamWriter,
                    {.nameSpace = "System.IO", .name = "StreamWriter", .flags = pravik::kTypePublic});
PRAVIK_DEFINE_CLASS(FileStream,
                    {.nameSpace = "System.IO", .name = "FileStream", .flags = pravik::kTypePublic});
// Sealed and abstract together is how .NET metadata marks a static class; Directory and Path below
// do the same.
PRAVIK_DEFINE_CLASS(File, {.nameSpace = "System.IO",
                           .name = "File",
                           .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});
PRAVIK_DEFINE_CLASS(Directory, {.nameSpace = "System.IO",
                                .name = "Directory",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});
PRAVIK_DEFINE_CLASS(Path, {.nameSpace = "System.IO",
                           .name = "Path",
                           .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

// ---- FileStream ----------------------------------------------------------------

void FileStream::Ctor(String* path, FileMode mode)
{
    std::string name = Utf8(path);
    // O_CLOEXEC keeps the descriptor from being inherited by programs started through exec.
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case FileMode::Open:
        flags |= O_RDONLY;
        break;
    case FileMode::CreateNew:
        // O_EXCL makes the existence check and the creation one step, so an existing file fails
        // with EEXIST and raises IOException.
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case FileMode::Truncate:
        // Without O_CREAT a missing file is an error here, unlike with Create.
        flags |= O_RDWR | O_TRUNC;
        break;
    case FileMode::OpenOrCreate:
    case FileMode::Append:
        // These two modes keep the existing contents; they differ only in the starting position
        // set below.
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        pravik::ThrowArgumentOutOfRange("mode");
    }
    // 0644 applies only when the file is created, and the process umask can take bits away from
    // it.
    int fd = ::open(name.c_str(), flags, 0644);
    if (fd < 0)
        ThrowIo(name, errno);
    m_Path = path;
    m_Descriptor = fd;
    // The end is sought once, at opening. O_APPEND is not set, so a later Seek changes where
    // writes land.
    if (mode == FileMode::Append)
        ::lseek(fd, 0, SEEK_END);
}

// Gate for the methods that use the descriptor: after Close they raise ObjectDisposedException
// instead of passing -1 to a system call.
int32_t FileStream::Descriptor() const
{
    if (m_Descriptor < 0)
        pravik::ThrowObjectDisposed("FileStream");
    return m_Descriptor;
}

int32_t FileStream::Read(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    int fd = Descriptor();
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    // The sum is widened to 64 bits so that a large offset plus count cannot wrap round and pass
    // the check.
    if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->get_Length())
        pravik::ThrowArgument("Offset and length were out of bounds for the array.");
    // Repeats only when a signal interrupted the call before any data came (EINTR). A result of 0
    // means the end of the file for a nonzero count, and a short result is returned as it is, so
    // callers that need an exact count have to loop.
    for (;;)
    {
        ssize_t n = ::read(fd, buffer->Data() + offset, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            ThrowIo(m_Path->ToUtf8(), errno);
    }
}

void FileStream::Write(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    int fd = Descriptor();
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->get_Length())
        pravik::ThrowArgument("Offset and length were out of bounds for the array.");
    const uint8_t* at = buffer->Data() + offset;
    size_t left = static_cast<size_t>(count);
    // write may accept only part of the data. With 10 bytes to write and 6 taken, at moves on by 6
    // and the next pass writes the remaining 4. A count of 0 makes no system call.
    while (left > 0)
    {
        ssize_t n = ::write(fd, at, left);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowIo(m_Path->ToUtf8(), errno);
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    // An origin other than Begin or Current counts as the end.
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(Descriptor(), offset, whence);
    if (at < 0)
        ThrowIo(m_Path->ToUtf8(), errno);
    return at;
}

int64_t FileStream::get_Length()
{
    struct stat info;
    // Asks the open descriptor, not the path, so the size is right even if the file has been
    // renamed since.
    if (::fstat(Descriptor(), &info) != 0)
        ThrowIo(m_Path->ToUtf8(), errno);
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    // Moving by 0 from the current position changes nothing and returns the offset.
    return ::lseek(Descriptor(), 0, SEEK_CUR);
}

void FileStream::FlushToDisk()
{
    if (::fsync(Descriptor()) != 0)
        ThrowIo(m_Path->ToUtf8(), errno);
}

void FileStream::Close()
{
    if (m_Descriptor >= 0)
    {
        ::close(m_Descriptor);
        // Makes a second Close do nothing. Otherwise it could close an unrelated file that had
        // since been given the same descriptor number.
        m_Descriptor = -1;
    }
}

// ---- File ------------------------------------------------------------------------

bool File::Exists(String* path)
{
    if (String::IsNullOrEmpty(path))
        return false;
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as existing, while a folder
    // does not. A failed stat, for whatever reason, reads as false.
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

DateTime File::GetLastWriteTimeUtc(String* path)
{
    if (!path)
        pravik::ThrowArgumentNull("path");
    struct stat info;
    if (::stat(path->ToUtf8().c_str(), &info) != 0)
        ThrowIo(path->ToUtf8(), errno);
    // Ticks are 100 ns long, hence the division: 500,000,000 ns adds 5,000,000 ticks. The epoch
    // offset then moves the count from the Unix epoch to DateTime's own origin.
    int64_t ticks = int64_t(info.st_mtim.tv_sec) * TimeSpan::kTicksPerSecond + info.st_mtim.tv_nsec / 100;
    return DateTime::FromTicks(ticks + DateTime::kUnixEpochTicks, DateTimeKind::Utc);
}

pravik::Array<uint8_t>* File::ReadAllBytes(String* path)
{
    auto* stream = pravik::New<FileStream>(path, FileMode::Open);
    pravik::Array<uint8_t>* bytes = nullptr;
    pravik::TryFinally(
        [&]
        {
            int64_t length = stream->get_Length();
            // The limit lies below the int32_t maximum, so the narrowing casts that follow keep
            // their value.
            if (length > 0x7FFFFFC7)
                pravik::Throw(pravik::NewException<IOException>("The file is too long."));
            bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(length));
            int32_t got = 0;
            while (got < length)
            {
                int32_t n = stream->Read(bytes, got, static_cast<int32_t>(length) - got);
                // The file can shrink after its length was taken. The loop then stops early, and
                // the check below raises rather than return an array with an unfilled tail.
                if (n <= 0)
                    break;
                got += n;
            }
            if (got < length)
                pravik::Throw(pravik::NewException<EndOfStreamException>());
        },
        [&] { stream->Close(); });
    return bytes;
}

void File::WriteAllBytes(String* path, pravik::Array<uint8_t>* bytes)
{
    // Checked before the stream is opened, because FileMode::Create would already have emptied an
    // existing file.
    if (!bytes)
        pravik::ThrowArgumentNull("bytes");
    auto* stream = pravik::New<FileStream>(path, FileMode::Create);
    pravik::TryFinally([&] { stream->Write(bytes, 0, static_cast<int32_t>(bytes->get_Length())); },
                       [&] { stream->Close(); });
}

String* File::ReadAllText(String* path)
{
    pravik::Array<uint8_t>* bytes = ReadAllBytes(path);
    const char* data = reinterpret_cast<const char*>(bytes->Data());
    size_t length = bytes->get_Length();
    // The length test comes first so that memcmp never reads past a file shorter than three bytes.
    if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
    {
        data += 3;
        length -= 3;
    }
    return String::New(std::string_view(data, length));
}

StreamWriter* File::CreateText(String* path)
{
    return pravik::New<StreamWriter>(path);
}

void File::Copy(String* source, String* destination, bool overwrite)
{
    std::string from = Utf8(source);
    std::string to = Utf8(destination);
    struct stat info;
    if (::stat(from.c_str(), &info) != 0)
        ThrowIo(from, errno);
    // A folder or a device is refused with the EISDIR text, which ThrowIo raises as IOException.
    if (!S_ISREG(info.st_mode))
        ThrowIo(from, EISDIR);
    // The no-overwrite rule is enforced here; the copy below is told to overwrite in either case.
    if (!overwrite && ::stat(to.c_str(), &info) == 0)
        pravik::Throw(pravik::NewException<IOException>(
            ("Cannot create a file when that file already exists: '" + to + "'").c_str()));
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        ThrowIo(to, error.value());
}

FileAttributes File::GetAttributes(String* path)
{
    std::string name = Utf8(path);
    struct stat info;
    if (::stat(name.c_str(), &info) != 0)
        ThrowIo(name, errno);
    int32_t bits = 0;
    if (S_ISDIR(info.st_mode))
        bits |= int32_t(FileAttributes::Directory);
    // Only the owner's write bit decides: mode 0444 reads as ReadOnly, 0644 does not.
    if ((info.st_mode & S_IWUSR) == 0)
        bits |= int32_t(FileAttributes::ReadOnly);
    String* leaf = Path::GetFileName(path);
    // The length test keeps "." itself from counting as hidden. A path that ends in a separator
    // has an empty leaf and is not hidden either.
    if (leaf->Length() > 1 && leaf->Chars()[0] == u'.')
        bits |= int32_t(FileAttributes::Hidden);
    // Normal stands for the absence of the other bits and is not combined with them.
    return bits == 0 ? FileAttributes::Normal : FileAttributes(bits);
}

void File::SetAttributes(String* path, FileAttributes attributes)
{
    std::string name = Utf8(path);
    struct stat info;
    if (::stat(name.c_str(), &info) != 0)
        ThrowIo(name, errno);
    // Drops the file type bits and keeps the permission and special bits for chmod.
    mode_t mode = info.st_mode & 07777;
    // Setting ReadOnly removes write permission for everyone, while clearing it gives it back to
    // the owner alone: 0664 becomes 0444, then 0644. Other attribute bits are ignored.
    if ((int32_t(attributes) & int32_t(FileAttributes::ReadOnly)) != 0)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(name.c_str(), mode) != 0)
        ThrowIo(name, errno);
}

void File::Delete(String* path)
{
    std::string name = Utf8(path);
    if (::unlink(name.c_str()) != 0 && errno != ENOENT)
        ThrowIo(name, errno);
}

void File::Replace(String* source, String* destination)
{
    std::string from = Utf8(source);
    std::string to = Utf8(destination);
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowIo(from, errno);
}

void File::Move(String* source, String* destination)
{
    std::string from = Utf8(source);
    std::string to = Utf8(destination);
    struct stat info;
    // rename would silently replace an existing file, so the destination is looked up first.
    // Replace leaves this check out because overwriting is its purpose.
    if (::stat(to.c_str(), &info) == 0)
        pravik::Throw(pravik::NewException<IOException>(
            ("Cannot create a file when that file already exists: '" + to + "'").c_str()));
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowIo(from, errno);
}

// ---- Directory -------------------------------------------------------------------

bool Directory::Exists(String* path)
{
    if (String::IsNullOrEmpty(path))
        return false;
    struct stat info;
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(String* path)
{
    std::string name = Utf8(path);
    std::error_code error;
    // Creates missing parent folders too. A folder that already exists is no error.
    std::filesystem::create_directories(name, error);
    if (error)
        ThrowIo(name, error.value());
}

void Directory::Delete(String* path, bool recursive)
{
    std::string name = Utf8(path);
    std::error_code error;
    // A missing path and a path to a file both give false, and both are reported as
    // DirectoryNotFoundException.
    if (!std::filesystem::is_directory(name, error))
        ThrowIo(name, ENOTDIR);
    if (recursive)
        std::filesystem::remove_all(name, error);
    else
        std::filesystem::remove(name, error);
    if (error)
        ThrowIo(name, error.value());
}

void Directory::Move(String* source, String* destination)
{
    std::string from = Utf8(source);
    std::string to = Utf8(destination);
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowIo(from, errno);
}

pravik::Array<String*>* Directory::GetFiles(String* path, String* searchPattern)
{
    std::string name = Utf8(path);
    // A null pattern matches every name.
    std::string pattern = searchPattern ? searchPattern->ToUtf8() : "*";
    std::error_code error;
    std::vector<std::string> found;
    // The error_code forms end the loop instead of throwing, so a failure to open the folder or to
    // step forward is raised after it.
    for (std::filesystem::directory_iterator it(name, error), end; !error && it != end; it.increment(error))
    {
        std::string leaf = it->path().filename().string();
        // The pattern is tested against the name without its folder. With flags 0, "*" also
        // matches names that start with a dot.
        if (it->is_regular_file() && ::fnmatch(pattern.c_str(), leaf.c_str(), 0) == 0)
            found.push_back(it->path().string());
    }
    // A missing folder gives ENOENT, which ThrowIo would report as a missing file; ENOTDIR selects
    // the folder exception.
    if (error)
        ThrowIo(name, error.value() == ENOENT ? ENOTDIR : error.value());
    return ToArray(found);
}

pravik::Array<String*>* Directory::GetDirectories(String* path)
{
    std::string name = Utf8(path);
    std::error_code error;
    std::vector<std::string> found;
    for (std::filesystem::directory_iterator it(name, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_directory())
            found.push_back(it->path().string());
    }
    if (error)
        ThrowIo(name, error.value() == ENOENT ? ENOTDIR : error.value());
    return ToArray(found);
}

// ---- Path ------------------------------------------------------------------------

String* Path::GetDirectoryName(String* path)
{
    if (!path)
        return nullptr;
    int32_t at = LastSeparator(path);
    if (at < 0)
        return String::Empty();
    // The root folder keeps its separator.
    return at == 0 ? path->Substring(0, 1) : path->Substring(0, at);
}

String* Path::GetFileName(String* path)
{
    if (!path)
        return nullptr;
    // Without a separator this starts at 0 and returns the whole path; "a/b/" gives an empty name.
    return path->Substring(LastSeparator(path) + 1);
}

String* Path::GetFileNameWithoutExtension(String* path)
{
    String* leaf = GetFileName(path);
    if (!leaf)
        return nullptr;
    // Only the last dot counts, so "a.tar.gz" gives "a.tar". A name such as ".profile" has its dot
    // at 0 and gives an empty string.
    int32_t dot = leaf->LastIndexOf(u'.');
    return dot < 0 ? leaf : leaf->Substring(0, dot);
}

String* Path::GetExtension(String* path)
{
    String* leaf = GetFileName(path);
    if (!leaf)
        return nullptr;
    int32_t dot = leaf->LastIndexOf(u'.');
    // A dot at the very end is not an extension: "name." gives an empty string, "a.tar.gz" gives
    // ".gz".
    return dot < 0 || dot == leaf->Length() - 1 ? String::Empty() : leaf->Substring(dot);
}

String* Path::Combine(String* a, String* b)
{
    if (!a)
        pravik::ThrowArgumentNull("path1");
    if (!b)
        pravik::ThrowArgumentNull("path2");
    // A leading separator is what counts as rooted here, and a is then dropped: "a" with "/b"
    // gives "/b".
    if (b->Length() > 0 && IsSeparator(b->Chars()[0]))
        return b;
    if (a->Length() == 0)
        return b;
    if (IsSeparator(a->Chars()[a->Length() - 1]))
        return String::Concat(a, b);
    return String::Concat(a, String::New("/"), b);
}

String* Path::GetFullPath(String* path)
{
    std::string name = Utf8(path);
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(name, error);
    if (error)
        ThrowIo(name, error.value());
    // Normalizing works on the text alone, so ".." removes the part before it even where that part
    // is a symbolic link.
    std::string text = full.lexically_normal().string();
    // A folder's trailing separator stays, as the caller wrote it.
    if (text.size() > 1 && text.back() == '/' && name.back() != '/')
        text.pop_back();
    return String::New(text);
}

String* Path::GetRandomFileName()
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both bounds are inclusive and sizeof counts the terminating null, so the last valid index is
    // sizeof - 2, here 35.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kCharacters) - 2);
    // Starts as twelve dots; the loop skips index 8, which leaves the dot between the eight
    // characters and the three.
    std::string name(12, '.');
    for (size_t i = 0; i < name.size(); ++i)
        if (i != 8)
            name[i] = kCharacters[pick(source)];
    return String::New(name);
}

// ---- StreamWriter ----------------------------------------------------------------

void StreamWriter::Ctor(String* path)
{
    pravik::Object::Ctor();
    // Opening the file here means that a bad path raises at construction, not at the first write.
    m_Stream = pravik::New<FileStream>(path, FileMode::Create);
}

void StreamWriter::Write(String* text)
{
    // Tested before the empty-text shortcut, so writing an empty string after Close raises too.
    if (!m_Stream)
        pravik::ThrowObjectDisposed("StreamWriter");
    if (!text || text->Length() == 0)
        return;
    std::string bytes = text->ToUtf8();
    auto* buffer = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    std::memcpy(buffer->Data(), bytes.data(), bytes.size());
    // Goes straight to the file with no buffer in between, which is why Flush has nothing to do.
    m_Stream->Write(buffer, 0, static_cast<int32_t>(bytes.size()));
}

void StreamWriter::WriteLine(String* text)
{
    // Null or empty text writes nothing here, so the line consists of the "\n" alone.
    Write(text);
    Write(String::New("\n"));
}

void StreamWriter::Close()
{
    if (m_Stream)
        m_Stream->Close();
    // Write recognises a closed writer by this null, and a second Close finds nothing to close.
    m_Stream = nullptr;
}

} // namespace System::IO
