#pragma once
// SoundDeck.SoundTools: the sound plug-in's shared generator, the list
// shuffles its playlists use, flat and positional playback and draws around
// a centre; and SoundDeck.SoundCallback, what the manager calls when songs,
// fades and effects end. Both shuffles walk from the end, drawing
// bounds n, n - 1, ..., 2 for a list of n items (nothing below two items),
// so one generator state gives one permutation; each list is read through
// the caller's variable before every access, as a by-reference argument is.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Random.h"
#include "platform/pravik/Reflection.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/List.h"

namespace SoundDeck
{

// No arguments, no result; combined callbacks run in the order they were
// combined.
class SoundCallback final : public pravik::DelegateOf<void()>
{
    PRAVIK_OBJECT(SoundCallback, pravik::DelegateOf<void()>)
};

// Marks a method that SoundTools.GetAllMethods leaves out (as does any
// attribute derived from it).
class NotListedAttribute : public System::Attribute
{
    PRAVIK_OBJECT(NotListedAttribute, System::Attribute)
public:
    void Ctor() { System::Attribute::Ctor(); }
};

class SoundTools final : public pravik::Object
{
    PRAVIK_OBJECT(SoundTools, pravik::Object)
public:
    // Plain two-channel playback (spatial blend 0) and fully positional (1).
    static void MakeFlat(TavroEngine::AudioSource*& source);
    static void MakeSpatial(TavroEngine::AudioSource*& source);
    // A draw of the engine's generator from [(1 - v) x, (1 + v) x], and the
    // same with the bounds held inside [min, max].
    static float RandomAround(float x, float v);
    static float RandomAroundClamped(float x, float v, float min, float max);

    // The generator, made on first use seeded from the tick count, and kept
    // for the rest of the process; one set beforehand (a derived generator
    // handing out scripted draws) is used instead.
    static System::Random* Generator();

    // The instance methods of the type, public and not (binding flags 54),
    // its own first, then each base type's, nearest first; methods marked
    // NotListed are left out. An empty array for a null type.
    static pravik::Array<System::Reflection::MethodBase*>* GetAllMethods(System::Type* type);

    template <typename T> static void Shuffle(System::Collections::Generic::List<T>*& list);
    // The first list is shuffled whole; each exchange is repeated on the
    // second while the two counts are equal, and each step where they are not
    // logs an error and leaves the second list alone.
    template <typename T1, typename T2>
    static void ShuffleTogether(System::Collections::Generic::List<T1>*& first,
                                System::Collections::Generic::List<T2>*& second);

    static System::Random* s_Generator;
    // The attribute type the listing filters on, found on first use.
    static System::Type* s_ListingFilter;

private:
    template <typename T>
    static void Exchange(System::Collections::Generic::List<T>*& list, int32_t k, int32_t n)
    {
        T atK = pravik::NotNull(list)->get_Item(k);
        T atN = pravik::NotNull(list)->get_Item(n);
        pravik::NotNull(list)->set_Item(k, atN);
        pravik::NotNull(list)->set_Item(n, atK);
    }
    static void LogCountMismatch(System::Type* elementType);
};

template <typename T> void SoundTools::Shuffle(System::Collections::Generic::List<T>*& list)
{
    int32_t n = pravik::NotNull(list)->get_Count();
    while (n > 1)
    {
        int32_t k = pravik::NotNull(Generator())->Next(n);
        --n;
        Exchange(list, k, n);
    }
}

template <typename T1, typename T2>
void SoundTools::ShuffleTogether(System::Collections::Generic::List<T1>*& first,
                                 System::Collections::Generic::List<T2>*& second)
{
    int32_t n = pravik::NotNull(first)->get_Count();
    if (n < 2)
        return;
    for (int32_t i = n - 1; i >= 1; --i)
    {
        int32_t k = pravik::NotNull(Generator())->Next(i + 1);
        Exchange(first, k, i);
        if (pravik::NotNull(second)->get_Count() == pravik::NotNull(first)->get_Count())
            Exchange(second, k, i);
        else
            LogCountMismatch(pravik::Typeof<std::remove_pointer_t<T2>>());
    }
}

} // namespace SoundDeck
