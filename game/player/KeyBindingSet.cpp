/*
 * Keeps the key codes of fourteen binding kinds and moves them between memory and JSON text. Kinds
 * below kFirstSingleKind live in arrays and the rest in plain integers; Keys and Single turn a
 * kind number into a reference to its field, and GetKey and SetKey check the kind before using
 * them. FromJson refuses a set whose arrays are too short, and IsBound and Clone depend on that
 * because they read a fixed count of keys from each array.
 */
#include "game/player/KeyBindingSet.h"

#include <string>

#include "managed/engine/core/Debug.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

namespace
{
using System::String;

// Keys of each multi-key kind the set needs; a stored set with fewer is
// refused.
constexpr int32_t kKeyCounts[KeyBindingSet::kFirstSingleKind] = {2, 2, 2, 2, 10, 2, 2};

// ToJson builds these same names from "keys" or "key" and the kind number, so a renamed field
// needs the same change there.
pravik::FieldInfo kBindingFields[] = {
    PRAVIK_FIELD(KeyBindingSet, keys0, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys1, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys2, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys3, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys4, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys5, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, keys6, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key7, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key8, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key9, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key10, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key11, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key12, pravik::kFieldPublic),
    PRAVIK_FIELD(KeyBindingSet, key13, pravik::kFieldPublic),
};
pravik::MethodInfo kBindingMethods[] = {
    PRAVIK_CTOR(KeyBindingSet, kPublicMethod),           PRAVIK_METHOD(KeyBindingSet, GetKey, kPublicMethod),
    PRAVIK_METHOD(KeyBindingSet, SetKey, kPublicMethod), PRAVIK_METHOD(KeyBindingSet, IsBound, kPublicMethod),
    PRAVIK_METHOD(KeyBindingSet, Clone, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(KeyBindingSet, {.image = kGameImage,
                                    .name = "KeyBindingSet",
                                    .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                    .fields = kBindingFields,
                                    .methods = kBindingMethods});

// Each array gets the number of keys kKeyCounts asks for, so IsBound and Clone can run on a fresh
// set.
void KeyBindingSet::Ctor()
{
    keys0 = pravik::Array<int32_t>::New({119, 273});
    keys1 = pravik::Array<int32_t>::New({115, 274});
    keys2 = pravik::Array<int32_t>::New({97, 276});
    keys3 = pravik::Array<int32_t>::New({100, 275});
    // The position is the index GetKey takes: index 0 answers 49 and index 9 answers 48.
    keys4 = pravik::Array<int32_t>::New({49, 50, 51, 52, 53, 54, 55, 56, 57, 48});
    keys5 = pravik::Array<int32_t>::New({96, 113});
    keys6 = pravik::Array<int32_t>::New({112, 9});
    key7 = 32;
    key8 = 101;
    key9 = 27;
    key10 = 291;
    key11 = 277;
    key12 = 109;
    key13 = 114;
}

// The kind is not checked here and has to be 0 to 6.
pravik::Array<int32_t>*& KeyBindingSet::Keys(int32_t kind)
{
    pravik::Array<int32_t>** fields[] = {&keys0, &keys1, &keys2, &keys3, &keys4, &keys5, &keys6};
    return *fields[kind];
}

// The kind has to be 7 to 13, unchecked; kind 9 gives index 9 - 7 = 2, which is key9.
int32_t& KeyBindingSet::Single(int32_t kind)
{
    int32_t* fields[] = {&key7, &key8, &key9, &key10, &key11, &key12, &key13};
    return *fields[kind - kFirstSingleKind];
}

int32_t KeyBindingSet::GetKey(int32_t kind, int32_t index)
{
    if (kind >= 0 && kind < kFirstSingleKind)
        return (*pravik::NotNull(Keys(kind)))[index];
    if (kind >= kFirstSingleKind && kind < kKindCount)
        return Single(kind);
    return 0;
}

// Stores the key without looking for the same code elsewhere in the set; IsBound answers that
// question.
void KeyBindingSet::SetKey(int32_t kind, int32_t index, int32_t keyCode)
{
    if (kind >= 0 && kind < kFirstSingleKind)
        (*pravik::NotNull(Keys(kind)))[index] = keyCode;
    else if (kind >= kFirstSingleKind && kind < kKindCount)
        Single(kind) = keyCode;
}

bool KeyBindingSet::IsBound(int32_t keyCode)
{
    for (int32_t kind = 0; kind < kFirstSingleKind; ++kind)
    {
        // Agrees with kKeyCounts. A shorter array would raise the index error in GetKey, and keys
        // past the count are not looked at.
        const int32_t checked = kind == 4 ? 10 : 2;
        for (int32_t i = 0; i < checked; ++i)
        {
            if (GetKey(kind, i) == keyCode)
                return true;
        }
    }
    for (int32_t kind = kFirstSingleKind; kind < kKindCount; ++kind)
    {
        if (Single(kind) == keyCode)
            return true;
    }
    return false;
}

KeyBindingSet* KeyBindingSet::Clone()
{
    // The new set's Ctor has already made arrays of the required lengths, so SetKey only
    // overwrites values and no array is shared with this set.
    auto* copy = pravik::New<KeyBindingSet>();
    for (int32_t kind = 0; kind < kFirstSingleKind; ++kind)
    {
        const int32_t copied = kind == 4 ? 10 : 2;
        for (int32_t i = 0; i < copied; ++i)
            copy->SetKey(kind, i, GetKey(kind, i));
    }
    for (int32_t kind = kFirstSingleKind; kind < kKindCount; ++kind)
        copy->Single(kind) = Single(kind);
    return copy;
}

String* KeyBindingSet::ToJson()
{
    std::string text = "{";
    for (int32_t kind = 0; kind < kKindCount; ++kind)
    {
        if (kind > 0)
            text += ",";
        if (kind < kFirstSingleKind)
        {
            // Writes the whole array, whatever its length; the default set begins
            // {"keys0":[119,273],"keys1":[115,274].
            text += "\"keys" + std::to_string(kind) + "\":[";
            pravik::Array<int32_t>* keys = pravik::NotNull(Keys(kind));
            for (int32_t i = 0; i < keys->get_Length(); ++i)
                text += (i > 0 ? "," : "") + std::to_string((*keys)[i]);
            text += "]";
        }
        else
        {
            text += "\"key" + std::to_string(kind) + "\":" + std::to_string(Single(kind));
        }
    }
    text += "}";
    return String::New(text);
}

KeyBindingSet* KeyBindingSet::FromJson(String* text)
{
    KeyBindingSet* set = nullptr;
    try
    {
        set = pravik::JsonText::Deserialize<KeyBindingSet*>(text, String::New("key bindings"));
    }
    catch (const pravik::ManagedException& failure)
    {
        // Only text that fails as JSON is answered with null; other managed exceptions travel on
        // to the caller.
        if (failure.As<pravik::JsonTextException>() == nullptr)
            throw;
        TavroEngine::Debug::LogError(String::Concat(String::New("The stored key bindings do not read: "),
                                                    failure.Get()->get_Message()));
        return nullptr;
    }
    if (set == nullptr)
    {
        TavroEngine::Debug::LogError(String::New("The stored key bindings are empty"));
        return nullptr;
    }
    for (int32_t kind = 0; kind < kFirstSingleKind; ++kind)
    {
        // Longer arrays pass, but one short array refuses the whole set: nine keys for kind 4 give
        // null. The single keys are not checked.
        if (set->Keys(kind) == nullptr || set->Keys(kind)->get_Length() < kKeyCounts[kind])
        {
            TavroEngine::Debug::LogError(
                String::New("The stored key bindings lack the keys of kind " + std::to_string(kind)));
            return nullptr;
        }
    }
    return set;
}

} // namespace game
