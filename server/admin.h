// Moderation from the command line: list runs, remove one or every run of a player or a version,
// put held runs back in the queue, compare the generations of the tables.
#pragma once

// args after "admin": --db DB then the command. Returns the exit status.
int AdminMain(int argc, char** argv);
