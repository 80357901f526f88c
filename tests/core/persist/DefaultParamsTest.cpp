/*
 * Checks where the default window record is read and stored, and how a new window's ports and
 * address follow from the windows a project already has. The first group of tests redirects
 * XDG_CONFIG_HOME to a temporary folder, then stores and loads through the default-record
 * functions and compares whole records. The second group is table-driven: each case writes window
 * files into a temporary project folder, runs ApplyAutoIncrement on a set of defaults, and
 * compares the result with the same defaults after the case's expected change. That group passes
 * its record and project path in directly and does not use the redirecting fixture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "PersistTestSupport.h"
#include "persist/DefaultParams.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

// Points the per-user config folder at a temporary folder for the length of a test.
class DefaultParams : public ::testing::Test {
protected:
    // The old value must be saved before qputenv replaces it. The tests ask for their paths only
    // after this has run, so they get paths below the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        m_savedConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // Kept apart from the value because a variable set to nothing and an unset one both give
        // an empty text; TearDown needs to tell them apart.
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    // The environment belongs to the whole process, so leaving the change in place would point
    // later tests at a folder that is already deleted.
    void TearDown() override
    {
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome.toUtf8());
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // gtest builds a new fixture for each test, so each starts with an empty config folder, and
    // the destructor deletes what the test stored.
    QTemporaryDir m_config;
    QString m_savedConfigHome;
    bool m_hadConfigHome = false;
};

TEST_F(DefaultParams, PathIsInTheConfigFolder)
{
    const QString path = GetDefaultParamPath();
    // The added slash makes this a match on a whole folder name; a sibling folder whose name
    // merely begins the same way would fail.
    EXPECT_TRUE(path.startsWith(m_config.path() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/RecordParam"))) << path.toStdString();
    EXPECT_EQ(GetProgramDefaultParamPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/RecordParam"));
}

TEST_F(DefaultParams, ReadsBesideTheProgramUntilThePerUserFileExists)
{
    // Holds because the config folder is new and nothing has been stored yet; the store below is
    // what switches the read path.
    EXPECT_EQ(DefaultParamReadPath(), GetProgramDefaultParamPath());
    SaveData record;
    InitSaveData(record);
    ASSERT_TRUE(StoreDefaultSaveData(record));
    EXPECT_EQ(DefaultParamReadPath(), GetDefaultParamPath());
}

TEST_F(DefaultParams, StoreCreatesTheFolderAndLoadReadsItBack)
{
    // Makes sure the parent folder is really absent, so the store that follows has to create it.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(GetDefaultParamPath()).path()));
    const SaveData stored = UnusualRecord();
    ASSERT_TRUE(StoreDefaultSaveData(stored));
    EXPECT_TRUE(QFileInfo::exists(GetDefaultParamPath()));

    SaveData loaded;
    InitSaveData(loaded);
    loaded.m_CommuCtrlData.LocalPort = 1;
    LoadDefaultSaveData(loaded);
    ExpectSameStoredFields(loaded, stored);
}

TEST_F(DefaultParams, WithoutAReadableFileTheBuiltInDefaultsHold)
{
    SaveData builtIn;
    InitSaveData(builtIn);
    // The cast gives all list elements one type, without which the loop's list could not be
    // deduced. The null entry must stay first: it stands for no per-user file, and files written
    // by later passes remain.
    for (const char* content : {static_cast<const char*>(nullptr), "", "not json"}) {
        if (content) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(GetDefaultParamPath()).path()));
            ASSERT_TRUE(WriteBytes(GetDefaultParamPath(), content));
        }
        // Starts from values unlike the defaults, so the check passes only if a failed load resets
        // the record instead of leaving it as it was.
        SaveData loaded = UnusualRecord();
        LoadDefaultSaveData(loaded);
        ExpectSameRecord(loaded, builtIn);
    }
}

// One window of a test project: its file holds these values.
struct Window {
    uint16_t localPort;
    uint16_t remotePort;
    uint8_t ip[4];
};

struct IncrementCase {
    const char* what;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*setDefaults)(CommuCtrlData&);
    std::vector<Window> windows;
    void (*expectedChange)(CommuCtrlData&);  // applied to the defaults
};

// gtest finds this by argument lookup and prints the case's description in place of the raw bytes
// of the struct.
void PrintTo(const IncrementCase& c, std::ostream* os) { *os << c.what; }

class AutoIncrement : public ::testing::TestWithParam<IncrementCase> {};

TEST_P(AutoIncrement, NewWindowTakesTheNextValues)
{
    const IncrementCase& c = GetParam();
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString projectPath = folder.filePath(QStringLiteral("demo.bp"));

    // Nodes carry stale paths from another machine: the files are found in the project folder.
    std::vector<TreeNodeData> nodes(1);
    // The project's own node comes first and has no window file, so the search has to pass over
    // it.
    nodes[0].m_strName = "1";
    nodes[0].m_strValue = "demo";
    nodes[0].m_strPath = "D:\\work\\demo";
    // Window k becomes node "1-(k+1)": the first is "1-1" with the file demo_1.show. Fields not
    // set here keep their InitSaveData values.
    for (std::size_t k = 0; k < c.windows.size(); ++k) {
        SaveData window;
        InitSaveData(window);
        window.m_CommuCtrlData.LocalPort = c.windows[k].localPort;
        window.m_CommuCtrlData.RemotePort = c.windows[k].remotePort;
        std::memcpy(window.m_CommuCtrlData.RemoteIp, c.windows[k].ip, 4);
        TreeNodeData node;
        node.m_strName = "1-" + std::to_string(k + 1);
        node.m_strValue = "demo_" + std::to_string(k + 1) + ".show";
        node.m_strPath = "D:\\work\\demo\\" + node.m_strValue;
        // Stored where WindowFilePath puts it for this project, not at the node's own path, which
        // names a folder of another machine.
        ASSERT_TRUE(StoreSaveData(WindowFilePath(projectPath, node), window));
        nodes.push_back(node);
    }
    // The node of the window being made has no file yet, and an unreadable one does not count.
    TreeNodeData pending;
    pending.m_strName = "1-99";
    pending.m_strValue = "pending.show";
    pending.m_strPath = "D:\\work\\demo\\pending.show";
    nodes.push_back(pending);
    // The copy keeps the name "1-99", so two nodes share it; only the value and path differ.
    TreeNodeData broken = pending;
    broken.m_strValue = "broken.show";
    broken.m_strPath = "D:\\work\\demo\\broken.show";
    ASSERT_TRUE(WriteBytes(folder.filePath(QStringLiteral("broken.show")), "{ broken"));
    nodes.push_back(broken);

    SaveData defaults;
    InitSaveData(defaults);
    c.setDefaults(defaults.m_CommuCtrlData);
    // Copied after setDefaults and before the call under test, so any field the case does not
    // mention is expected to stay unchanged.
    SaveData expected = defaults;
    c.expectedChange(expected.m_CommuCtrlData);

    ApplyAutoIncrement(defaults, nodes, projectPath);
    ExpectSameRecord(defaults, expected);
}

// Sets only the switches. A case that gives no steps uses those of InitSaveData: "all three
// together" expects 4001 to become 4002 and 5002 to become 5003, so it relies on both port steps
// being 1 there.
void AllSwitchesOn(CommuCtrlData& d)
{
    d.LocalPortIncCheck = 1;
    d.RemoteAddrIncCheck = 1;
    d.RemotePortIncCheck = 1;
}

// A positive step starts from the highest port and a negative one from the lowest: 1000 and 2000
// with step 10 give 2010, while 600 and 603 with step -1 give 599. The local default counts as
// well, so 500 beats a window's 400 and gives 501. Results keep 16 bits: 5 - 10 = -5 becomes
// 65531. For the address only the last octet moves; the first three stay those of the defaults,
// even when the highest octet, 30, comes from a window in another network.
INSTANTIATE_TEST_SUITE_P(DefaultParams, AutoIncrement, ::testing::Values(
    IncrementCase{"no window leaves the defaults",
                  [](CommuCtrlData& d) { AllSwitchesOn(d); d.LocalPort = 10; d.RemotePort = 20; d.RemoteIp[3] = 255; },
                  {}, [](CommuCtrlData&) {}},
    IncrementCase{"negative local step counts down from the lowest",
                  [](CommuCtrlData& d) { d.LocalPort = 605; d.LocalPortIncCheck = 1; d.LocalPortInc = -1; },
                  {{600, 9000, {0, 0, 0, 0}}, {603, 9000, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.LocalPort = 599; }},
    IncrementCase{"the default port takes part",
                  [](CommuCtrlData& d) { d.LocalPort = 500; d.LocalPortIncCheck = 1; d.LocalPortInc = 1; },
                  {{400, 9000, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.LocalPort = 501; }},
    IncrementCase{"positive local step counts up from the highest",
                  [](CommuCtrlData& d) { d.LocalPort = 1500; d.LocalPortIncCheck = 1; d.LocalPortInc = 10; },
                  {{1000, 9000, {0, 0, 0, 0}}, {2000, 9000, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.LocalPort = 2010; }},
    IncrementCase{"next address after the highest last octet",
                  [](CommuCtrlData& d) { const uint8_t a[4] = {192, 168, 1, 10}; std::memcpy(d.RemoteIp, a, 4); d.RemoteAddrIncCheck = 1; },
                  {{0, 9000, {192, 168, 1, 20}}, {0, 9000, {10, 0, 0, 30}}},
                  [](CommuCtrlData& d) { d.RemoteIp[3] = 31; }},
    IncrementCase{"last octet 255 wraps to 0",
                  [](CommuCtrlData& d) { const uint8_t a[4] = {10, 1, 1, 1}; std::memcpy(d.RemoteIp, a, 4); d.RemoteAddrIncCheck = 1; },
                  {{0, 9000, {10, 1, 1, 255}}},
                  [](CommuCtrlData& d) { d.RemoteIp[3] = 0; }},
    IncrementCase{"remote port 65535 plus one wraps to 0",
                  [](CommuCtrlData& d) { d.RemotePort = 9000; d.RemotePortIncCheck = 1; d.RemotePortInc = 1; },
                  {{0, 65535, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.RemotePort = 0; }},
    IncrementCase{"negative remote step counts down from the lowest",
                  [](CommuCtrlData& d) { d.RemotePort = 9500; d.RemotePortIncCheck = 1; d.RemotePortInc = -2; },
                  {{0, 9000, {0, 0, 0, 0}}, {0, 8000, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.RemotePort = 7998; }},
    IncrementCase{"local port below 0 wraps to 16 bits",
                  [](CommuCtrlData& d) { d.LocalPort = 5; d.LocalPortIncCheck = 1; d.LocalPortInc = -10; },
                  {{7, 9000, {0, 0, 0, 0}}},
                  [](CommuCtrlData& d) { d.LocalPort = 65531; }},
    IncrementCase{"step 0 leaves the port",
                  [](CommuCtrlData& d) { AllSwitchesOn(d); d.LocalPort = 5; d.LocalPortInc = 0; d.RemotePort = 6; d.RemotePortInc = 0; },
                  {{700, 800, {0, 0, 0, 3}}},
                  [](CommuCtrlData& d) { d.RemoteIp[3] = 4; }},
    IncrementCase{"switches off leave everything",
                  [](CommuCtrlData& d) { d.LocalPort = 5; d.RemotePort = 6; d.LocalPortInc = 3; d.RemotePortInc = 3; },
                  {{700, 800, {1, 2, 3, 4}}},
                  [](CommuCtrlData&) {}},
    IncrementCase{"all three together",
                  [](CommuCtrlData& d) { AllSwitchesOn(d); d.LocalPort = 4000; d.RemotePort = 5000; const uint8_t a[4] = {172, 16, 0, 1}; std::memcpy(d.RemoteIp, a, 4); },
                  {{4001, 5002, {172, 16, 0, 7}}, {3999, 4999, {172, 16, 0, 2}}},
                  [](CommuCtrlData& d) { d.LocalPort = 4002; d.RemotePort = 5003; d.RemoteIp[3] = 8; }}));

}  // namespace
