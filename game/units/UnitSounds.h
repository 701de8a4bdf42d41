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
// A fall into a pit of a tile set with gore scatters its pieces with this.
inline constexpr const char* kFallDebrisGroup = "gore";
inline constexpr const char* kEscape = "gong";
// Kind 18 falls with a sound of its own.
inline constexpr const char* kKind18Fall = "bat_1";
// An action's clip carries this in its name; its end hands the unit back to its AI.
inline constexpr const char* kActionClipMarker = "action";
// Units whose game object carries this tag are not pushed out of: the
// player's own, which the others walk through (the game's tag table holds
// only the engine's own tags).
inline constexpr const char* kNoPushOutTag = "Player";

} // namespace game::UnitSounds
