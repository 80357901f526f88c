// Brelvo: reads the command line, builds the application object and runs it.
#include <QApplication>
#include <cstdio>

#include "app/CBrelvoApp.h"
#include "app/CommandLine.h"
#include "panes/CMainFrame.h"
#include "panes/Resources.h"

#ifndef BRELVO_VERSION
#error "BRELVO_VERSION is set by the build"
#endif

int main(int argc, char** argv)
{
    // The command line is read before QApplication exists, so --help, --version and a bad
    // argument need no display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
    brelvo.SetStartProject(request.projectPath);
    brelvo.SetInterfaceLanguage(request.language);
    if (!brelvo.InitInstance())
        return CommandLine::kExitFailed;
    QObject::connect(brelvo.MainFrame(), &CMainFrame::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const int result = QApplication::exec();
    brelvo.ExitInstance();
    return result;
}
