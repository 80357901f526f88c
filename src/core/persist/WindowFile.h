#pragma once
// The window file: one connection window's parameter record as a JSON document under the key
// "m_SaveData". The default-parameter file has the same form.
#include <QString>
#include <string>
#include <string_view>

#include "persist/SaveData.h"
#include "persist/archive/TextEncoding.h"

namespace Daziv {
class Archive;
}

// The record's self-description, used for both reading and writing.
void PersistSaveData(Daziv::Archive& archive, SaveData& record);

// Reads the file into the record: keys present take their value, keys missing keep theirs.
// False, with the record untouched, when the file is missing, empty, too large or not a readable
// document.
bool LoadSaveData(const QString& path, SaveData& record);

// Writes the whole file atomically; returns whether it was written (error: why not). The texts
// keep the encoding the file had (a file made on Chinese Windows stays GB18030); a new file is UTF-8.
bool StoreSaveData(const QString& path, const SaveData& record, QString* error = nullptr);

// The same, on document text in memory. Texts are read as UTF-8, or as GB18030 when the text is
// not valid UTF-8.
bool LoadSaveDataFromText(std::string_view text, SaveData& record);
std::string SaveDataToText(const SaveData& record, Daziv::TextEncoding encoding = Daziv::TextEncoding::Utf8);
