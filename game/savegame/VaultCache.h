#pragma once
// VaultCache: remembered entry positions per data set (by full path), so a
// reader can seek to a tag without scanning. Storing a data set drops its
// path's positions: after a save they would describe the old bytes.
#include "game/savegame/VaultHeader.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class VaultCache final : public pravik::Object
{
    PRAVIK_OBJECT(VaultCache, pravik::Object)
public:
    using Positions = System::Collections::Generic::Dictionary<System::String*, VaultTagInfo>;

    // The positions of a path, or null.
    static Positions* Find(System::String* fullPath);
    // A new, empty record for the path (replacing an older one).
    static Positions* Create(System::String* fullPath);
    static void Remove(System::String* fullPath);
    static void Clear();
    // Each path, and under it each tag with its three positions.
    static System::String* Describe();

    static System::Collections::Generic::Dictionary<System::String*, Positions*>* s_Paths;
};

} // namespace game
