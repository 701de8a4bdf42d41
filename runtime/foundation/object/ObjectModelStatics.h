#pragma once

// The object model's process-wide state: the class registry (records, maps
// and derived-from matrix), the instance-ID map and the event-node pool.
// One entry of the static initialization table runs these: initialization
// makes whatever is missing; cleanup destroys the instance-ID map first, then
// the registry and the pool. Accessors also make the statics on first use, so
// code that runs before the initialization pass still finds them.
void InitializeObjectModelStatics();
void CleanupObjectModelStatics();
