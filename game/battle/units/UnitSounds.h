#pragma once
// The sound and clip names the units play: groups of the game's effect
// table and the marker that tells an action's clip from the others.
namespace game::UnitSounds
{

inline constexpr const char* kHurtGroup = "scream";
inline constexpr const char* kDeathGroup = "die";
inline constexpr const char* kShatterGroup = "crumble";
inline constexpr const char* kGoldDeathGroup = "coin";
inline constexpr const char* kFallGroup = "scream";
inline constexpr const char* kEscape = "gong";
// Kind 18 falls with a sound of its own.
inline constexpr const char* kKind18Fall = "bat_1";
// An action's clip carries this in its name; its end hands the unit back to its AI.
inline constexpr const char* kActionClipMarker = "action";
// Units whose game object carries this tag are not pushed out of.
inline constexpr const char* kNoPushOutTag = "NoPushOut";

} // namespace game::UnitSounds
