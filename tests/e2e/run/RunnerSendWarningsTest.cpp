// brelvo-run says at its start what the send preview of each window it sends from says in amber,
// one line on stderr per window naming it, and stays quiet about a clean frame and about windows
// whose frame it does not send.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "RunnerFixture.h"

namespace {

// The window is named without ".show", as MakeProject expects; idText is kept as typed, because
// its digit count matters to the odd-length warning.
struct Frame {
    const char* window;
    const char* idText;
    bool extended;
};

// An empty warned map demands that no warning line appears. Rows with a plan leave autoSend false,
// since there the auto_send key of each start step decides what is sent.
struct WarningCase {
    const char* name;
    std::vector<Frame> frames; // one window per frame
    const char* plan; // null: run without a plan
    bool autoSend; // --auto-send (without a plan)
    std::map<QString, QString> warned; // window -> a reason its line carries
};

void PrintTo(const WarningCase& c, std::ostream* os)
{
    *os << c.name;
}

// The text quotes the identifier and its padded form, three digits filled up with a 0 at the end,
// so rows that expect it must use the identifier 123.
const QString kOddId = QStringLiteral("帧ID位数为奇数，末尾补0：123 → 12 30");
const QString kStandardAbove7FF = QStringLiteral("标准帧ID大于7FF");

// The quiet rows are chosen to be telling: 07FF and 1FFFFFFF are the largest standard and extended
// identifiers, and WithoutAutoSendQuiet holds the same odd identifier that warns in the first row,
// so only the missing option can silence it.
const WarningCase kCases[] = {
    { "OddLengthIdentifierPadded", { { "a", "123", true } }, nullptr, true,
        { { QStringLiteral("a.show"), kOddId } } },
    { "StandardIdentifierAbove7FF", { { "a", "0800", false } }, nullptr, true,
        { { QStringLiteral("a.show"), kStandardAbove7FF } } },
    { "CleanFrameQuiet", { { "a", "07FF", false }, { "b", "1FFFFFFF", true } }, nullptr, true, {} },
    { "WithoutAutoSendQuiet", { { "a", "123", true } }, nullptr, false, {} },
    { "PlanNamesItsAutoSendingWindowOnly", { { "a", "0800", false }, { "b", "123", true } },
        R"({"steps": [{"action": "start", "windows": ["a"], "auto_send": true},
                      {"action": "start", "windows": ["b"]}, {"action": "stop"}]})",
        false, { { QStringLiteral("a.show"), kStandardAbove7FF } } },
    { "PlanStartingAllWindows", { { "a", "0800", false }, { "b", "123", true } },
        R"({"steps": [{"action": "start", "auto_send": true}, {"action": "stop"}]})", false,
        { { QStringLiteral("a.show"), kStandardAbove7FF }, { QStringLiteral("b.show"), kOddId } } },
};

class RunnerSendWarnings : public Runner, public ::testing::WithParamInterface<WarningCase> {
protected:
    // The window's frame as its window would send it: hex data, the identifier text as typed.
    void SetFrame(const QString& project, const Frame& frame)
    {
        // Must match the path MakeProject builds: the window files lie beside the project file.
        const QString path = QFileInfo(project).absolutePath() + QLatin1Char('/')
            + QString::fromUtf8(frame.window) + QStringLiteral(".show");
        SaveData record;
        InitSaveData(record);
        // Loading the stored record first keeps the address and port MakeProject wrote; only the
        // frame fields are replaced before it is stored again.
        ASSERT_TRUE(LoadSaveData(path, record));
        FrameCtrlData& f = record.m_FrameCtrlData;
        f.strFrameId = frame.idText;
        f.FrameType = frame.extended ? 1 : 0;
        f.strFrameData = "01 02";
        f.FramDataHex = 1;
        ASSERT_TRUE(StoreSaveData(path, record));
    }
};

TEST_P(RunnerSendWarnings, OneLinePerSendingWindowThatWarns)
{
    const WarningCase& c = GetParam();
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();
    // Naming the windows here replaces MakeProject's default "echo" window; the empty send lists
    // leave the single frame as the only thing to send.
    std::map<QString, SendList> windows;
    for (const Frame& f : c.frames)
        windows[QString::fromUtf8(f.window)] = {};
    const QString project = MakeProject(*port, windows);
    // A failed ASSERT inside SetFrame returns only from SetFrame, so the wrapper is needed to end
    // the test as well.
    for (const Frame& f : c.frames)
        ASSERT_NO_FATAL_FAILURE(SetFrame(project, f));

    // A plan ends the run by itself after its last step; without one, the time limit does.
    QStringList args = { project };
    if (c.plan)
        args << QStringLiteral("--plan") << Write(QStringLiteral("plan.json"), c.plan);
    else
        args << QStringLiteral("--seconds") << QStringLiteral("0.2");
    if (c.autoSend)
        args << QStringLiteral("--auto-send");
    ASSERT_EQ(Run(args), 0) << Transcript();

    // Other stderr output is ignored. With the prefix cut off, a line starts with its window, as
    // in "a.show: ".
    const QString prefix = QStringLiteral("brelvo-run: warning: ");
    QStringList lines;
    for (const QString& line : err.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    }
    // Together with the check of one line per expected window, the total rules out lines from
    // others: in PlanNamesItsAutoSendingWindowOnly, a line for b.show would make it 2 instead of
    // 1.
    EXPECT_EQ(lines.size(), qsizetype(c.warned.size())) << Transcript();
    for (const auto& [window, reason] : c.warned) {
        SCOPED_TRACE(window.toStdString());
        QStringList own;
        for (const QString& line : lines) {
            if (line.startsWith(window + QStringLiteral(": ")))
                own << line;
        }
        // This has to be an ASSERT, because first() below must not be called on an empty list.
        ASSERT_EQ(own.size(), 1) << Transcript();
        EXPECT_TRUE(own.first().contains(reason)) << own.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerSendWarnings, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
