// `vandrel-scores rebuild`: every kept run verified anew into a new generation of the tables,
// served once complete. Any number of processes on one PostgreSQL share the work.
#pragma once

// args after "rebuild": --db DB [--workers N]. Returns the exit status.
int RebuildMain(int argc, char** argv);
