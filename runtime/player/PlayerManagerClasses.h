#pragma once

// Supplies the code of the player's global manager classes to the class
// registry; start-up calls it before the classes are registered, so that the
// linker cannot leave any of them out.
void RegisterPlayerManagerClasses();
