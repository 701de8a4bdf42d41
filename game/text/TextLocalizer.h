#pragma once
// TextLocalizer: the game's translated texts. One table per language comes
// from a JSON text asset of the resources (language -> text key -> text),
// read by the first call; the language is chosen from the device's language
// on the very first run and kept in the preferences from then on. A key the
// current table lacks comes back as it is.
//
// A table asset that is missing or does not read is logged; the texts are
// then the keys themselves and the stored language is left alone. A
// translation that does not work as a format is shown unformatted.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

enum class GameLanguage : int32_t
{
    English = 0,
    Korean = 1,
    French = 2,
    Chinese = 3,
    Japanese = 4,
    German = 5,
    Russian = 6,
};
PRAVIK_ENUM(GameLanguage);

class TextLocalizer final : public pravik::Object
{
    PRAVIK_OBJECT(TextLocalizer, pravik::Object)
public:
    using Table = System::Collections::Generic::Dictionary<System::String*, System::String*>;

    static constexpr const char* kTablePath = "text/localisation";
    static constexpr const char* kLanguageKey = "options.language";
    // Texts that begin with it are keys to translate when shown.
    static constexpr const char* kKeyMarker = "$";

    static System::String* Get(System::String* key);
    // Only a text that begins with the key marker is looked up.
    static System::String* Translate(System::String* text);
    static System::String* Format(System::String* key, pravik::Object* first);
    static System::String* Format(System::String* key, pravik::Object* first, pravik::Object* second);
    static System::String* Format(System::String* key, pravik::Object* first, pravik::Object* second,
                                  pravik::Object* third);
    static System::String* Format(System::String* key, pravik::Array<pravik::Object*>* arguments);
    static int32_t get_CurrentLanguage();
    // Null until the first load.
    static System::Collections::Generic::List<GameLanguage>* get_SupportedLanguages()
    {
        return supportedLanguages;
    }
    // A language outside the list, or without a table, selects English.
    static void SetLanguage(int32_t language);
    static void EnsureLoaded();

    // The tables of a table asset's text, or null with the fault logged.
    static System::Collections::Generic::Dictionary<GameLanguage, Table*>* ParseTables(System::String* text);

    // The device's language number as the language chosen on a first run.
    static GameLanguage LanguageForSystem(int32_t systemLanguage);

    // Back to the state before the first load.
    static void ResetForNewRun();

    static System::Collections::Generic::List<GameLanguage>* supportedLanguages;
    static Table* currentTable;
    static System::Collections::Generic::Dictionary<GameLanguage, Table*>* allTables;
    static int32_t currentLanguage;
    static bool loaded;
};

} // namespace game
