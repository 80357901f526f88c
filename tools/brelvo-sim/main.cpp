// brelvo-sim: a converter simulator for running Brelvo, its tests and benchmarks without hardware.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "SimOptions.h"
#include "SimPeer.h"

#ifndef BRELVO_SIM_VERSION
#error "BRELVO_SIM_VERSION is set by the build"
#endif

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool InstallSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brelvo-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRELVO_SIM_VERSION));

    const SimParseResult parsed = ParseSimOptions(QCoreApplication::arguments());
    switch (parsed.action) {
    case SimParseResult::Action::Help:
        std::fputs(qPrintable(parsed.helpText), stdout);
        return 0;
    case SimParseResult::Action::Version:
        std::printf("brelvo-sim %s\n", BRELVO_SIM_VERSION);
        return 0;
    case SimParseResult::Action::Error:
        std::fprintf(stderr, "brelvo-sim: %s\nTry 'brelvo-sim --help' for the options.\n", qPrintable(parsed.error));
        return kExitBadArguments;
    case SimParseResult::Action::Run:
        break;
    }

    if (!InstallSignalHandlers()) {
        std::perror("brelvo-sim: signal handlers");
        return 1;
    }
    SimPeer peer(parsed.options);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &peer, [&peer] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        peer.Shutdown(0);
    });
    QObject::connect(&peer, &SimPeer::finished, &app, [](int exitCode) { QCoreApplication::exit(exitCode); });
    if (!peer.Start())
        return 1;
    return QCoreApplication::exec();
}
