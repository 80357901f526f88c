#pragma once
// Link tests against a real simulator: connections set up to talk to a brelvo-sim process over
// TCP or UDP on 127.0.0.1, and a link test run to its end with a bounded wait.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../sim/SimProcess.h"
#include "channel/CConnection.h"
#include "persist/SaveData.h"
#include "verify/LinkTest.h"

enum class Transport { Tcp, Udp };

inline const char* TransportName(Transport t)
{
    return t == Transport::Tcp ? "Tcp" : "Udp";
}

inline std::unique_ptr<CConnection> MakeConnection(const char* name, uint8_t mode, uint16_t remotePort)
{
    auto conn = std::make_unique<CConnection>();
    conn->SetName(name);
    conn->Initialise(QStringLiteral("00000100"), QString());
    CommuCtrlData& c = conn->m_SaveData.m_CommuCtrlData;
    c.NetWorkMode = mode;
    c.LocalPort = 0;
    c.RemoteIp[0] = 127;
    c.RemoteIp[1] = 0;
    c.RemoteIp[2] = 0;
    c.RemoteIp[3] = 1;
    c.RemotePort = remotePort;
    c.AutoConnect = 0;
    return conn;
}

// A simulator and the connections of one test: echo (one connection), pair (frames sent on the
// first arrive on the second through the simulator's forwarding), or receive (a second simulator
// generates numbered frames that the first forwards to the one connection, like a converter
// passing on what its CAN side hears).
class SimBench {
public:
    // extraArgs: the forwarding or echoing simulator's fault options. Fails the test (and returns
    // false) when the links do not come up.
    bool Open(Transport transport, LinkTestMode mode, const std::vector<const char*>& extraArgs)
    {
        m_transport = transport;
        const bool forward = mode != LinkTestMode::Echo;
        std::vector<const char*> args;
        if (transport == Transport::Tcp) {
            args = { "--listen", "0", "--bind", "127.0.0.1" };
        } else {
            // The receiving connection is bound first, so the simulator can forward to it.
            args = { "--udp", "0", "--bind", "127.0.0.1" };
            if (forward) {
                receiver = MakeConnection("B.show", kUdp, 0);
                receiver->StartLink();
                if (receiver->BoundPort() == 0) {
                    ADD_FAILURE() << "UDP bind failed";
                    return false;
                }
                args.push_back("--to");
                args.push_back("127.0.0.1:{PORT}");
            }
        }
        args.push_back(forward ? "--forward" : "--echo");
        args.push_back("--stats");
        args.push_back("0");
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        sim = std::make_unique<SimProcess>(SimArgs(args, receiver ? receiver->BoundPort() : 0));
        const std::optional<uint16_t> port = sim->WaitForPort();
        if (!port) {
            ADD_FAILURE() << sim->Transcript();
            return false;
        }
        m_simPort = *port;
        const uint8_t linkMode = transport == Transport::Tcp ? kTcpClient : kUdp;
        if (mode != LinkTestMode::Receive) {
            sender = MakeConnection("A.show", linkMode, *port);
            sender->StartLink();
        }
        if (forward && transport == Transport::Tcp) {
            receiver = MakeConnection("B.show", kTcpClient, *port);
            receiver->StartLink();
        }
        const bool up = WaitFor(
            [&] { return (!sender || sender->LinkUp() != 0) && (!receiver || receiver->LinkUp() != 0); },
            kSimWaitMs);
        if (!up)
            ADD_FAILURE() << "links did not come up: " << sim->Transcript();
        return up;
    }

    // Receive mode: starts the generating simulator, which sends `count` numbered frames at `rate`
    // to the forwarding one.
    bool StartGenerator(double rate, uint64_t count)
    {
        const QString to = QStringLiteral("127.0.0.1:%1").arg(m_simPort);
        QStringList args;
        if (m_transport == Transport::Tcp)
            args << QStringLiteral("--connect") << to;
        else
            args << QStringLiteral("--udp") << QStringLiteral("0") << QStringLiteral("--bind")
                 << QStringLiteral("127.0.0.1") << QStringLiteral("--to") << to;
        args << QStringLiteral("--rate") << QString::number(rate) << QStringLiteral("--count")
             << QString::number(count) << QStringLiteral("--stats") << QStringLiteral("0");
        generator = std::make_unique<SimProcess>(args);
        if (!generator->Started())
            ADD_FAILURE() << "generator did not start: " << generator->Transcript();
        return generator->Started();
    }

    // Runs the test to its end; nothing when it does not start or finish in time. Without a sender
    // the test runs in receive mode, and generatorFrames are generated once it has started.
    std::optional<LinkTestSnapshot> Run(LinkTestParams params, uint64_t generatorFrames = 0)
    {
        params.mode = !sender ? LinkTestMode::Receive : receiver ? LinkTestMode::Pair : LinkTestMode::Echo;
        LinkTest test(params, sender.get(), receiver.get());
        std::optional<LinkTestSnapshot> result;
        QObject::connect(&test, &LinkTest::finished, [&](const LinkTestSnapshot& s) { result = s; });
        QString error;
        if (!test.Start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return std::nullopt;
        }
        if (params.mode == LinkTestMode::Receive && !StartGenerator(params.rate, generatorFrames))
            return std::nullopt;
        if (!WaitFor([&] { return result.has_value(); }, kSimWaitMs))
            ADD_FAILURE() << "test did not finish: " << sim->Transcript()
                          << (generator ? "\n[generator] " + generator->Transcript() : std::string());
        return result;
    }

    ~SimBench()
    {
        if (sender)
            sender->StopLink();
        if (receiver)
            receiver->StopLink();
    }

    std::unique_ptr<SimProcess> sim; // echoes or forwards
    std::unique_ptr<SimProcess> generator; // receive mode only
    std::unique_ptr<CConnection> sender; // null in receive mode
    std::unique_ptr<CConnection> receiver; // null in echo mode

private:
    Transport m_transport = Transport::Tcp;
    uint16_t m_simPort = 0;
};
