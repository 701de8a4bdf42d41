#pragma once
// StageInfo: one stage of the stage map (the stage document's elements), and
// StageProgress, the saved result of a stage that the user data keeps.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

class StageInfo final : public pravik::Object
{
    PRAVIK_OBJECT(StageInfo, pravik::Object)
public:
    void Ctor() { altKey = System::String::Empty(); }

    // The stage's documents come from the custom-level folder altKey names.
    bool HasAltKey() { return !System::String::IsNullOrEmpty(altKey); }

    System::String* uniqueID;           // key of the saved StageProgress
    System::String* name;               // text key
    System::String* level;              // layout document name
    System::String* wave;               // wave document name
    pravik::Array<float>* iconPosition; // x, y on the stage map
    System::String* prerequisite;       // uniqueID to clear first; empty for none
    System::String* specialRequirement; // alternate-map key to clear first; empty for none
    bool released;
    System::String* desc; // text key
    int32_t baseEXP;
    int32_t gemBonus;
    int32_t freeBarricadeCount;
    bool isMainLevel;
    System::String* altKey; // custom-level folder; empty for none (never read from the documents)
    bool wasShown;          // set at run time once the map has shown the stage
};

// The best result of one stage: these five numbers are all a saved record
// holds. A new record has every number 0.
class StageProgress final : public pravik::Object
{
    PRAVIK_OBJECT(StageProgress, pravik::Object)
public:
    void Ctor() {}

    int32_t gem; // best gems; cleared from 1 on
    int32_t maxEXP;
    int32_t clearRuneCount;
    int32_t gemWithRune;
    int32_t maxEndlessEXP;
};

} // namespace game
