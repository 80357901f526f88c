// Brelvo: builds the application object and runs it.
#include <QApplication>

#include "app/CBrelvoApp.h"
#include "panes/CMainFrame.h"
#include "panes/Resources.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brelvo"));
    QApplication::setOrganizationName(QStringLiteral("Brelvo"));
    // Ties the windows to the installed desktop entry (its name and icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brelvo.Brelvo"));
    EnsureResources();  // the icons live in the GUI library's resources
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
