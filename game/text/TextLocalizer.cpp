/*
 * Loads the text tables of all languages on first use and answers key lookups from the current
 * one. The lookups, SetLanguage and the language getter first call EnsureLoaded, which reads the
 * asset, takes the language from the saved preference or the system and ends in SetLanguage. That
 * method selects currentTable, the only table Lookup reads. When the tables cannot be read, the
 * fault is logged and currentTable stays null, so texts appear as their keys. The state is static
 * and lasts until ResetForNewRun.
 */
#include "game/text/TextLocalizer.h"
#include "platform/pravik/Joined.h"

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

System::Collections::Generic::List<GameLanguage>* TextLocalizer::supportedLanguages = nullptr;
// One of the tables held in allTables, or null while there are no texts to show.
TextLocalizer::Table* TextLocalizer::currentTable = nullptr;
System::Collections::Generic::Dictionary<GameLanguage, TextLocalizer::Table*>* TextLocalizer::allTables =
    nullptr;
int32_t TextLocalizer::currentLanguage = 0;
bool TextLocalizer::loaded = false;

namespace
{
using System::String;
using TavroEngine::PlayerPrefs;
using AllTables = System::Collections::Generic::Dictionary<GameLanguage, TextLocalizer::Table*>;

// These numbers are also what the language preference stores, so renumbering them would change the
// meaning of a saved choice.
const pravik::EnumValue kLanguageNames[] = {
    {"English", 0},  {"Korean", 1}, {"French", 2},  {"Chinese", 3},
    {"Japanese", 4}, {"German", 5}, {"Russian", 6},
};
// The options offer the languages in this order.
constexpr GameLanguage kSupported[] = {GameLanguage::English, GameLanguage::French,   GameLanguage::German,
                                       GameLanguage::Chinese, GameLanguage::Japanese, GameLanguage::Russian,
                                       GameLanguage::Korean};

// The fault is the middle of a sentence: "holds no tables" is put between the quoted path and ";
// texts show their keys".
void LogLoadFault(const char* fault)
{
    TavroEngine::Debug::LogError(String::New(pravik::Joined(
        {"The text table \"", TextLocalizer::kTablePath, "\" ", fault, "; texts show their keys"})));
}

// The tables of the asset, or null with the fault logged.
AllTables* ReadTables()
{
    TavroEngine::Object* found = TavroEngine::Resources::Load(String::New(TextLocalizer::kTablePath));
    auto* asset = pravik::As<TavroEngine::TextAsset>(found);
    // A missing asset and one of another type end here alike, with one message.
    if (TavroEngine::Object::op_Equality(found, nullptr) || asset == nullptr)
    {
        LogLoadFault("is not a text asset of the resources");
        return nullptr;
    }
    try
    {
        AllTables* tables = pravik::JsonText::Deserialize<AllTables*>(asset->get_text(),
                                                                      String::New(TextLocalizer::kTablePath));
        if (tables == nullptr)
            LogLoadFault("holds no tables");
        return tables;
    }
    catch (const pravik::ManagedException& failure)
    {
        // Whatever managed exception the reading raises becomes a log entry here, so a damaged
        // table does not stop the start; ParseTables lets other errors than those of the JSON text
        // through.
        std::string reason = "does not read: " + String::ToUtf8(failure.Get()->get_Message());
        LogLoadFault(reason.c_str());
        return nullptr;
    }
}

String* Lookup(String* key)
{
    String* text = nullptr;
    // A null key, a missing table, an unknown key and a null text all fall through to returning
    // the key. An empty text counts as found and is returned empty.
    if (key != nullptr && TextLocalizer::currentTable != nullptr &&
        TextLocalizer::currentTable->TryGetValue(key, &text) && text != nullptr)
        return text;
    return key;
}

pravik::FieldInfo kLocalizerFields[] = {
    PRAVIK_STATIC_FIELD(TextLocalizer, supportedLanguages, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TextLocalizer, currentTable, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TextLocalizer, allTables, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TextLocalizer, currentLanguage, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TextLocalizer, loaded, pravik::kFieldPrivate),
};
pravik::MethodInfo kLocalizerMethods[] = {
    PRAVIK_METHOD(TextLocalizer, Get, kStaticMethod),
    PRAVIK_METHOD(TextLocalizer, Translate, kStaticMethod),
    PRAVIK_METHOD(TextLocalizer, get_CurrentLanguage, kStaticAccessor),
    PRAVIK_METHOD(TextLocalizer, get_SupportedLanguages, kStaticAccessor),
    PRAVIK_METHOD(TextLocalizer, SetLanguage, kStaticMethod),
    PRAVIK_METHOD(TextLocalizer, EnsureLoaded, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(GameLanguage, {.image = kGameImage,
                                  .name = "GameLanguage",
                                  .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kLanguageNames});
PRAVIK_DEFINE_CLASS(TextLocalizer,
                    {.image = kGameImage,
                     .name = "TextLocalizer",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kLocalizerFields,
                     .methods = kLocalizerMethods});

// Does for a text given by the caller what ReadTables does for the asset, and leaves the loaded
// tables and the current language alone.
AllTables* TextLocalizer::ParseTables(String* text)
{
    try
    {
        AllTables* tables = pravik::JsonText::Deserialize<AllTables*>(text, String::New(kTablePath));
        if (tables == nullptr)
            LogLoadFault("holds no tables");
        return tables;
    }
    catch (const pravik::ManagedException& failure)
    {
        // Only faults of the JSON text itself are logged and turned into null; other exceptions go
        // on to the caller.
        if (failure.As<pravik::JsonTextException>() == nullptr)
            throw;
        std::string reason = "does not read: " + String::ToUtf8(failure.Get()->get_Message());
        LogLoadFault(reason.c_str());
        return nullptr;
    }
}

GameLanguage TextLocalizer::LanguageForSystem(int32_t systemLanguage)
{
    switch (TavroEngine::SystemLanguage(systemLanguage))
    {
    case TavroEngine::SystemLanguage::Korean:
        return GameLanguage::Korean;
    case TavroEngine::SystemLanguage::French:
        return GameLanguage::French;
    case TavroEngine::SystemLanguage::Chinese:
    case TavroEngine::SystemLanguage::ChineseSimplified:
        return GameLanguage::Chinese;
    case TavroEngine::SystemLanguage::Japanese:
        return GameLanguage::Japanese;
    case TavroEngine::SystemLanguage::German:
        return GameLanguage::German;
    case TavroEngine::SystemLanguage::Russian:
        return GameLanguage::Russian;
    // Any system language without a case above starts in English.
    default:
        return GameLanguage::English;
    }
}

void TextLocalizer::EnsureLoaded()
{
    if (loaded)
        return;
    // Set first: the language switch at the end calls back in here.
    loaded = true;
    // Filled before the asset is read, because SetLanguage uses the list without a null test even
    // when the tables failed to load.
    supportedLanguages = pravik::New<System::Collections::Generic::List<GameLanguage>>();
    for (GameLanguage language : kSupported)
        supportedLanguages->Add(language);
    allTables = ReadTables();
    // The loaded flag stays set, so a failed read is not repeated on every lookup. The language
    // stays 0 and the saved preference is not touched.
    if (allTables == nullptr)
        return;
    String* key = String::New(kLanguageKey);
    // On the first run the system's language is stored, so later runs keep it even if the system's
    // setting changes.
    if (!PlayerPrefs::HasKey(key))
    {
        currentLanguage = int32_t(LanguageForSystem(int32_t(TavroEngine::Application::get_systemLanguage())));
        PlayerPrefs::SetInt(key, currentLanguage);
    }
    // Going through SetLanguage also corrects a stored number that no longer fits: a saved 42 is
    // not in the list, becomes 0 and is stored as 0.
    SetLanguage(PlayerPrefs::GetInt(key, 0));
}

void TextLocalizer::SetLanguage(int32_t language)
{
    // If this is the first call of all, the saved language is set up first and then replaced by
    // the requested one. When EnsureLoaded itself calls, the flag is already set and this returns
    // at once.
    EnsureLoaded();
    if (!supportedLanguages->Contains(GameLanguage(language)))
        language = 0;
    // Being offered is not enough; the language needs a table too. Japanese (4) passes the first
    // test, but without a Japanese table it becomes 0 here.
    if (allTables == nullptr || !allTables->ContainsKey(GameLanguage(language)))
        language = 0;
    currentLanguage = language;
    // Stores the language left after both fallbacks, not the one requested.
    PlayerPrefs::SetInt(String::New(kLanguageKey), language);
    // Cleared first because without allTables the lookup below is skipped, and the previous table
    // would otherwise stay in use.
    currentTable = nullptr;
    if (allTables == nullptr || !allTables->TryGetValue(GameLanguage(language), &currentTable))
        TavroEngine::Debug::LogError(
            String::New("The text table has no English texts; texts show their keys"));
}

String* TextLocalizer::Get(String* key)
{
    EnsureLoaded();
    // Looks up any key, with or without the marker, unlike Translate.
    return Lookup(key);
}

String* TextLocalizer::Translate(String* text)
{
    EnsureLoaded();
    // Plain text passes through unchanged. The marker is not cut off before the lookup, so it is
    // part of the table's key.
    if (!pravik::NotNull(text)->StartsWith(String::New(kKeyMarker)))
        return text;
    return Lookup(text);
}

String* TextLocalizer::Format(String* key, pravik::Object* first)
{
    // The forms with one to three arguments only pack them into an array, so the handling of bad
    // formats stays in one place.
    return Format(key, pravik::Array<pravik::Object*>::New({first}));
}

String* TextLocalizer::Format(String* key, pravik::Object* first, pravik::Object* second)
{
    return Format(key, pravik::Array<pravik::Object*>::New({first, second}));
}

String* TextLocalizer::Format(String* key, pravik::Object* first, pravik::Object* second,
                              pravik::Object* third)
{
    return Format(key, pravik::Array<pravik::Object*>::New({first, second, third}));
}

String* TextLocalizer::Format(String* key, pravik::Array<pravik::Object*>* arguments)
{
    // Fetched outside the try block, because the handler below needs the text to show it
    // unformatted.
    String* format = Get(key);
    try
    {
        return String::Format(format, arguments);
    }
    catch (const pravik::ManagedException& failure)
    {
        // A translation that uses {2} when only two arguments are given raises this exception; the
        // player then sees the raw text instead of an error. Other exceptions are passed on.
        if (failure.As<System::FormatException>() == nullptr)
            throw;
        TavroEngine::Debug::LogWarning(
            String::Concat(String::New("A text does not work as a format and shows unformatted: "), format));
        return format;
    }
}

int32_t TextLocalizer::get_CurrentLanguage()
{
    EnsureLoaded();
    return currentLanguage;
}

void TextLocalizer::ResetForNewRun()
{
    supportedLanguages = nullptr;
    currentTable = nullptr;
    allTables = nullptr;
    currentLanguage = 0;
    // Clearing this flag is what makes the next lookup load again. The stored preference is kept,
    // so the language is restored from it.
    loaded = false;
}

} // namespace game
