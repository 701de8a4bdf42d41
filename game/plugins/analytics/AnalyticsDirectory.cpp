/*
 * Stores the analytics client's files in two layers. AnalyticsDirectory joins a name to its
 * folder, calls the file system it was given and swallows managed exceptions in most of its
 * operations; DiskFileSystem does the disk work and lets failures out as exceptions. The three
 * write methods of the disk build their bytes in memory and meet in WriteWhole, and its two text
 * readers meet in ReadUtf8. A directory's only state is its path and its file system, both set in
 * Ctor.
 */
#include "game/plugins/analytics/AnalyticsDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/io/File.h"

namespace game
{

PRAVIK_DEFINE_CLASS(DiskFileSystem, {.image = kGameImage, .name = "DiskFileSystem"});
PRAVIK_DEFINE_CLASS(AnalyticsDirectory, {.image = kGameImage, .name = "AnalyticsDirectory"});

namespace
{
using System::String;

// Raises a managed IOException because the guards in AnalyticsDirectory catch
// pravik::ManagedException. It does not return, so callers need no code after it.
[[noreturn]] void Fail(const std::string& what, const std::string& path)
{
    std::string message = what + " '" + path + "': " + std::strerror(errno);
    pravik::Throw(pravik::NewException<System::IO::IOException>(message.c_str()));
}

// Replaces the file in one step: the bytes go to a temporary file beside
// it, which is then renamed over it.
void WriteWhole(String* path, const void* data, size_t size)
{
    std::string target = String::ToUtf8(pravik::NotNull(path));
    // mkstemp needs the six X's at the end and overwrites them in place, so this string holds the
    // real temporary name afterwards. Sharing the target's folder keeps both names on one file
    // system, which rename requires.
    std::string temporary = target + ".XXXXXX";
    int fd = ::mkstemp(temporary.data()); // owner-only, 0600
    if (fd < 0)
        Fail("Cannot write", target);
    const char* at = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0)
    {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, the loop continues with
        // the remaining 5904. An interrupted call is repeated, and a result of 0 counts as failure
        // so the loop cannot spin forever.
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ::close(fd);
            ::unlink(temporary.c_str());
            Fail("Cannot write", target);
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    // close comes first because it can still report a failed write. If it fails, the rename is not
    // tried and the target keeps its old content.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        Fail("Cannot write", target);
    }
}

void AppendUtf8(std::string& out, String* text)
{
    // Null adds nothing, so a null line is written as an empty line and a null text as an empty
    // file.
    if (text != nullptr)
        out += text->ToUtf8();
}

// The file's text, less a UTF-8 byte-order mark.
std::string ReadUtf8(String* path)
{
    pravik::Array<uint8_t>* bytes = System::IO::File::ReadAllBytes(path);
    std::string text(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}
} // namespace

void DiskFileSystem::DeleteDirectory(String* path, bool recursive)
{
    System::IO::Directory::Delete(path, recursive);
}

bool DiskFileSystem::DirectoryExists(String* path)
{
    return path != nullptr && System::IO::Directory::Exists(path);
}

void DiskFileSystem::CreateDirectory(String* path)
{
    std::string full = String::ToUtf8(pravik::NotNull(path));
    // Each missing folder made owner-only, parents first.
    for (size_t at = 1; at <= full.size(); ++at)
    {
        // A part ends at a slash or at the end of the path: "/a/b" makes "/a", then "/a/b".
        // Starting at 1 keeps a leading slash from yielding an empty part.
        if (at != full.size() && full[at] != '/')
            continue;
        std::string part = full.substr(0, at);
        // EEXIST is accepted so that parents already there do not stop the walk; they keep the
        // mode they have.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            Fail("Cannot create the folder", part);
    }
}

pravik::Array<String*>* DiskFileSystem::GetDirectories(String* path)
{
    return System::IO::Directory::GetDirectories(path);
}

pravik::Array<String*>* DiskFileSystem::GetFiles(String* path)
{
    return System::IO::Directory::GetFiles(path, String::New("*"));
}

bool DiskFileSystem::FileExists(String* path)
{
    return path != nullptr && path->get_Length() != 0 && System::IO::File::Exists(path);
}

void DiskFileSystem::DeleteFile(String* path)
{
    System::IO::File::Delete(path);
}

pravik::Array<String*>* DiskFileSystem::ReadAllLines(String* path)
{
    // A line ends at "\n", "\r" or "\r\n", and the text after the last ending counts only if it is
    // not empty. So "a\r\n\r\nb\n" gives "a", "" and "b", with no empty line at the end.
    std::string text = ReadUtf8(path);
    auto* lines = pravik::New<System::Collections::Generic::List<String*>>();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines->Add(String::New(std::string_view(text).substr(start, i - start)));
        // Steps over the second half of a "\r\n" pair, which would otherwise count as an extra
        // empty line. It must happen before start is set from i.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines->Add(String::New(std::string_view(text).substr(start)));
    return lines->ToArray();
}

String* DiskFileSystem::ReadAllText(String* path)
{
    return String::New(ReadUtf8(path));
}

void DiskFileSystem::WriteAllBytes(String* path, pravik::Array<uint8_t>* bytes)
{
    pravik::NotNull(bytes);
    WriteWhole(path, bytes->Data(), bytes->Length());
}

void DiskFileSystem::WriteAllLines(String* path, pravik::Array<String*>* lines)
{
    std::string text;
    // The null check sits in the loop condition, so a null array throws before the file is
    // touched. An empty array writes an empty file.
    for (uint32_t i = 0; i < pravik::NotNull(lines)->Length(); ++i)
    {
        AppendUtf8(text, lines->Data()[i]);
        text += '\n';
    }
    WriteWhole(path, text.data(), text.size());
}

void DiskFileSystem::WriteAllText(String* path, String* text)
{
    std::string bytes;
    AppendUtf8(bytes, text);
    WriteWhole(path, bytes.data(), bytes.size());
}

void AnalyticsDirectory::Ctor(pravik::Object* files, String* folder)
{
    // Only a non-null object of the wrong type is refused here; a null one gets through and is
    // caught by the check in Files() at each use.
    if (files != nullptr && dynamic_cast<AnalyticsFileSystem*>(files) == nullptr)
        pravik::ThrowArgument("The object is no analytics file system.", "fileSystem");
    fileSystem = files;
    path = folder;
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(String::Concat(String::New("Analytics: data folder "), path));
    try
    {
        // Files() reads the fileSystem field, so both fields must be set before this point. A
        // folder that cannot be made does not stop construction.
        if (!Files()->DirectoryExists(path))
            Files()->CreateDirectory(path);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

AnalyticsFileSystem* AnalyticsDirectory::Files()
{
    // AnalyticsFileSystem does not derive from pravik::Object, so the field holds the managed
    // object and this cast crosses over to its interface on each call.
    return pravik::NotNull(dynamic_cast<AnalyticsFileSystem*>(fileSystem));
}

String* AnalyticsDirectory::Combine(String* folder, String* name)
{
    pravik::NotNull(folder);
    pravik::NotNull(name);
    // "/data" and "a.txt" give "/data/a.txt", as do "/data/" and "a.txt", while "/x" is returned
    // as it is. The empty-folder test below must stay ahead of the read of the last character.
    if (name->get_Length() > 0 && name->Chars()[0] == u'/')
        return name;
    if (folder->get_Length() == 0)
        return name;
    char16_t last = folder->Chars()[folder->get_Length() - 1];
    if (last == u'/' || last == u'\\')
        return String::Concat(folder, name);
    return String::Concat(folder, String::New("/"), name);
}

String* AnalyticsDirectory::get_Name()
{
    return System::IO::Path::GetFileName(path);
}

AnalyticsDirectory* AnalyticsDirectory::Subdirectory(String* name)
{
    // The new object shares this one's file system, and its Ctor creates the folder, so merely
    // asking for a subdirectory makes it on disk. The join is not guarded here, unlike in the read
    // and write methods.
    return pravik::New<AnalyticsDirectory>(fileSystem, Combine(path, name));
}

pravik::Array<String*>* AnalyticsDirectory::GetDirectories()
{
    try
    {
        return Files()->GetDirectories(path);
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}

String* AnalyticsDirectory::FilePath(String* name)
{
    return Combine(path, name);
}

void AnalyticsDirectory::WriteAllBytes(String* name, pravik::Array<uint8_t>* bytes)
{
    try
    {
        Files()->WriteAllBytes(Combine(path, name), bytes);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

void AnalyticsDirectory::WriteAllLines(String* name, pravik::Array<String*>* lines)
{
    try
    {
        String* file = Combine(path, name);
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(String::New("Analytics: writing "), file));
        Files()->WriteAllLines(file, lines);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

void AnalyticsDirectory::WriteAllText(String* name, String* text)
{
    try
    {
        String* file = Combine(path, name);
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(String::New("Analytics: writing "), file));
        Files()->WriteAllText(file, text);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

pravik::Array<String*>* AnalyticsDirectory::ReadAllLines(String* name)
{
    try
    {
        // Null means the read failed, while an empty file gives an empty array, so callers can
        // tell the two apart.
        return Files()->ReadAllLines(Combine(path, name));
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}

String* AnalyticsDirectory::ReadAllText(String* name)
{
    try
    {
        return Files()->ReadAllText(Combine(path, name));
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}

bool AnalyticsDirectory::FileExists(String* name)
{
    try
    {
        return Files()->FileExists(Combine(path, name));
    }
    catch (const pravik::ManagedException&)
    {
        return false;
    }
}

void AnalyticsDirectory::DeleteSubdirectory(String* name)
{
    try
    {
        String* folder = Combine(path, name);
        if (!Files()->DirectoryExists(folder))
            return;
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(String::New("Analytics: deleting "), folder));
        Files()->DeleteDirectory(folder, true);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

void AnalyticsDirectory::DeleteFiles()
{
    pravik::Array<String*>* files = Files()->GetFiles(path);
    for (uint32_t i = 0; files != nullptr && i < files->Length(); ++i)
    {
        try
        {
            Files()->DeleteFile(files->Data()[i]);
        }
        catch (const pravik::ManagedException&)
        {
        }
    }
}

void AnalyticsDirectory::Delete()
{
    // Files go one by one first, so those that can be deleted are gone even if removing the whole
    // folder then fails.
    DeleteFiles();
    try
    {
        if (Files()->DirectoryExists(path))
            Files()->DeleteDirectory(path, true);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

} // namespace game
