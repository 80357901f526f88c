/*
 * Turns a connection window's parameter record into JSON text and back through one description,
 * PersistSaveData, which nests the frame and connection parts inside one outer object. The text
 * functions run it in a JsonReader or a JsonWriter, and the path functions add the disk access
 * around them.
 */
#include "persist/WindowFile.h"

#include "persist/DocumentFile.h"
#include "persist/archive/JsonReader.h"
#include "persist/archive/JsonWriter.h"

namespace {

// The working byte arrays and their lengths are not described, so a load leaves them as they were;
// they must be derived again from the two texts.
void PersistFrameCtrlData(Daziv::Archive& archive, FrameCtrlData& frame)
{
    archive.Value("FrameType", frame.FrameType);
    archive.Value("FrameGeshi", frame.FrameGeshi);
    archive.Value("strFrameId", frame.strFrameId);
    archive.Value("strFrameData", frame.strFrameData);
    archive.Value("AutoSendTime", frame.AutoSendTime);
    archive.Value("FramIdAutoInc", frame.FramIdAutoInc);
    archive.Value("FramDataHex", frame.FramDataHex);
    archive.Value("FramRecvSave", frame.FramRecvSave);
}

void PersistCommuCtrlData(Daziv::Archive& archive, CommuCtrlData& commu)
{
    archive.Value("CommuType", commu.CommuType);
    archive.Value("AutoConnect", commu.AutoConnect);
    archive.Value("NetWorkMode", commu.NetWorkMode);
    archive.Value("LocalPort", commu.LocalPort);
    Daziv::PersistFixedArray(archive, "RemoteIp", commu.RemoteIp);
    archive.Value("RemotePort", commu.RemotePort);
    archive.Value("LocalPortIncCheck", commu.LocalPortIncCheck);
    archive.Value("LocalPortInc", commu.LocalPortInc);
    archive.Value("RemoteAddrIncCheck", commu.RemoteAddrIncCheck);
    archive.Value("RemotePortIncCheck", commu.RemotePortIncCheck);
    archive.Value("RemotePortInc", commu.RemotePortInc);
}

}  // namespace

void PersistSaveData(Daziv::Archive& archive, SaveData& record)
{
    // Begin and end calls must pair up, with this object closed last, or the two parts would not
    // nest inside it.
    archive.BeginObject("m_SaveData", false);
    archive.BeginObject("m_FrameCtrlData", false);
    PersistFrameCtrlData(archive, record.m_FrameCtrlData);
    archive.EndObject(&record.m_FrameCtrlData);
    archive.BeginObject("m_CommuCtrlData", false);
    PersistCommuCtrlData(archive, record.m_CommuCtrlData);
    archive.EndObject(&record.m_CommuCtrlData);
    archive.EndObject(&record);
}

bool LoadSaveDataFromText(std::string_view text, SaveData& record)
{
    Daziv::JsonReader reader;
    return reader.Load(text, [&record](Daziv::Archive& archive) { PersistSaveData(archive, record); });
}

std::string SaveDataToText(const SaveData& record, Daziv::TextEncoding encoding)
{
    // The writer only reads the members; it works on a copy because the description takes them
    // by reference for both directions.
    SaveData copy = record;
    Daziv::JsonWriter writer;
    writer.m_bPretty = true;
    writer.m_encoding = encoding;
    return writer.Store([&copy](Daziv::Archive& archive) { PersistSaveData(archive, copy); });
}

bool LoadSaveData(const QString& path, SaveData& record)
{
    const auto text = ReadDocumentFile(path);
    return text && LoadSaveDataFromText(*text, record);
}

bool StoreSaveData(const QString& path, const SaveData& record, QString* error)
{
    // The encoding is taken from the file still on disk, before the write replaces it.
    return WriteDocumentFile(path, SaveDataToText(record, DocumentFileEncoding(path)), error);
}
