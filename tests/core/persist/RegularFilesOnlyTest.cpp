// Project, window and default-parameter files are read only when they are regular files: a FIFO
// or a device under such a name is refused at once, never waited on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <tuple>

#include "FifoWatch.h"
#include "PersistTestSupport.h"
#include "persist/DefaultParams.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

enum class Reader { Project, Window, Defaults };
enum class Kind { Regular, Fifo, LinkToFifo, Device };

const char* Name(Reader r)
{
    switch (r) {
    case Reader::Project:
        return "Project";
    case Reader::Window:
        return "Window";
    case Reader::Defaults:
        return "RecordParam";
    }
    return "?";
}

const char* Name(Kind k)
{
    switch (k) {
    case Kind::Regular:
        return "RegularFile";
    case Kind::Fifo:
        return "Fifo";
    case Kind::LinkToFifo:
        return "LinkToFifo";
    case Kind::Device:
        return "LinkToDevice";
    }
    return "?";
}

class RegularFilesOnly : public ::testing::TestWithParam<std::tuple<Reader, Kind>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override
    {
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome.toUtf8());
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Where the reader looks.
    QString PathFor(Reader r) const
    {
        switch (r) {
        case Reader::Project:
            return m_dir.filePath(QStringLiteral("proj.bp"));
        case Reader::Window:
            return m_dir.filePath(QStringLiteral("proj_1.show"));
        case Reader::Defaults:
            return GetDefaultParamPath();
        }
        return {};
    }

    static bool Read(Reader r, const QString& path)
    {
        if (r == Reader::Project) {
            std::vector<TreeNodeData> nodes;
            return LoadProjectFile(path, nodes);
        }
        SaveData record;
        InitSaveData(record);
        return r == Reader::Window ? LoadSaveData(path, record) : LoadDefaultParamFile(record);
    }

    QTemporaryDir m_dir;
    QString m_savedConfigHome;
    bool m_hadConfigHome = false;
};

TEST_P(RegularFilesOnly, OnlyARegularFileIsRead)
{
    const auto [reader, kind] = GetParam();
    const QString path = PathFor(reader);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    SaveData record;
    InitSaveData(record);
    const std::string document = reader == Reader::Project
        ? ProjectToText({ TreeNodeData { nullptr, "1", "proj", "/p/proj" } })
        : SaveDataToText(record);

    switch (kind) {
    case Kind::Regular: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document.data(), qint64(document.size()));
        f.close();
        EXPECT_TRUE(Read(reader, path)) << "a regular file holding a document reads";
        break;
    }
    case Kind::Fifo:
    case Kind::LinkToFifo: {
        const QString fifo = kind == Kind::Fifo ? path : m_dir.filePath(QStringLiteral("pipe"));
        FifoWatch watch(fifo);
        ASSERT_TRUE(watch.Made());
        if (kind == Kind::LinkToFifo) {
            ASSERT_TRUE(QFile::link(fifo, path));
        }
        EXPECT_FALSE(Read(reader, path));
        EXPECT_FALSE(watch.HadToRelease()) << "the reader waited for a writer on the FIFO";
        break;
    }
    case Kind::Device:
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        EXPECT_FALSE(Read(reader, path));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, RegularFilesOnly,
    ::testing::Combine(::testing::Values(Reader::Project, Reader::Window, Reader::Defaults),
        ::testing::Values(Kind::Regular, Kind::Fifo, Kind::LinkToFifo, Kind::Device)),
    [](const auto& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

} // namespace
