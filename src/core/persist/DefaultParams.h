#pragma once
// The default parameter record new windows start from, kept in the file "RecordParam", and the
// rules that give each new window the next port or address after the project's windows.
#include <QString>
#include <vector>

#include "persist/SaveData.h"
#include "persist/TreeNodeData.h"

// "RecordParam" in the per-user config folder: the file the defaults are written to and, when it
// exists, read from. Empty when the system names no config folder.
QString GetDefaultParamPath();
// "RecordParam" beside the program: read only while the per-user file does not exist.
QString GetProgramDefaultParamPath();

// The file defaults are read from: the per-user file when it exists, else the one beside the
// program.
QString DefaultParamReadPath();
// Reads the default file (per-user, else beside the program) into the record; false when neither
// can be read, leaving the record untouched.
bool LoadDefaultParamFile(SaveData& record);
// Built-in defaults, overlaid with the default file when it can be read.
void LoadDefaultSaveData(SaveData& record);
// Writes the per-user default file, creating its folder; returns whether it was written.
bool StoreDefaultSaveData(const SaveData& record);

// Moves the defaults of a window about to be created past the windows already in the project:
// with its switch on, the local port steps from the highest (positive step) or lowest (negative
// step) local port, the remote port likewise, and the last octet of the remote address becomes
// one more than the highest. The defaults themselves count as one of the windows. Window files
// that cannot be read are skipped; with none read the defaults stay as they are.
void ApplyAutoIncrement(SaveData& defaults, const std::vector<TreeNodeData>& nodes, const QString& projectFilePath);
