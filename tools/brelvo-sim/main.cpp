// brelvo-sim: a converter simulator for running Brelvo, its tests and benchmarks without hardware.
#include <QCoreApplication>
#include <cstdio>

#include "SimOptions.h"
#include "SimPeer.h"
#include "run/TerminationSignals.h"

#ifndef BRELVO_SIM_VERSION
#error "BRELVO_SIM_VERSION is set by the build"
#endif

// Turns the command line into one simulator run and its exit code. Help, version and argument
// errors return before any signal handler or socket exists; otherwise the event loop runs until
// the peer emits finished, whose code becomes the process's.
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
    // The only listed action that leaves the switch, so parsed.options is read just for a real
    // run.
    case SimParseResult::Action::Run:
        break;
    }

    TerminationSignals termination;
    if (!termination.Install()) {
        std::perror("brelvo-sim: signal handlers");
        return 1;
    }
    SimPeer peer(parsed.options);
    // A termination signal doesn't quit the loop directly: Shutdown(0) lets the peer close its
    // links and print the summary, then finished(0) ends exec().
    QObject::connect(&termination, &TerminationSignals::received, &peer, [&peer] { peer.Shutdown(0); });
    QObject::connect(&peer, &SimPeer::finished, &app, [](int exitCode) { QCoreApplication::exit(exitCode); });
    // Start has already printed the reason.
    if (!peer.Start())
        return 1;
    return QCoreApplication::exec();
}
