// Moderation from the command line: list runs, remove one, or every run of a player or a version.
#pragma once

// args after "admin": --db DB then the command. Returns the exit status.
int AdminMain(int argc, char** argv);
