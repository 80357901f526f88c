/*
 * Finds, loads and stores the default record, and advances its ports and address for a new window.
 * Reading prefers the per-user file, while storing goes only there. The increment step edits the
 * record its caller passes in, reading the project's window files to find the values in use; it
 * saves nothing itself.
 */
#include "persist/DefaultParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

const QString kDefaultFileName = QStringLiteral("RecordParam");

struct Range {
    uint32_t highest;
    uint32_t lowest;
    void Take(uint32_t value)
    {
        highest = std::max(highest, value);
        lowest = std::min(lowest, value);
    }
};

// A positive step counts up from the highest value, a negative one down from the lowest; the sum
// wraps to 16 bits like the port it lands in.
void StepPort(uint16_t& port, int32_t step, const Range& range)
{
    // With ports 5000 to 5003 in the range, step 2 gives 5005 and step -2 gives 4998; 65535 with
    // step 1 wraps to 0. A zero step leaves the port alone.
    if (step > 0)
        port = static_cast<uint16_t>(int64_t(range.highest) + step);
    else if (step < 0)
        port = static_cast<uint16_t>(int64_t(range.lowest) + step);
}

}  // namespace

QString GetDefaultParamPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kDefaultFileName;
}

QString GetProgramDefaultParamPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kDefaultFileName;
}

QString DefaultParamReadPath()
{
    const QString userPath = GetDefaultParamPath();
    // Existence is checked on each call, so the first successful store switches later reads to the
    // per-user file.
    return !userPath.isEmpty() && QFileInfo::exists(userPath) ? userPath : GetProgramDefaultParamPath();
}

bool LoadDefaultParamFile(SaveData& record)
{
    return LoadSaveData(DefaultParamReadPath(), record);
}

void LoadDefaultSaveData(SaveData& record)
{
    // Must come first: the load result is ignored, so these values stand when no file can be read.
    InitSaveData(record);
    LoadDefaultParamFile(record);
}

bool StoreDefaultSaveData(const SaveData& record)
{
    const QString path = GetDefaultParamPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    return StoreSaveData(path, record);
}

void ApplyAutoIncrement(SaveData& defaults, const std::vector<TreeNodeData>& nodes, const QString& projectFilePath)
{
    CommuCtrlData& commu = defaults.m_CommuCtrlData;
    // Both ends start at the default's own port; a lowest starting at 0 would never rise.
    Range local{commu.LocalPort, commu.LocalPort};
    Range remote{commu.RemotePort, commu.RemotePort};
    uint32_t highestOctet = commu.RemoteIp[3];
    bool anyWindowRead = false;

    for (const TreeNodeData& node : nodes) {
        if (!IsWindowNodePath(node.m_strPath))
            continue;
        SaveData window;
        InitSaveData(window);
        // The node of the window being created has no file yet and is skipped here.
        if (!LoadSaveData(WindowFilePath(projectFilePath, node), window))
            continue;
        local.Take(window.m_CommuCtrlData.LocalPort);
        remote.Take(window.m_CommuCtrlData.RemotePort);
        highestOctet = std::max<uint32_t>(highestOctet, window.m_CommuCtrlData.RemoteIp[3]);
        anyWindowRead = true;
    }
    // Keeps the first window on the defaults: port 5000 with step 1 stays 5000 instead of becoming
    // 5001.
    if (!anyWindowRead)
        return;

    if (commu.LocalPortIncCheck)
        StepPort(commu.LocalPort, commu.LocalPortInc, local);
    if (commu.RemoteAddrIncCheck)
        commu.RemoteIp[3] = static_cast<uint8_t>(highestOctet + 1);
    if (commu.RemotePortIncCheck)
        StepPort(commu.RemotePort, commu.RemotePortInc, remote);
}
