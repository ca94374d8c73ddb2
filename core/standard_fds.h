// Descriptors 0, 1 and 2 held open, so that no file the program opens can take their numbers.
#pragma once

// Opens /dev/null read-only on each of descriptors 0-2 that is closed. Read-only, so that writing
// to a standard stream that was closed still fails as it would have: a trace sent to a closed
// standard output is reported, not lost in silence. Call it before anything else opens a file.
void HoldStandardDescriptors();

// How many more descriptors the process can open, counted up to at most up_to.
int FreeDescriptors(int up_to);
