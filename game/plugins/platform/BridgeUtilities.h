#pragma once
// The platform plug-ins' small general services: files and folders, paths
// in the scene's hierarchy, collections as object arrays, key paths in
// untyped dictionaries, enumeration flags, and a few records and registries
// that come with the toolkit. All run on the calling (main) thread; what the
// class library or the engine raises goes on to the caller unless a service
// says otherwise.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/io/File.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class BridgeFile final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeFile, pravik::Object)
public:
    static void Delete(System::String* path);
    static void Move(System::String* source, System::String* target);
    static bool Exists(System::String* path);
    static pravik::Array<uint8_t>* ReadAllBytes(System::String* path);
    static void WriteAllBytes(System::String* path, pravik::Array<uint8_t>* bytes);
    static System::IO::StreamWriter* CreateText(System::String* path);
    static System::String* ReadAllText(System::String* path);
    // Gives the file at the path the new name in the same folder (a file
    // already of that name is replaced); nothing when there is no file.
    static void Rename(System::String* path, System::String* newName);
};

class BridgeDirectory final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeDirectory, pravik::Object)
public:
    // Adds the bits to the folder, its files and every folder below; false,
    // with a warning, when the folder does not exist.
    static bool SetAttributesRecursively(System::String* path, System::IO::FileAttributes attributes);
    // Copies the folder's files and folders into the target (created when
    // missing; with replace, emptied first; the folders below always are).
    // With exclude, files of kExcludedExtension stay behind.
    static void CopyDirectory(System::String* source, System::String* target, bool exclude, bool replace);
    // The source's attributes are set aside for the copy and put back; a
    // missing source is a warning and copies nothing.
    static void CopyFile(System::String* source, System::String* target, bool overwrite);
    // The address of `to` relative to `from` (both absolute: a path from the
    // root or an address with a scheme); `to` unchanged when the schemes or
    // hosts differ.
    static System::String* GetRelativePath(System::String* from, System::String* to);

    static constexpr const char* kExcludedExtension = ".tmp";
    static constexpr const char* kFileScheme = "file";
    static constexpr const char* kMissingSourceFormat = "Source directory not found: {0}";
    static constexpr const char* kMissingFileWarning = "[BridgeDirectory] The file to copy does not exist: ";
    static constexpr const char* kMissingDirectoryWarning =
        "[BridgeDirectory] The folder to set attributes on does not exist: ";
};

class GameObjectHierarchy final : public pravik::Object
{
    PRAVIK_OBJECT(GameObjectHierarchy, pravik::Object)
public:
    // The child's transform under the parent's with those local values;
    // returns the child.
    static TavroEngine::GameObject* AttachChild(TavroEngine::GameObject* parent,
                                                TavroEngine::GameObject* child,
                                                TavroEngine::Vector3 localPosition,
                                                TavroEngine::Quaternion localRotation,
                                                TavroEngine::Vector3 localScale);
    // At the parent's origin, unturned, at scale one.
    static TavroEngine::GameObject* AttachChild(TavroEngine::GameObject* parent,
                                                TavroEngine::GameObject* child);
    static TavroEngine::GameObject* AddChild(TavroEngine::GameObject* parent, System::String* name);
    static TavroEngine::GameObject* AddChild(TavroEngine::GameObject* parent, System::String* name,
                                             TavroEngine::Vector3 localPosition,
                                             TavroEngine::Quaternion localRotation,
                                             TavroEngine::Vector3 localScale);
    // None for a none or destroyed object.
    static System::String* GetPath(TavroEngine::GameObject* gameObject);
    // The object at "A/B/C" ('/' at either end ignored), the root and every
    // missing child made on the way; none for a path without names.
    static TavroEngine::GameObject* FindOrCreateAtPath(System::String* path);

    // Before a name, asks the engine's search for an object at the root.
    static constexpr const char* kRootMarker = "/";
};

class CollectionConversion final : public pravik::Object
{
    PRAVIK_OBJECT(CollectionConversion, pravik::Object)
public:
    using List = System::Collections::Generic::List<pravik::Object*>;

    // What the enumerator yields from where it stands; none for none.
    static pravik::Array<pravik::Object*>* ToArray(System::Collections::IEnumerator* enumerator);
    static pravik::Array<pravik::Object*>* ToArray(List* list);
    // A collection: its count of items, in enumeration order.
    static pravik::Array<pravik::Object*>* ToArray(pravik::Object* collection);
};

class BridgeDictionaryPaths final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeDictionaryPaths, pravik::Object)
public:
    using Untyped = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;

    // Whether every part of "a/b/c" names a key, each below the one before
    // (the last value need not be a dictionary); false for an empty path.
    // Errors on the way are a warning and false.
    static bool ContainsKeyPath(Untyped* dictionary, System::String* keyPath);
    // The union of the enumeration's defined values that share a bit with
    // the boxed value.
    static int32_t GetMatchingFlags(pravik::Object* enumValue);

    static constexpr const char* kKeyPathWarning = "[BridgeDictionaryPaths] Key path lookup failed: ";
};

class BridgeStaticEventHandler final : public pravik::DelegateOf<void()>
{
    PRAVIK_OBJECT(BridgeStaticEventHandler, pravik::DelegateOf<void()>)
};

// One process-wide list of callbacks without arguments.
class BridgeStaticEvent final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeStaticEvent, pravik::Object)
public:
    using Handler = BridgeStaticEventHandler;

    // InvalidCastException when the callback is of another kind.
    static void AddHandler(System::Delegate* handler);
    static void RemoveHandler(System::Delegate* handler);
    // Calls each handler in order with no target: a handler on an instance
    // raises TargetException, which stops the rest.
    static void Raise();

    static Handler* s_Handlers;
};

class FloatArgumentRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(FloatArgumentRegistry, pravik::Object)
public:
    using Arguments = System::Collections::Generic::Dictionary<System::String*, float>;
    using Entries = System::Collections::Generic::Dictionary<pravik::Object*, Arguments*>;

    static void Set(pravik::Object* key, float x);
    static void Set(pravik::Object* key, float x, float y);
    static Entries* get_Entries();

    static constexpr const char* kFirstName = "time";
    static constexpr const char* kSecondName = "x";
    static constexpr const char* kThirdName = "y";

    static Entries* s_Entries;
};

class EnumeratorWrapper final : public pravik::Object, public System::Collections::IEnumerator
{
    PRAVIK_OBJECT(EnumeratorWrapper, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    void Ctor(System::Collections::IEnumerator* inner)
    {
        pravik::Object::Ctor();
        Inner = inner;
    }
    bool MoveNext() override;
    pravik::Object* get_Current() override { return nullptr; }
    void Reset() override {}

    bool IsFinished;
    System::Collections::IEnumerator* Inner;
};

class TextFlagRecord final : public pravik::Object
{
    PRAVIK_OBJECT(TextFlagRecord, pravik::Object)
public:
    void Set(System::String* text, bool flag)
    {
        Text = text;
        Flag = flag;
    }

    System::String* Text;
    bool Flag;
};

} // namespace game
