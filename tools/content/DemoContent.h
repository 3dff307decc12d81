#pragma once
// The small demo content folder: every pack of the mount order (the first ones carrying the
// root list and a few tables, one with a ".diff" patch pack), written into a "data" folder so
// that the program starts against it, mounts the packs and loads the tables.
#include <string>

// Writes the packs into `dataFolder` (which must exist). False when a file cannot be written.
bool WriteDemoContent(const std::string& dataFolder);
