// Brelvo: builds the application object and runs it.
#include <QApplication>

#include "app/CBrelvoApp.h"
#include "panes/CMainFrame.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brelvo"));
    QApplication::setOrganizationName(QStringLiteral("Brelvo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brelvo.svg")));
    // The about box is a window of its own; only the main frame's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    CBrelvoApp brelvo;
    if (!brelvo.InitInstance())
        return 1;
    QObject::connect(brelvo.MainFrame(), &CMainFrame::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const int result = QApplication::exec();
    brelvo.ExitInstance();
    return result;
}
