// Putting the game's globals back as they are at program load.
#pragma once

// So tests and benchmarks can run the game more than once in one process.
void ResetGameGlobals();
