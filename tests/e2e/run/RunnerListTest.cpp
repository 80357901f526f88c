// brelvo-run running the send lists stored in a project: the frames a receiving peer gets, in
// order and count, the figures the runner reports, and the plan steps that start a list and check
// what it sent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "RunnerFixture.h"
#include "channel/CanCodec.h"

namespace {

// Row i sends identifier 0x100 + i; the peer writes it as the letter 'a' + i.
SendListRow Row(int i, int periodMs, int count, bool enabled = true, const char* data = "01 02")
{
    SendListRow r;
    r.enabled = enabled;
    r.name = QStringLiteral("row %1").arg(i);
    r.idText = QString::asprintf("%04x", 0x100 + i);
    r.dataText = QString::fromUtf8(data);
    r.periodText = QString::number(periodMs);
    r.countText = QString::number(count);
    return r;
}

SendList List(std::vector<SendListRow> rows, bool sequence = false, int loops = 1)
{
    SendList l;
    l.rows = std::move(rows);
    l.sequence = sequence;
    l.loops = loops;
    return l;
}

// A TCP server on 127.0.0.1 taking any number of clients, writing down every record it receives.
class ReceivingPeer {
public:
    ReceivingPeer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pending] {
                    pending->append(s->readAll());
                    qsizetype at = 0;
                    for (; at + kRecordSize <= pending->size(); at += kRecordSize) {
                        const CanFrame f
                            = DecodeRecord(reinterpret_cast<const uint8_t*>(pending->constData()) + at);
                        letters += char('a' + int(IdentifierOf(f) - 0x100));
                    }
                    pending->remove(0, at);
                });
            }
        });
    }
    uint16_t Port() const { return server.serverPort(); }

    QTcpServer server;
    std::string letters; // every record received, in order
};

// Frames per list: a window "list" with the list, and a window "plain" without one.
std::map<QString, SendList> Windows(const SendList& list)
{
    return { { QStringLiteral("list"), list }, { QStringLiteral("plain"), {} } };
}

struct ListCase {
    const char* name;
    SendList list;
    std::string expected; // the records the peer receives, in order
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerList : public Runner, public ::testing::WithParamInterface<ListCase> { };

TEST_P(RunnerList, PeerReceivesTheStoredListExactly)
{
    const ListCase& c = GetParam();
    ReceivingPeer peer;
    const QString json = dir.filePath(QStringLiteral("out.json"));
    Start({ MakeProject(peer.Port(), Windows(c.list)), QStringLiteral("--list"), QStringLiteral("--json"),
        json });
    ASSERT_TRUE(WaitFor([&] { return peer.letters.size() >= c.expected.size(); }, kSimWaitMs))
        << "received " << peer.letters;
    // The progress line shows the list done; nothing more is sent after it.
    ASSERT_TRUE(WaitFor(
        [&] {
            return (out += QString::fromUtf8(process.readAllStandardOutput()))
                .contains(QStringLiteral("list=done list_tx=%1").arg(c.expected.size()));
        },
        kSimWaitMs))
        << Transcript();
    process.terminate();
    EXPECT_EQ(Finish(), 0) << Transcript();
    EXPECT_EQ(peer.letters, c.expected);

    EXPECT_TRUE(out.contains(QStringLiteral("list.show: send list started"))) << Transcript();
    // A window without a list says so, and its link runs on.
    EXPECT_TRUE(
        out.contains(QStringLiteral("window 'plain.show' has no send list; its link runs without one")))
        << Transcript();
    const QJsonArray windows = QJsonDocument::fromJson(ReadFile(json).toUtf8())
                                   .object()
                                   .value(QStringLiteral("windows"))
                                   .toArray();
    ASSERT_EQ(windows.size(), 2);
    for (const QJsonValue& v : windows) {
        const QJsonObject w = v.toObject();
        SCOPED_TRACE(w.value(QStringLiteral("name")).toString().toStdString());
        if (w.value(QStringLiteral("name")) == QStringLiteral("list.show")) {
            EXPECT_EQ(w.value(QStringLiteral("list_sent")).toInt(), int(c.expected.size()));
            EXPECT_EQ(w.value(QStringLiteral("sent")).toInt(), int(c.expected.size()));
        } else {
            EXPECT_FALSE(w.contains(QStringLiteral("list_sent")));
            EXPECT_EQ(w.value(QStringLiteral("sent")).toInt(), 0);
        }
    }
}

const ListCase kLists[] = {
    // Rows of one period go out top to bottom at each cycle, each until its count; the disabled
    // row never.
    { "CyclicCountsAndADisabledRow", List({ Row(0, 10, 3), Row(1, 10, 2), Row(2, 10, 5, false) }), "ababa" },
    // Each row its count, top to bottom, twice, passing the disabled row by.
    { "SequenceLoopedTwiceWithADisabledRow",
        List({ Row(0, 5, 2), Row(1, 5, 3, false), Row(2, 5, 1, true, "00 01 02 03 04 05 06 07") }, true, 2),
        "aacaac" },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerList, ::testing::ValuesIn(kLists),
    [](const auto& info) { return std::string(info.param.name); });

struct PlanCase {
    const char* name;
    const char* plan;
    int exitCode;
    const char* failure; // in the JUnit report, or null when every step passes
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerListPlan : public Runner, public ::testing::WithParamInterface<PlanCase> { };

TEST_P(RunnerListPlan, StartListAndExpectItsCount)
{
    const PlanCase& c = GetParam();
    ReceivingPeer peer;
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    const QString project
        = MakeProject(peer.Port(), Windows(List({ Row(0, 10, 3), Row(1, 10, 2), Row(2, 10, 5, false) })));
    EXPECT_EQ(Run({ project, QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), c.plan),
                  QStringLiteral("--junit"), junit }),
        c.exitCode)
        << Transcript();
    const QString xml = ReadFile(junit);
    if (c.failure) {
        EXPECT_EQ(xml.count(QStringLiteral("<failure")), 1) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QString::fromUtf8(c.failure))) << xml.toStdString();
    } else {
        EXPECT_FALSE(xml.contains(QStringLiteral("<failure"))) << xml.toStdString();
        WaitFor([&] { return peer.letters.size() >= 5; }, kSimWaitMs);
        EXPECT_EQ(peer.letters, "ababa");
    }
}

const PlanCase kPlans[] = {
    { "UntilDoneThenExactCount", R"({"steps": [
        {"action": "start"},
        {"action": "start_list", "until_done": true},
        {"action": "expect", "window": "list", "list_sent": 5, "sent_min": 5},
        {"action": "stop_list"},
        {"action": "stop"}]})",
        0, nullptr },
    { "WrongCountFails", R"({"steps": [
        {"action": "start"},
        {"action": "start_list", "windows": ["list"], "until_done": true},
        {"action": "expect", "window": "list", "list_sent": 6},
        {"action": "stop"}]})",
        1, "list_sent: 5 frames list_sent, not 6" },
    { "AtLeastItsCount", R"({"steps": [
        {"action": "start"},
        {"action": "start_list", "until_done": true},
        {"action": "expect", "window": "list", "list_sent_min": 5},
        {"action": "stop"}]})",
        0, nullptr },
    { "FewerThanTheMinimumFails", R"({"steps": [
        {"action": "start"},
        {"action": "start_list", "until_done": true},
        {"action": "expect", "window": "list", "list_sent_min": 6},
        {"action": "stop"}]})",
        1, "list_sent_min: 5 frames list_sent, fewer than 6" },
    { "NamedWindowWithoutAList", R"({"steps": [
        {"action": "start"},
        {"action": "start_list", "windows": ["plain"]},
        {"action": "stop"}]})",
        1, "window 'plain.show' has no send list" },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerListPlan, ::testing::ValuesIn(kPlans),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
