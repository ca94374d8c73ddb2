// Putting the game's state back as it is at program load (not where its files live).
#pragma once

// So tests and benchmarks can run the game more than once in one process.
void ResetGameGlobals();
