#pragma once

// The object model's process-wide state: the class registry (records, maps
// and derived-from matrix), the instance-ID map and the event-node pool.
// Initialization makes whatever is missing; cleanup destroys the instance-ID
// map first, then the registry and the pool. Accessors make the statics on
// first use, so code that runs before start-up still finds them.
void InitializeObjectModelStatics();
void CleanupObjectModelStatics();
