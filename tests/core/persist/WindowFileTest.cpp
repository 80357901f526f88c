#include <gtest/gtest.h>
#include <picojson.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <signal.h>
#include <sys/resource.h>

#include "PersistTestSupport.h"
#include "persist/WindowFile.h"

namespace {

class WindowFile : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

// The file of a fresh record, byte for byte (keys come out in the writer's order; readers find
// them by name).
const char* const kDefaultDocument =
    "{\r\n"
    "  \"m_SaveData\": {\r\n"
    "    \"m_CommuCtrlData\": {\r\n"
    "      \"AutoConnect\": \"0\",\r\n"
    "      \"CommuType\": \"0\",\r\n"
    "      \"LocalPort\": \"0\",\r\n"
    "      \"LocalPortInc\": \"1\",\r\n"
    "      \"LocalPortIncCheck\": \"0\",\r\n"
    "      \"NetWorkMode\": \"0\",\r\n"
    "      \"RemoteAddrIncCheck\": \"0\",\r\n"
    "      \"RemoteIp\": [\r\n"
    "        {\r\n"
    "          \"value\": \"0\"\r\n"
    "        },\r\n"
    "        {\r\n"
    "          \"value\": \"0\"\r\n"
    "        },\r\n"
    "        {\r\n"
    "          \"value\": \"0\"\r\n"
    "        },\r\n"
    "        {\r\n"
    "          \"value\": \"0\"\r\n"
    "        }\r\n"
    "      ],\r\n"
    "      \"RemotePort\": \"9000\",\r\n"
    "      \"RemotePortInc\": \"1\",\r\n"
    "      \"RemotePortIncCheck\": \"0\"\r\n"
    "    },\r\n"
    "    \"m_FrameCtrlData\": {\r\n"
    "      \"AutoSendTime\": \"100\",\r\n"
    "      \"FramDataHex\": \"1\",\r\n"
    "      \"FramIdAutoInc\": \"0\",\r\n"
    "      \"FramRecvSave\": \"0\",\r\n"
    "      \"FrameGeshi\": \"0\",\r\n"
    "      \"FrameType\": \"0\",\r\n"
    "      \"strFrameData\": \"\",\r\n"
    "      \"strFrameId\": \"\"\r\n"
    "    }\r\n"
    "  }\r\n"
    "}\r\n";

TEST_F(WindowFile, FreshRecordIsStoredAsTheKnownDocument)
{
    SaveData fresh;
    InitSaveData(fresh);
    const QString path = PathOf("a.show");
    ASSERT_TRUE(StoreSaveData(path, fresh));
    EXPECT_EQ(ReadBytes(path), kDefaultDocument);
}

TEST_F(WindowFile, StoredDocumentHoldsExactlyTheKeysAndStrings)
{
    SaveData fresh;
    InitSaveData(fresh);
    const QString path = PathOf("a.show");
    ASSERT_TRUE(StoreSaveData(path, fresh));

    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, ReadBytes(path)), "");
    ASSERT_TRUE(doc.is<picojson::object>());
    ASSERT_EQ(doc.get<picojson::object>().size(), 1u);
    const picojson::value& record = doc.get("m_SaveData");
    ASSERT_EQ(record.get<picojson::object>().size(), 2u);

    const std::map<std::string, std::string> frame{
        {"FrameType", "0"}, {"FrameGeshi", "0"}, {"strFrameId", ""}, {"strFrameData", ""},
        {"AutoSendTime", "100"}, {"FramIdAutoInc", "0"}, {"FramDataHex", "1"}, {"FramRecvSave", "0"}};
    const auto& frameObject = record.get("m_FrameCtrlData").get<picojson::object>();
    ASSERT_EQ(frameObject.size(), frame.size());
    for (const auto& [key, text] : frame) {
        ASSERT_TRUE(frameObject.count(key)) << key;
        ASSERT_TRUE(frameObject.at(key).is<std::string>()) << key;
        EXPECT_EQ(frameObject.at(key).get<std::string>(), text) << key;
    }

    const std::map<std::string, std::string> commu{
        {"CommuType", "0"}, {"AutoConnect", "0"}, {"NetWorkMode", "0"}, {"LocalPort", "0"},
        {"RemotePort", "9000"}, {"LocalPortIncCheck", "0"}, {"LocalPortInc", "1"},
        {"RemoteAddrIncCheck", "0"}, {"RemotePortIncCheck", "0"}, {"RemotePortInc", "1"}};
    const auto& commuObject = record.get("m_CommuCtrlData").get<picojson::object>();
    ASSERT_EQ(commuObject.size(), commu.size() + 1);  // and "RemoteIp"
    for (const auto& [key, text] : commu) {
        ASSERT_TRUE(commuObject.count(key)) << key;
        ASSERT_TRUE(commuObject.at(key).is<std::string>()) << key;
        EXPECT_EQ(commuObject.at(key).get<std::string>(), text) << key;
    }
    const auto& ip = commuObject.at("RemoteIp").get<picojson::array>();
    ASSERT_EQ(ip.size(), 4u);
    for (const picojson::value& octet : ip) {
        ASSERT_EQ(octet.get<picojson::object>().size(), 1u);
        EXPECT_EQ(octet.get("value").get<std::string>(), "0");
    }
}

TEST_F(WindowFile, AddressIsStoredAsFourOctetsInOrder)
{
    SaveData r;
    InitSaveData(r);
    const uint8_t address[4] = {192, 168, 1, 10};
    std::memcpy(r.m_CommuCtrlData.RemoteIp, address, 4);
    r.m_CommuCtrlData.LocalPortInc = -5;
    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, SaveDataToText(r)), "");
    const picojson::value& commu = doc.get("m_SaveData").get("m_CommuCtrlData");
    const auto& ip = commu.get("RemoteIp").get<picojson::array>();
    ASSERT_EQ(ip.size(), 4u);
    const char* const expected[4] = {"192", "168", "1", "10"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ip[k].get("value").get<std::string>(), expected[k]);
    EXPECT_EQ(commu.get("LocalPortInc").get<std::string>(), "-5");
}

TEST_F(WindowFile, RoundTripGivesBackEveryStoredFieldAndNoWorkingField)
{
    const SaveData written = UnusualRecord();
    const QString path = PathOf("round.show");
    ASSERT_TRUE(StoreSaveData(path, written));

    SaveData read;
    InitSaveData(read);
    read.m_FrameCtrlData.byFrameData[7] = 0x77;
    read.m_FrameCtrlData.nFrameDataLen = 8;
    read.m_FrameCtrlData.byFrameId[3] = 0x33;
    read.m_FrameCtrlData.nFrameIdLen = 4;
    const SaveData workingBefore = read;
    ASSERT_TRUE(LoadSaveData(path, read));
    ExpectSameStoredFields(read, written);
    const FrameCtrlData& f = read.m_FrameCtrlData;
    EXPECT_EQ(f.byFrameData[7], 0x77);
    EXPECT_EQ(f.byFrameData[1999], 0);
    EXPECT_EQ(f.nFrameDataLen, workingBefore.m_FrameCtrlData.nFrameDataLen);
    EXPECT_EQ(f.byFrameId[3], 0x33);
    EXPECT_EQ(f.byFrameId[0], 0);
    EXPECT_EQ(f.nFrameIdLen, 4);
}

TEST_F(WindowFile, DefaultsReadBackOverAChangedRecord)
{
    SaveData fresh;
    InitSaveData(fresh);
    const QString path = PathOf("fresh.show");
    ASSERT_TRUE(StoreSaveData(path, fresh));
    SaveData changed = UnusualRecord();
    ASSERT_TRUE(LoadSaveData(path, changed));
    ExpectSameStoredFields(changed, fresh);
    EXPECT_EQ(changed.m_FrameCtrlData.nFrameDataLen, 2000) << "working fields keep their values";
}

struct ReadCase {
    const char* what;
    std::string json;
    std::function<void(SaveData&)> expectedChange;  // applied to the record the file was read into
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class WindowFileRead : public ::testing::TestWithParam<ReadCase> {};

std::string Commu(const std::string& members)
{
    return "{\"m_SaveData\": {\"m_CommuCtrlData\": {" + members + "}}}";
}

std::string Frame(const std::string& members)
{
    return "{\"m_SaveData\": {\"m_FrameCtrlData\": {" + members + "}}}";
}

TEST_P(WindowFileRead, ChangesOnlyTheKeysPresent)
{
    SaveData start;
    InitSaveData(start);
    const uint8_t address[4] = {1, 2, 3, 4};
    std::memcpy(start.m_CommuCtrlData.RemoteIp, address, 4);
    start.m_CommuCtrlData.LocalPort = 1234;
    start.m_FrameCtrlData.FrameType = 1;

    SaveData expected = start;
    GetParam().expectedChange(expected);
    SaveData read = start;
    ASSERT_TRUE(LoadSaveDataFromText(GetParam().json, read));
    ExpectSameRecord(read, expected);
}

INSTANTIATE_TEST_SUITE_P(WindowFile, WindowFileRead, ::testing::Values(
    ReadCase{"only the local port", Commu(R"("LocalPort": "5000")"),
             [](SaveData& r) { r.m_CommuCtrlData.LocalPort = 5000; }},
    ReadCase{"two octets", Commu(R"("RemoteIp": [{"value": "10"}, {"value": "20"}])"),
             [](SaveData& r) { r.m_CommuCtrlData.RemoteIp[0] = 10; r.m_CommuCtrlData.RemoteIp[1] = 20; }},
    ReadCase{"six octets use the first four",
             Commu(R"("RemoteIp": [{"value": "9"}, {"value": "8"}, {"value": "7"}, {"value": "6"}, {"value": "5"}, {"value": "4"}])"),
             [](SaveData& r) { const uint8_t a[4] = {9, 8, 7, 6}; std::memcpy(r.m_CommuCtrlData.RemoteIp, a, 4); }},
    ReadCase{"negative step", Commu(R"("LocalPortInc": "-5")"),
             [](SaveData& r) { r.m_CommuCtrlData.LocalPortInc = -5; }},
    ReadCase{"port beyond 16 bits keeps its low bits", Commu(R"("LocalPort": "70000")"),
             [](SaveData& r) { r.m_CommuCtrlData.LocalPort = 4464; }},
    ReadCase{"byte beyond 8 bits keeps its low bits", Frame(R"("FrameType": "300")"),
             [](SaveData& r) { r.m_FrameCtrlData.FrameType = 44; }},
    ReadCase{"JSON numbers", Frame(R"("FrameType": 0, "AutoSendTime": 250)") ,
             [](SaveData& r) { r.m_FrameCtrlData.FrameType = 0; r.m_FrameCtrlData.AutoSendTime = 250; }},
    ReadCase{"JSON number port", Commu(R"("LocalPort": 5000)"),
             [](SaveData& r) { r.m_CommuCtrlData.LocalPort = 5000; }},
    ReadCase{"letters keep the port", Commu(R"("LocalPort": "abc")"), [](SaveData&) {}},
    ReadCase{"a boolean keeps the port", Commu(R"("LocalPort": true)"), [](SaveData&) {}},
    ReadCase{"beyond 32 bits keeps the port", Commu(R"("LocalPort": "4294967296")"), [](SaveData&) {}},
    ReadCase{"beyond the signed range keeps the step", Commu(R"("LocalPortInc": "2147483648")"), [](SaveData&) {}},
    ReadCase{"strings as they stand", Frame(R"("strFrameId": "7FF", "strFrameData": "\u4e2d \"x\"")"),
             [](SaveData& r) { r.m_FrameCtrlData.strFrameId = "7FF"; r.m_FrameCtrlData.strFrameData = "\xe4\xb8\xad \"x\""; }},
    ReadCase{"no record key", R"({"other": {"LocalPort": "1"}})", [](SaveData&) {}},
    ReadCase{"empty object", "{}", [](SaveData&) {}},
    ReadCase{"record that is a string", R"({"m_SaveData": "x"})", [](SaveData&) {}},
    ReadCase{"address that is not a list", Commu(R"("RemoteIp": {"value": "9"})"), [](SaveData&) {}}));

struct BadFile {
    const char* what;
    std::function<QString(const QDir&)> make;  // creates the file, returns its path
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class WindowFileRefused : public ::testing::TestWithParam<BadFile> {};

QString FileWith(const QDir& dir, const std::string& bytes)
{
    const QString path = dir.filePath(QStringLiteral("bad.show"));
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
}

TEST_P(WindowFileRefused, LoadFailsAndTheRecordIsUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(QDir(dir.path()));
    const SaveData before = UnusualRecord();
    SaveData record = before;
    EXPECT_FALSE(LoadSaveData(path, record));
    ExpectSameRecord(record, before);
}

std::string RandomBytes(std::size_t size)
{
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(generator());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(WindowFile, WindowFileRefused, ::testing::Values(
    BadFile{"missing file", [](const QDir& d) { return d.filePath(QStringLiteral("none.show")); }},
    BadFile{"empty path", [](const QDir&) { return QString(); }},
    BadFile{"a folder", [](const QDir& d) { return d.path(); }},
    BadFile{"empty file", [](const QDir& d) { return FileWith(d, ""); }},
    BadFile{"not JSON", [](const QDir& d) { return FileWith(d, "LocalPort=5000\r\n"); }},
    BadFile{"cut short", [](const QDir& d) { return FileWith(d, std::string(kDefaultDocument).substr(0, 200)); }},
    BadFile{"top-level array", [](const QDir& d) { return FileWith(d, "[" + std::string(kDefaultDocument) + "]"); }},
    BadFile{"octet that is not an object", [](const QDir& d) { return FileWith(d, Commu(R"("RemoteIp": ["10", "20"])")); }},
    BadFile{"number beyond the double range", [](const QDir& d) { return FileWith(d, Commu(R"("LocalPort": 1e400)")); }},
    BadFile{"nested too deep", [](const QDir& d) { return FileWith(d, std::string(200, '[') + std::string(200, ']')); }},
    BadFile{"megabytes of garbage", [](const QDir& d) { return FileWith(d, RandomBytes(3 * 1024 * 1024)); }}));

TEST_F(WindowFile, LineFeedFileReadsLikeTheCrLfFile)
{
    const SaveData written = UnusualRecord();
    std::string lf;
    for (char c : SaveDataToText(written)) {
        if (c != '\r')
            lf += c;
    }
    const QString path = PathOf("lf.show");
    ASSERT_TRUE(WriteBytes(path, lf));
    SaveData read;
    InitSaveData(read);
    ASSERT_TRUE(LoadSaveData(path, read));
    ExpectSameStoredFields(read, written);
}

// Lowers the largest file size this process may write, so the next write fails part-way the way a
// full disk makes it fail. The signal the kernel sends for it is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    sighandler_t m_savedHandler{};
};

TEST_F(WindowFile, FailedWriteKeepsTheOldFile)
{
    const QString path = PathOf("keep.show");
    const std::string old = SaveDataToText(UnusualRecord());
    ASSERT_TRUE(WriteBytes(path, old));
    SaveData fresh;
    InitSaveData(fresh);
    bool written = true;
    {
        FileSizeLimit limit(64);  // far less than a window file
        written = StoreSaveData(path, fresh);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.show")})
        << "no temporary file is left behind";
    EXPECT_TRUE(StoreSaveData(path, fresh)) << "the same write succeeds once the limit is gone";
    EXPECT_EQ(ReadBytes(path), kDefaultDocument);
}

TEST_F(WindowFile, WriteIntoAMissingFolderFails)
{
    SaveData fresh;
    InitSaveData(fresh);
    QString error;
    EXPECT_FALSE(StoreSaveData(PathOf("no/such/folder/a.show"), fresh, &error));
    EXPECT_FALSE(QFileInfo::exists(PathOf("no")));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
}

}  // namespace
