// Brelvo: reads the command line, builds the application object and runs it.
#include <QApplication>
#include <cstdio>

#include "app/CBrelvoApp.h"
#include "app/CommandLine.h"
#include "app/InterfaceLanguage.h"
#include "panes/CMainFrame.h"
#include "panes/Resources.h"
#include "run/TerminationSignals.h"

#ifndef BRELVO_VERSION
#error "BRELVO_VERSION is set by the build"
#endif

namespace {

// --help, --version, a bad argument and a missing display: what is printed needs no window, and
// is said in the language of the run (--lang, else the user's stored choice), Qt's own words of
// the help included. A core application carries the translations for that.
int PrintAndEnd(int argc, char** argv, const QStringList& args, const CommandLineRequest& first)
{
    QCoreApplication core(argc, argv);
    EnsureResources(); // the English texts live in the GUI library's resources
    InterfaceLanguage::Instance().Apply(InterfaceLanguage::StartLanguage(first.language));
    const CommandLineRequest request = CommandLine::Parse(args);
    switch (request.action) {
    case CommandLineRequest::Action::Help:
        std::fputs(request.helpText.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineRequest::Action::Version:
        std::printf("brelvo %s\n", BRELVO_VERSION);
        return 0;
    case CommandLineRequest::Action::Error:
        std::fprintf(stderr, "brelvo: %s\n%s\n", request.error.toLocal8Bit().constData(),
            request.usageLine.toLocal8Bit().constData());
        return CommandLine::kExitBadArguments;
    case CommandLineRequest::Action::Run:
        break;
    }
    std::fprintf(stderr, "brelvo: %s\n", CommandLine::NoDisplayText().toLocal8Bit().constData());
    return CommandLine::kExitBadArguments;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before QApplication exists, so --help, --version, a bad argument
    // and a missing display end the program without one.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = CommandLine::Parse(args);
    if (request.action != CommandLineRequest::Action::Run || !CommandLine::HasDisplay(request))
        return PrintAndEnd(argc, argv, args, request);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brelvo"));
    QApplication::setOrganizationName(QStringLiteral("Brelvo"));
    QApplication::setApplicationVersion(QStringLiteral(BRELVO_VERSION));
    // Ties the windows to the installed desktop entry (its name and icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brelvo.Brelvo"));
    EnsureResources();  // the icons live in the GUI library's resources
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brelvo.svg")));
    // The about box is a window of its own; only the main frame's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    CBrelvoApp brelvo;
    // SIGTERM, SIGINT and SIGHUP end the program as Exit does, without its questions: nobody may
    // be there to answer. Installed first, so a signal during start-up is not lost.
    TerminationSignals termination;
    termination.Install();
    bool ending = false;
    QObject::connect(&termination, &TerminationSignals::received, &brelvo, [&brelvo, &ending] {
        ending = true;
        brelvo.EndWithoutQuestions();
    });
    brelvo.SetStartProject(request.projectPath);
    brelvo.SetInterfaceLanguage(request.language);
    if (!brelvo.InitInstance())
        return CommandLine::kExitFailed;
    QObject::connect(brelvo.MainFrame(), &CMainFrame::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A signal that came while start-up asked a question has ended it already.
    const int result = ending ? 0 : QApplication::exec();
    brelvo.ExitInstance();
    return result;
}
