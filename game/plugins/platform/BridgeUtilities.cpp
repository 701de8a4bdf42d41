/*
 * Gives static helpers for files and folders, relative addresses, scene paths, array conversion,
 * key paths, enum flags, a process-wide event and a table of float arguments. The file helpers
 * hand straight over to System::IO, except Rename, which guards its delete and move. CopyDirectory
 * sends its files through CopyFile and calls itself for subfolders, while FindOrCreateAtPath makes
 * missing objects through AddChild, which ends in AttachChild. GetRelativePath parses both
 * addresses, compares their parts and only then decodes the escapes. The state kept between calls
 * is s_Handlers and s_Entries, both null at the start.
 */
#include "game/plugins/platform/BridgeUtilities.h"

#include <string>
#include <vector>

#include "game/plugins/Live.h"
#include "game/plugins/platform/TransformUtility.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Reflection.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
using System::String;
using System::IO::Directory;
using System::IO::File;
using System::IO::FileAttributes;
using System::IO::Path;
using TavroEngine::GameObject;
using TavroEngine::Quaternion;
using TavroEngine::Vector3;

pravik::MethodInfo kBridgeFileMethods[] = {
    PRAVIK_METHOD(BridgeFile, Delete, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, Move, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, Exists, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, ReadAllBytes, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, WriteAllBytes, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, CreateText, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, ReadAllText, kStaticMethod),
    PRAVIK_METHOD(BridgeFile, Rename, kStaticMethod),
};
pravik::MethodInfo kBridgeDirectoryMethods[] = {
    PRAVIK_METHOD(BridgeDirectory, SetAttributesRecursively, kStaticMethod),
    PRAVIK_METHOD(BridgeDirectory, CopyDirectory, kStaticMethod),
    PRAVIK_METHOD(BridgeDirectory, CopyFile, kStaticMethod),
    PRAVIK_METHOD(BridgeDirectory, GetRelativePath, kStaticMethod),
};
// The AttachChild and AddChild overloads are not listed, so this table offers only the two path
// methods to a lookup by name.
pravik::MethodInfo kHierarchyMethods[] = {
    PRAVIK_METHOD(GameObjectHierarchy, GetPath, kStaticMethod),
    PRAVIK_METHOD(GameObjectHierarchy, FindOrCreateAtPath, kStaticMethod),
};
pravik::MethodInfo kDictionaryPathMethods[] = {
    PRAVIK_METHOD(BridgeDictionaryPaths, ContainsKeyPath, kStaticMethod),
    PRAVIK_METHOD(BridgeDictionaryPaths, GetMatchingFlags, kStaticMethod),
};
pravik::MethodInfo kStaticEventMethods[] = {
    PRAVIK_METHOD(BridgeStaticEvent, AddHandler, kStaticMethod),
    PRAVIK_METHOD(BridgeStaticEvent, RemoveHandler, kStaticMethod),
    PRAVIK_METHOD(BridgeStaticEvent, Raise, kStaticMethod),
};
pravik::FieldInfo kStaticEventFields[] = {
    PRAVIK_STATIC_FIELD(BridgeStaticEvent, s_Handlers, pravik::kFieldPrivate),
};
pravik::FieldInfo kFloatRegistryFields[] = {
    PRAVIK_STATIC_FIELD(FloatArgumentRegistry, s_Entries, pravik::kFieldPrivate),
};
pravik::FieldInfo kWrapperFields[] = {
    PRAVIK_FIELD(EnumeratorWrapper, IsFinished, pravik::kFieldPublic),
    PRAVIK_FIELD(EnumeratorWrapper, Inner, pravik::kFieldPublic),
};
pravik::MethodInfo kWrapperMethods[] = {
    PRAVIK_METHOD(EnumeratorWrapper, MoveNext, kVirtualMethod),
    PRAVIK_METHOD(EnumeratorWrapper, get_Current, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(EnumeratorWrapper, Reset, kVirtualMethod),
};
// Holds the address of the getter, not the class itself, so that filling the table does not ask
// for the class during static initialisation.
const pravik::ClassGetter kWrapperInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerator>};
pravik::FieldInfo kTextFlagFields[] = {
    PRAVIK_FIELD(TextFlagRecord, Text, pravik::kFieldPublic),
    PRAVIK_FIELD(TextFlagRecord, Flag, pravik::kFieldPublic),
};
pravik::MethodInfo kTextFlagMethods[] = {
    PRAVIK_METHOD(TextFlagRecord, Set, kPublicMethod),
};

String* BridgeText(const char* text)
{
    return String::New(text);
}

// The path's names between its '/' separators, none empty.
std::vector<String*> HierarchyNames(String* path)
{
    std::vector<String*> names;
    const char16_t* chars = path->Chars();
    const int32_t length = path->Length();
    int32_t start = 0;
    // Runs one step past the last character so that the end closes a name as a '/' does: "/A//B/"
    // gives "A" and "B".
    for (int32_t i = 0; i <= length; ++i)
    {
        if (i < length && chars[i] != u'/')
            continue;
        if (i > start)
            names.push_back(path->Substring(start, i - start));
        start = i + 1;
    }
    return names;
}

// An absolute address as GetRelativePath compares them: a path from the root
// is a file address.
struct RelativeAddress
{
    // Stored in lower case, as the host is, so that GetRelativePath can compare them with a plain
    // `!=`; the segments keep their case and must match exactly.
    std::u16string scheme;
    // Empty for a path from the root and for an address with no "//" after its scheme.
    std::u16string host;
    std::vector<std::u16string> segments; // the path's parts after its first '/'
};

// Digits and signs are accepted only after the first character: "a1" can be a scheme, "1a" cannot.
bool AddressSchemeChar(char16_t c, bool first)
{
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return letter || (!first && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
}

// Works on its own copy and changes only A to Z; letters outside ASCII stay as they are.
std::u16string AddressLower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

RelativeAddress ParseAbsoluteAddress(String* text)
{
    std::u16string all(text->Chars(), size_t(text->Length()));
    RelativeAddress address;
    std::u16string path;
    if (!all.empty() && all[0] == u'/')
    {
        address.scheme = u"file";
        path = all;
    }
    else
    {
        size_t colon = all.find(u':');
        // A colon at position 0 or 1 is refused, so a single letter as in "C:/x" does not count as
        // a scheme and the text is rejected.
        bool scheme = colon != std::u16string::npos && colon > 1;
        for (size_t i = 0; scheme && i < colon; ++i)
            scheme = AddressSchemeChar(all[i], i == 0);
        if (!scheme)
            pravik::Throw(pravik::NewException<System::FormatException>(
                "Invalid URI: The format of the URI could not be determined."));
        address.scheme = AddressLower(all.substr(0, colon));
        path = all.substr(colon + 1);
        if (path.rfind(u"//", 0) == 0)
        {
            size_t end = path.find(u'/', 2);
            address.host =
                AddressLower(path.substr(2, end == std::u16string::npos ? std::u16string::npos : end - 2));
            path = end == std::u16string::npos ? std::u16string(u"/") : path.substr(end);
        }
    }
    // A leading '/' is skipped, since it would otherwise produce an empty first segment.
    size_t start = path.empty() || path[0] != u'/' ? 0 : 1;
    // The step at i == path.size() closes the last segment, so at least one is stored even for an
    // empty path. "/a/b/" gives "a", "b" and an empty one; GetRelativePath needs that last one to
    // see that "b" is a folder.
    for (size_t i = start; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != u'/')
            continue;
        address.segments.push_back(path.substr(start, i - start));
        start = i + 1;
    }
    return address;
}

// The digit's value from 0 to 15, or -1 for any other character; AddressUnescape tells a malformed
// escape by the negative result.
int AddressHexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Percent escapes decoded as UTF-8 bytes; a malformed escape stays as it is.
std::string AddressUnescape(const std::u16string& text)
{
    // Converted to UTF-8 first because an escape stands for one byte: the decoded bytes and the
    // plain characters then form one UTF-8 text, even where a character takes several escapes.
    std::string utf8 = String::NewUtf16(text.data(), int32_t(text.size()))->ToUtf8();
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        // Two characters must follow the '%', and both must be hex digits: "%2" at the end and
        // "%zz" are copied unchanged.
        if (utf8[i] == '%' && i + 2 < utf8.size() && AddressHexValue(char16_t(utf8[i + 1])) >= 0 &&
            AddressHexValue(char16_t(utf8[i + 2])) >= 0)
        {
            // "%20" gives 2 * 16 + 0 = 32, a space. Both digits are skipped and the result is not
            // read again, so "%2541" becomes "%41" and not "A".
            out += char(AddressHexValue(char16_t(utf8[i + 1])) * 16 + AddressHexValue(char16_t(utf8[i + 2])));
            i += 2;
        }
        else
        {
            out += utf8[i];
        }
    }
    return out;
}
} // namespace

PRAVIK_DEFINE_CLASS(BridgeFile, {.image = kGameImage, .name = "BridgeFile", .methods = kBridgeFileMethods});
PRAVIK_DEFINE_CLASS(BridgeDirectory,
                    {.image = kGameImage, .name = "BridgeDirectory", .methods = kBridgeDirectoryMethods});
PRAVIK_DEFINE_CLASS(GameObjectHierarchy,
                    {.image = kGameImage, .name = "GameObjectHierarchy", .methods = kHierarchyMethods});
// Registered by name only: none of the ToArray overloads appears in a method table.
PRAVIK_DEFINE_CLASS(CollectionConversion, {.image = kGameImage, .name = "CollectionConversion"});
PRAVIK_DEFINE_CLASS(BridgeDictionaryPaths, {.image = kGameImage,
                                            .name = "BridgeDictionaryPaths",
                                            .methods = kDictionaryPathMethods});
PRAVIK_DEFINE_CLASS(BridgeStaticEventHandler, {.image = kGameImage,
                                               .name = "BridgeStaticEventHandler",
                                               .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(BridgeStaticEvent, {.image = kGameImage,
                                        .name = "BridgeStaticEvent",
                                        .fields = kStaticEventFields,
                                        .methods = kStaticEventMethods});
PRAVIK_DEFINE_CLASS(FloatArgumentRegistry,
                    {.image = kGameImage, .name = "FloatArgumentRegistry", .fields = kFloatRegistryFields});
PRAVIK_DEFINE_CLASS(EnumeratorWrapper, {.image = kGameImage,
                                        .name = "EnumeratorWrapper",
                                        .interfaces = kWrapperInterfaces,
                                        .fields = kWrapperFields,
                                        .methods = kWrapperMethods});
PRAVIK_DEFINE_CLASS(TextFlagRecord, {.image = kGameImage,
                                     .name = "TextFlagRecord",
                                     .fields = kTextFlagFields,
                                     .methods = kTextFlagMethods});

// Null stands for no handlers, and Raise tests for it before asking for the list.
BridgeStaticEvent::Handler* BridgeStaticEvent::s_Handlers = nullptr;
FloatArgumentRegistry::Entries* FloatArgumentRegistry::s_Entries = nullptr;

// ---- Files ---------------------------------------------------------------------------

void BridgeFile::Delete(String* path)
{
    File::Delete(path);
}

void BridgeFile::Move(String* source, String* target)
{
    File::Move(source, target);
}

bool BridgeFile::Exists(String* path)
{
    return File::Exists(path);
}

pravik::Array<uint8_t>* BridgeFile::ReadAllBytes(String* path)
{
    return File::ReadAllBytes(path);
}

void BridgeFile::WriteAllBytes(String* path, pravik::Array<uint8_t>* bytes)
{
    File::WriteAllBytes(path, bytes);
}

System::IO::StreamWriter* BridgeFile::CreateText(String* path)
{
    return File::CreateText(path);
}

String* BridgeFile::ReadAllText(String* path)
{
    return File::ReadAllText(path);
}

// Gives a file a new name within its own folder, replacing a file that already has that name:
// "dir/a.txt" with "b.txt" ends as "dir/b.txt". The order of the checks matters, because the
// target is deleted before the move.
void BridgeFile::Rename(String* path, String* newName)
{
    // Only the last part of the path changes: a folder that happens to
    // carry the file's name keeps it.
    String* target = Path::Combine(Path::GetDirectoryName(path), newName);
    // Must come before the delete: with no source to move, the target would be lost for nothing.
    if (!File::Exists(path))
        return;
    // When the name does not change, the delete below would remove the very file that is to be
    // moved.
    if (String::Equals(target, path))
        return;
    // Frees the name, so that the move does not meet an existing file.
    File::Delete(target);
    File::Move(path, target);
}

// ---- Folders and paths -------------------------------------------------------------

bool BridgeDirectory::SetAttributesRecursively(String* path, FileAttributes attributes)
{
    // Also reached by the recursive calls, so a subfolder that disappears after it was listed
    // gives a warning and false instead of stopping the walk.
    if (!Directory::Exists(path))
    {
        TavroEngine::Debug::LogWarning(String::Concat(BridgeText(kMissingDirectoryWarning), path));
        return false;
    }
    // Adds bits and takes none away: an item with attributes 1, given 2, ends with 3.
    auto add = [attributes](String* at)
    { File::SetAttributes(at, FileAttributes(int32_t(File::GetAttributes(at)) | int32_t(attributes))); };
    add(path);
    pravik::Array<String*>* files = Directory::GetFiles(path, BridgeText("*"));
    for (uint32_t i = 0; i < files->Length(); ++i)
        add(files->Data()[i]);
    bool all = true;
    pravik::Array<String*>* folders = Directory::GetDirectories(path);
    // The recursive call stands to the left of `&&`, so the remaining folders are still handled
    // after one has returned false.
    for (uint32_t i = 0; i < folders->Length(); ++i)
        all = SetAttributesRecursively(folders->Data()[i], attributes) && all;
    return all;
}

// Copies the files of this level first, then calls itself for the subfolders. With `exclude`,
// files with the extension kExcludedExtension are left out at each level. `replace` applies to the
// top target only, as nested calls pass true.
void BridgeDirectory::CopyDirectory(String* source, String* target, bool exclude, bool replace)
{
    // Checked before the target is touched, so that a wrong source path cannot cost the existing
    // target.
    if (!Directory::Exists(source))
    {
        String* message = String::Format(kMissingSourceFormat, Path::GetFullPath(source));
        pravik::Throw(
            pravik::NewException<System::IO::DirectoryNotFoundException>(message->ToUtf8().c_str()));
    }
    // Deletes the old target with its contents, so that files no longer in the source do not
    // remain. Without `replace`, the copy is laid over what is there, and files of the same name
    // are overwritten.
    if (replace && Directory::Exists(target))
        Directory::Delete(target, true);
    Directory::CreateDirectory(target);
    String* fullTarget = Path::GetFullPath(target);
    String* excluded = BridgeText(kExcludedExtension);
    pravik::Array<String*>* files = Directory::GetFiles(source, BridgeText("*"));
    for (uint32_t i = 0; i < files->Length(); ++i)
    {
        String* file = files->Data()[i];
        if (exclude && String::Equals(Path::GetExtension(file), excluded))
            continue;
        CopyFile(file, Path::Combine(fullTarget, Path::GetFileName(file)), true);
    }
    pravik::Array<String*>* folders = Directory::GetDirectories(source);
    for (uint32_t i = 0; i < folders->Length(); ++i)
    {
        String* folder = folders->Data()[i];
        // GetFileName takes the last part of the folder's path, here the folder's own name.
        // Because `replace` is true, a folder of that name already in the target is deleted and
        // built anew.
        CopyDirectory(folder, Path::Combine(fullTarget, Path::GetFileName(folder)), exclude, true);
    }
}

// A missing source gives only a warning, so one file that vanished after the listing does not end
// a CopyDirectory run.
void BridgeDirectory::CopyFile(String* source, String* target, bool overwrite)
{
    if (!File::Exists(source))
    {
        TavroEngine::Debug::LogWarning(String::Concat(BridgeText(kMissingFileWarning), source));
        return;
    }
    // Read before Normal is set; afterwards the source's own attributes could no longer be
    // recovered.
    FileAttributes kept = File::GetAttributes(source);
    File::SetAttributes(source, FileAttributes::Normal);
    // The second step runs even when the copy throws, so the source gets its attributes back in
    // either case, and the exception still reaches the caller.
    pravik::TryFinally([&] { File::Copy(source, target, overwrite); },
                       [&] { File::SetAttributes(source, kept); });
}

// Drops the folders both addresses share, goes up once for each remaining folder of `from` and
// then down to `to`. From "/a/b/c.txt" to "/a/d/e.txt", "a" is shared, "b" gives "../" and the
// result is "../d/e.txt".
String* BridgeDirectory::GetRelativePath(String* from, String* to)
{
    if (!from)
        pravik::ThrowArgumentNull("fromPath");
    if (!to)
        pravik::ThrowArgumentNull("toPath");
    RelativeAddress a = ParseAbsoluteAddress(from);
    RelativeAddress b = ParseAbsoluteAddress(to);
    // No relative path leads to another scheme or host, so `to` is returned exactly as given, with
    // its escapes still in place.
    if (a.scheme != b.scheme || a.host != b.host)
        return to;
    // The from address's last part is a file (or empty after a '/'): the
    // walk starts in its folder.
    const size_t fromFolders = a.segments.empty() ? 0 : a.segments.size() - 1;
    size_t common = 0;
    // `common + 1` keeps the last segment of `to` out of the comparison, so the result always
    // names it: from "/a/b/c" to "/a/b" only "a" is shared, which gives "../b".
    while (common < fromFolders && common + 1 < b.segments.size() && a.segments[common] == b.segments[common])
        ++common;
    std::u16string relative;
    for (size_t i = common; i < fromFolders; ++i)
        relative += u"../";
    for (size_t i = common; i < b.segments.size(); ++i)
    {
        relative += b.segments[i];
        if (i + 1 < b.segments.size())
            relative += u'/';
    }
    // Decoded only after the segments are compared and joined, so an escaped '/' within a name
    // does not split it. The comparison therefore sees the escapes as written: "%41" and "A" count
    // as different.
    String* result = String::New(AddressUnescape(relative));
    // A file address is handed back as a path with the platform's own separator; other schemes
    // keep '/'.
    if (b.scheme == u"file")
        result = result->Replace(Path::AltDirectorySeparatorChar, Path::DirectorySeparatorChar);
    return result;
}

// ---- The scene's hierarchy ---------------------------------------------------------

GameObject* GameObjectHierarchy::AttachChild(GameObject* parent, GameObject* child, Vector3 localPosition,
                                             Quaternion localRotation, Vector3 localScale)
{
    TavroEngine::Transform* transform = pravik::NotNull(child)->get_transform();
    // The parent comes first because the position, rotation and scale set below are relative to
    // it.
    transform->set_parent(pravik::NotNull(parent)->get_transform());
    transform->set_localPosition(localPosition);
    transform->set_localRotation(localRotation);
    transform->set_localScale(localScale);
    return child;
}

GameObject* GameObjectHierarchy::AttachChild(GameObject* parent, GameObject* child)
{
    // Scale one: a child made at scale zero would never be seen.
    return AttachChild(parent, child, Vector3::get_zero(), Quaternion::get_identity(), Vector3::get_one());
}

GameObject* GameObjectHierarchy::AddChild(GameObject* parent, String* name)
{
    return AttachChild(parent, pravik::New<GameObject>(name));
}

GameObject* GameObjectHierarchy::AddChild(GameObject* parent, String* name, Vector3 localPosition,
                                          Quaternion localRotation, Vector3 localScale)
{
    return AttachChild(parent, pravik::New<GameObject>(name), localPosition, localRotation, localScale);
}

String* GameObjectHierarchy::GetPath(GameObject* gameObject)
{
    if (!Live(gameObject))
        return nullptr;
    return TransformUtility::GetPath(gameObject->get_transform());
}

// Walks down the path as far as objects exist and makes the rest. With "A/B/C" and only "A" in the
// scene, "B" is made under "A" and "C" under "B", and "C" is returned. Empty names are ignored,
// and a path without any name, such as "/", gives null.
GameObject* GameObjectHierarchy::FindOrCreateAtPath(String* path)
{
    std::vector<String*> names = HierarchyNames(pravik::NotNull(path));
    if (names.empty())
        return nullptr;
    // The lookup puts kRootMarker before the first name, while an object made here gets the bare
    // name.
    GameObject* current = GameObject::Find(String::Concat(BridgeText(kRootMarker), names[0]));
    if (!Live(current))
        current = pravik::New<GameObject>(names[0]);
    for (size_t i = 1; i < names.size(); ++i)
    {
        TavroEngine::Transform* child = current->get_transform()->Find(names[i]);
        if (Live(child))
        {
            current = child->get_gameObject();
            continue;
        }
        // Below a missing object nothing can exist yet, so the rest is made without further
        // lookups. The loop goes on with the same `i`, starting at the missing name itself.
        for (; i < names.size(); ++i)
            current = AddChild(current, names[i]);
        return current;
    }
    return current;
}

// ---- Collections ---------------------------------------------------------------------

pravik::Array<pravik::Object*>* CollectionConversion::ToArray(System::Collections::IEnumerator* enumerator)
{
    if (!enumerator)
        return nullptr;
    // The number of items is not known in advance, so they are gathered in a list first. The
    // enumerator is read from where it stands and is used up afterwards.
    auto* items = pravik::New<List>();
    while (enumerator->MoveNext())
        items->Add(enumerator->get_Current());
    return items->ToArray();
}

pravik::Array<pravik::Object*>* CollectionConversion::ToArray(List* list)
{
    if (!list)
        return nullptr;
    const int32_t count = list->get_Count();
    // A new array with the same item references: later additions to the list or removals from it
    // do not show in the array.
    auto* out = pravik::Array<pravik::Object*>::New(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        out->Data()[i] = list->get_Item(i);
    return out;
}

pravik::Array<pravik::Object*>* CollectionConversion::ToArray(pravik::Object* collection)
{
    if (!collection)
        return nullptr;
    // Both interfaces are needed: ICollection gives the count that sizes the array, IEnumerable
    // gives the items.
    auto* counted = pravik::Cast<System::Collections::ICollection>(collection);
    auto* enumerable = pravik::Cast<System::Collections::IEnumerable>(collection);
    auto* out = pravik::Array<pravik::Object*>::New(uint32_t(counted->get_Count()));
    System::Collections::IEnumerator* items = enumerable->GetEnumerator();
    // Ends at whichever comes first, the counted length or the last item, so an enumerator that
    // yields more than the count cannot write past the array.
    for (uint32_t i = 0; i < out->Length() && items->MoveNext(); ++i)
        out->Data()[i] = items->get_Current();
    return out;
}

// ---- Key paths and flags -----------------------------------------------------------

bool BridgeDictionaryPaths::ContainsKeyPath(Untyped* dictionary, String* keyPath)
{
    // A null or empty path names no key and is answered before the dictionary is touched.
    if (String::IsNullOrEmpty(keyPath))
        return false;
    try
    {
        pravik::Array<String*>* parts = keyPath->Split(u'/');
        Untyped* current = dictionary;
        for (uint32_t i = 0; i < parts->Length(); ++i)
        {
            pravik::Object* value = nullptr;
            // For "a/b", "a" is looked up in the given dictionary and "b" in the value found
            // there. A null `current` means the dictionary was null or the previous value was no
            // dictionary, so the path ends too early.
            if (current == nullptr || !current->TryGetValue(parts->Data()[i], &value))
                return false;
            // The last value may be of any kind, even null: the conversion then gives null, but
            // the loop is over and the path counts as found.
            current = pravik::As<Untyped>(value);
        }
        return true;
    }
    catch (const pravik::ManagedException& e)
    {
        // A managed exception during the lookup is turned into a warning and the answer false, so
        // callers need no handler for it.
        TavroEngine::Debug::LogWarning(String::Concat(BridgeText(kKeyPathWarning), e.Get()->get_Message()));
        return false;
    }
}

// Joins the defined members that share at least one bit with the value. Sharing one bit is enough,
// so the result can hold bits the value lacks: for 5 with the members 1, 2, 4 and 6, the members
// 1, 4 and 6 match and the result is 7.
int32_t BridgeDictionaryPaths::GetMatchingFlags(pravik::Object* enumValue)
{
    pravik::ClassInfo* k = pravik::NotNull(enumValue)->GetClass();
    if (k->decl.enumBase == nullptr)
        pravik::ThrowArgument("The value is not of an enumeration.", "enumValue");
    pravik::ClassInfo* base = pravik::Linked(k->decl.enumBase());
    const void* raw = pravik::UnboxAddress(enumValue);
    int64_t value = 0;
    // The read must be as wide as the enumeration's underlying type; a wider one would take in
    // bytes beyond the boxed value.
    switch (base->shape.unboxedSize)
    {
    case 1:
        value = *static_cast<const int8_t*>(raw);
        break;
    case 2:
        value = *static_cast<const int16_t*>(raw);
        break;
    case 4:
        value = *static_cast<const int32_t*>(raw);
        break;
    default:
        value = *static_cast<const int64_t*>(raw);
        break;
    }
    int64_t matching = 0;
    // A member defined as 0 shares no bit and never matches, and a value of 0 gives 0.
    for (const pravik::EnumValue& defined : k->decl.enumValues)
        if ((defined.value & value) != 0)
            matching |= defined.value;
    return int32_t(matching);
}

// ---- The process-wide event and the argument registry ------------------------------

void BridgeStaticEvent::AddHandler(System::Delegate* handler)
{
    // Combining yields a new delegate and leaves the old one unchanged, so the result has to be
    // stored back.
    s_Handlers = pravik::Combine(s_Handlers, pravik::Cast<Handler>(handler));
}

void BridgeStaticEvent::RemoveHandler(System::Delegate* handler)
{
    s_Handlers = pravik::Remove(s_Handlers, pravik::Cast<Handler>(handler));
}

void BridgeStaticEvent::Raise()
{
    if (s_Handlers == nullptr)
        return;
    // The list is taken once per call: a handler that adds or removes handlers changes s_Handlers
    // for the next Raise, not for this one.
    pravik::Array<System::Delegate*>* handlers = s_Handlers->GetInvocationList();
    for (uint32_t i = 0; i < handlers->Length(); ++i)
    {
        // Targets are checked one by one during the calls, so handlers ahead of one with a target
        // have already run when the exception is thrown.
        auto* handler = static_cast<Handler*>(handlers->Data()[i]);
        // Called as a method with no target: only a static handler can run.
        if (handler->get_Target() != nullptr)
            pravik::Throw(pravik::NewException<System::Reflection::TargetException>());
        handler->Single();
    }
}

// Makes the table on first use; both Set overloads go through here and so never meet a null
// s_Entries.
FloatArgumentRegistry::Entries* FloatArgumentRegistry::get_Entries()
{
    if (s_Entries == nullptr)
        s_Entries = pravik::New<Entries>();
    return s_Entries;
}

// Stores 0 under kFirstName and `x` under kSecondName.
void FloatArgumentRegistry::Set(pravik::Object* key, float x)
{
    auto* arguments = pravik::New<Arguments>();
    arguments->set_Item(BridgeText(kFirstName), 0.0f);
    arguments->set_Item(BridgeText(kSecondName), x);
    // Replaces the key's whole entry: after a call with `x` and `y`, this one leaves no value
    // under kThirdName.
    get_Entries()->set_Item(key, arguments);
}

// Like the shorter overload, with `y` added under kThirdName; the table receives the arguments
// only once they are complete.
void FloatArgumentRegistry::Set(pravik::Object* key, float x, float y)
{
    auto* arguments = pravik::New<Arguments>();
    arguments->set_Item(BridgeText(kFirstName), 0.0f);
    arguments->set_Item(BridgeText(kSecondName), x);
    arguments->set_Item(BridgeText(kThirdName), y);
    get_Entries()->set_Item(key, arguments);
}

// Passes the step on to Inner, which must be set before the first call.
bool EnumeratorWrapper::MoveNext()
{
    return pravik::NotNull(Inner)->MoveNext();
}

} // namespace game
