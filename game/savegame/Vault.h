/*
 * Offers typed saves and loads for single values and for collections, raw and image transfers, and
 * calls that manage whole data sets. The typed functions are thin: each makes a settings object
 * for its identifier and passes it, with a small lambda, to SaveWith or LoadWith. Those two create
 * the writer or reader, run the lambda under the settings' tag and dispose what they created.
 * Logged wraps both, so a managed failure is reported in one place before the caller sees it.
 * Initialisation is process-wide: EnsureInitialised runs Init while the static flag is still
 * false.
 */
#pragma once
// Vault: the save plug-in's front door. Every operation names its data by
// an identifier (see VaultSettings), opens at most one writer or reader and
// disposes it on every path. Misuse is logged and the operation goes on;
// damaged data, file-system and cipher errors reach the caller as
// exceptions, and a failed save leaves the stored data as it was.
#include "game/savegame/VaultLoadedEntries.h"
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultWriter.h"

namespace TavroEngine
{
// These types appear below only as pointers in declarations, so naming them is enough; code that
// uses their members has to include their own headers.
class AudioClip;
class TextAsset;
class Texture2D;
} // namespace TavroEngine

namespace game
{

// The operations are static and the class has no instance fields; its own state is the two static
// fields below, shared by the whole process.
class Vault final : public pravik::Object
{
    PRAVIK_OBJECT(Vault, pravik::Object)
public:
    // ---- typed saves: one entry under the settings' tag, other tags kept ----
#define VAULT_UNPAREN(...) __VA_ARGS__
// Template lists and types are passed in parentheses because a bare comma would split a macro
// argument. VAULT_UNPAREN strips them again: (typename K, typename V) becomes typename K, typename
// V inside the angle brackets. Each use yields two overloads, one on new settings for the
// identifier and one on a clone of the caller's settings made for that identifier, so one settings
// object can serve many identifiers. Null settings are stopped by NotNull before a writer exists.
#define VAULT_SAVE(Name, Parameters, Data, Call)                                                             \
    template <VAULT_UNPAREN Parameters>                                                                      \
    static void Name(VAULT_UNPAREN Data data, System::String* identifier)                                    \
    {                                                                                                        \
        SaveWith(pravik::New<VaultSettings>(identifier),                                                     \
                 [&](VaultWriter* writer, System::String* tag) { writer->Call(data, tag); });                \
    }                                                                                                        \
    template <VAULT_UNPAREN Parameters>                                                                      \
    static void Name(VAULT_UNPAREN Data data, System::String* identifier, VaultSettings* settings)           \
    {                                                                                                        \
        SaveWith(pravik::NotNull(settings)->Clone(identifier),                                               \
                 [&](VaultWriter* writer, System::String* tag) { writer->Call(data, tag); });                \
    }
    // T is deduced from the data on saving but must be spelled out on loading:
    // Save(transform->get_position(), id, settings) pairs with Load<TavroEngine::Vector3>(id,
    // settings). The generated lambdas capture by reference, which holds because SaveWith and
    // LoadWith run them before returning and never keep them.
    VAULT_SAVE(Save, (typename T), (T), Write)
    VAULT_SAVE(SaveArray, (typename T), (pravik::Array<T>*), WriteArray)
    VAULT_SAVE(Save2DArray, (typename T), (pravik::Array2D<T>*), Write2DArray)
    VAULT_SAVE(SaveDictionary, (typename K, typename V), (System::Collections::Generic::Dictionary<K, V>*),
               WriteDictionary)
    VAULT_SAVE(SaveList, (typename T), (System::Collections::Generic::List<T>*), WriteList)
    VAULT_SAVE(SaveHashSet, (typename T), (System::Collections::Generic::HashSet<T>*), WriteHashSet)
    VAULT_SAVE(SaveQueue, (typename T), (System::Collections::Generic::Queue<T>*), WriteQueue)
    VAULT_SAVE(SaveStack, (typename T), (System::Collections::Generic::Stack<T>*), WriteStack)
#undef VAULT_SAVE

    // ---- typed loads of the settings' tag ----
#define VAULT_LOAD(Name, Parameters, Result, Call, Arguments)                                                \
    template <VAULT_UNPAREN Parameters> static VAULT_UNPAREN Result Name(System::String* identifier)         \
    {                                                                                                        \
        return LoadWith(pravik::New<VaultSettings>(identifier),                                              \
                        [&](VaultReader* reader, System::String* tag)                                        \
                        { return reader->template Call<VAULT_UNPAREN Arguments>(tag); });                    \
    }                                                                                                        \
    template <VAULT_UNPAREN Parameters>                                                                      \
    static VAULT_UNPAREN Result Name(System::String* identifier, VaultSettings* settings)                    \
    {                                                                                                        \
        return LoadWith(pravik::NotNull(settings)->Clone(identifier),                                        \
                        [&](VaultReader* reader, System::String* tag)                                        \
                        { return reader->template Call<VAULT_UNPAREN Arguments>(tag); });                    \
    }
    VAULT_LOAD(Load, (typename T), (T), Read, (T))
    VAULT_LOAD(LoadArray, (typename T), (pravik::Array<T>*), ReadArray, (T))
    VAULT_LOAD(Load2DArray, (typename T), (pravik::Array2D<T>*), Read2DArray, (T))
    VAULT_LOAD(LoadDictionary, (typename K, typename V), (System::Collections::Generic::Dictionary<K, V>*),
               ReadDictionary, (K, V))
    VAULT_LOAD(LoadList, (typename T), (System::Collections::Generic::List<T>*), ReadList, (T))
    VAULT_LOAD(LoadHashSet, (typename T), (System::Collections::Generic::HashSet<T>*), ReadHashSet, (T))
    VAULT_LOAD(LoadQueue, (typename T), (System::Collections::Generic::Queue<T>*), ReadQueue, (T))
    VAULT_LOAD(LoadStack, (typename T), (System::Collections::Generic::Stack<T>*), ReadStack, (T))
#undef VAULT_LOAD
    template <typename T> static void LoadInto(System::String* identifier, T target)
    {
        // The lambda returns nothing, so LoadWith takes its void branch; the result is whatever
        // ReadInto puts into the target. For an object, T is the pointer type, as when
        // VaultAutoSave passes a SphereCollider* and the existing collider is filled.
        LoadWith(pravik::New<VaultSettings>(identifier),
                 [&](VaultReader* reader, System::String* tag) { reader->ReadInto<T>(tag, target); });
    }
    template <typename T> static void LoadInto(System::String* identifier, T target, VaultSettings* settings)
    {
        // Works on a clone made for this identifier, as the generated overloads do, so the caller
        // can reuse its settings for the next property.
        LoadWith(pravik::NotNull(settings)->Clone(identifier),
                 [&](VaultReader* reader, System::String* tag) { reader->ReadInto<T>(tag, target); });
    }
    template <typename T> static void LoadArrayInto(System::String* identifier, pravik::Array<T>* target)
    {
        // The caller supplies the array and keeps using the same one; nothing is returned, unlike
        // LoadArray, which hands back the array it read.
        LoadWith(pravik::New<VaultSettings>(identifier),
                 [&](VaultReader* reader, System::String* tag) { reader->ReadArrayInto<T>(tag, target); });
    }
    template <typename T>
    static void LoadArrayInto(System::String* identifier, pravik::Array<T>* target, VaultSettings* settings)
    {
        LoadWith(pravik::NotNull(settings)->Clone(identifier),
                 [&](VaultReader* reader, System::String* tag) { reader->ReadArrayInto<T>(tag, target); });
    }

    // ---- raw data: the location's whole content ----
    static void SaveRaw(pravik::Array<uint8_t>* bytes, System::String* identifier);
    static void SaveRaw(pravik::Array<uint8_t>* bytes, System::String* identifier, VaultSettings* settings);
    // Of the SaveRaw overloads only the one for bytes accepts settings. Text that needs a
    // particular location or password has to be turned into bytes first; the same goes for
    // AppendRaw.
    static void SaveRaw(System::String* text, System::String* identifier);
    static void SaveRaw(TavroEngine::TextAsset* asset, System::String* identifier);
    static void AppendRaw(pravik::Array<uint8_t>* bytes, System::String* identifier);
    static void AppendRaw(pravik::Array<uint8_t>* bytes, System::String* identifier, VaultSettings* settings);
    static void AppendRaw(System::String* text, System::String* identifier);
    // The texture's PNG encoding as raw bytes (another extension is logged;
    // the PNG is saved all the same).
    static void SaveImage(TavroEngine::Texture2D* texture, System::String* identifier);
    // A new 1 x 1 texture with the stored bytes loaded into it as an image.
    static TavroEngine::Texture2D* LoadImage(System::String* identifier);
    // The audio file through a local-file request: the request's clip, once
    // it has loaded or after kAudioWaitSeconds (logged), whichever is first.
    static TavroEngine::AudioClip* LoadAudio(System::String* identifier);
    static pravik::Array<uint8_t>* LoadRaw(System::String* identifier);
    static pravik::Array<uint8_t>* LoadRaw(System::String* identifier, VaultSettings* settings);
    static VaultLoadedEntries* LoadAll(System::String* identifier);
    static VaultLoadedEntries* LoadAll(System::String* identifier, VaultSettings* settings);
    static void CacheFile(System::String* identifier);

    // ---- the data sets themselves ----
    static bool Exists(System::String* identifier);
    static bool Exists(System::String* identifier, VaultSettings* settings);
    static void Delete(System::String* identifier);
    static void Delete(System::String* identifier, VaultSettings* settings);
    static void DeleteDefaultFolder();
    static void Rename(System::String* identifier, System::String* newIdentifier);
    static void Rename(System::String* identifier, System::String* newIdentifier, VaultSettings* settings);
    static pravik::Array<System::String*>* GetFiles(System::String* identifier);
    // Unlike GetFolders and GetTags, the overload with settings also asks for a search pattern;
    // there is no form with settings alone.
    static pravik::Array<System::String*>* GetFiles(System::String* identifier, VaultSettings* settings,
                                                    System::String* searchPattern);
    static pravik::Array<System::String*>* GetFolders(System::String* identifier);
    static pravik::Array<System::String*>* GetFolders(System::String* identifier, VaultSettings* settings);
    static pravik::Array<System::String*>* GetTags(System::String* identifier);
    static pravik::Array<System::String*>* GetTags(System::String* identifier, VaultSettings* settings);
    // Gives out a writer without the care SaveWith takes: the caller does the writing, then calls
    // Save, then Dispose, and must reach Dispose on failure too. It suits writing several tags in
    // one go, where each typed save would open a writer of its own.
    static VaultWriter* CreateWriter(System::String* identifier)
    {
        return VaultWriter::Create(pravik::New<VaultSettings>(identifier));
    }
    // The reader counterpart: the caller disposes it, and failures are not passed through Logged.
    static VaultReader* CreateReader(System::String* identifier)
    {
        return VaultReader::Create(pravik::New<VaultSettings>(identifier));
    }

    // ---- the plug-in ----
    static System::String* GetDefaultFolder();
    static VaultLocation GetDefaultLocation();
    // Loads the registration prefab, which fills the serialiser registry as
    // it is made; without one (a build that has none) the plug-in's own
    // serialisers are registered, so the registry exists when Init returns.
    static void Init();
    // Costs one flag test once the plug-in is set up, so it can stand in front of any code that
    // relies on the registry.
    static void EnsureInitialised()
    {
        if (!s_Initialised)
            Init();
    }
    // Back to the state of a fresh process (defaults, registry, caches).
    static void ResetForTests();

    static constexpr const char* kRegistrationPrefab = "VaultTypeRegistration";
    static constexpr double kAudioWaitSeconds = 10.0;
    static bool s_Initialised;
    static System::String* s_PersistentFolder;

private:
    // Shared path of the typed saves. The settings must already be the operation's own, made or
    // cloned by the caller, since their tag decides which entry is written.
    template <typename Write> static void SaveWith(VaultSettings* settings, Write&& write)
    {
        // Created before the guarded part: if Create throws, there is no writer to dispose, and
        // the exception goes to the caller without passing through Logged.
        VaultWriter* writer = VaultWriter::Create(settings);
        Logged(settings, "saving",
               [&]
               {
                   pravik::TryFinally(
                       [&]
                       {
                           // The entry must be complete before Save. When write throws, Save is
                           // skipped and only Dispose runs, which is what keeps a half-written
                           // entry from being stored.
                           write(writer, settings->get_tag());
                           writer->Save(true);
                       },
                       [&] { writer->Dispose(); });
               });
    }
    // Runs the operation; a managed exception is logged with the identifier
    // (unless the plug-in logged it already) and passes on unchanged.
    template <typename Body> static void Logged(VaultSettings* settings, const char* doing, Body&& body)
    {
        // The bodies passed in hold the TryFinally, so disposal has already happened when the
        // handler runs, and an exception raised by Dispose itself is logged as well. Exceptions of
        // other C++ types are not caught here.
        try
        {
            body();
        }
        catch (const pravik::ManagedException& e)
        {
            LogFailure(settings, doing, e);
            // A bare throw passes on the same exception object; throwing e instead would copy it
            // and cut a derived type down to ManagedException.
            throw;
        }
    }
    static void LogFailure(VaultSettings* settings, const char* doing, const pravik::ManagedException& e);
    // Shared path of the typed loads. The return type is worked out from the lambda; the null
    // arguments stand in a decltype and are never evaluated, so no read happens there.
    template <typename Read>
    static auto LoadWith(VaultSettings* settings, Read&& read) -> decltype(read(nullptr, nullptr))
    {
        // As in SaveWith, created outside the guarded part, so a reader exists whenever Dispose is
        // reached.
        VaultReader* reader = VaultReader::Create(settings);
        using Result = decltype(read(nullptr, nullptr));
        // Decided at compile time because a variable of type void cannot be declared: the LoadInto
        // family takes the first branch, loads that return a value take the second.
        if constexpr (std::is_void_v<Result>)
        {
            Logged(settings, "loading",
                   [&] {
                       pravik::TryFinally([&] { read(reader, settings->get_tag()); },
                                          [&] { reader->Dispose(); });
                   });
        }
        else
        {
            // Declared outside the lambdas so the value outlives the reader's disposal. The type
            // must be default-constructible and assignable. The initial value never reaches the
            // caller after a managed failure, because Logged rethrows before the return.
            Result result{};
            Logged(settings, "loading",
                   [&] {
                       pravik::TryFinally([&] { result = read(reader, settings->get_tag()); },
                                          [&] { reader->Dispose(); });
                   });
            return result;
        }
    }
    static void StoreRaw(pravik::Array<uint8_t>* bytes, VaultSettings* settings);
};
#undef VAULT_UNPAREN

} // namespace game
