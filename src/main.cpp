// Brelvo: builds the application object and runs it.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "app/AppTitle.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(MainWindowTitle());
    window.setCentralWidget(new QLabel(QStringLiteral("Brelvo: the main window is being built."), &window));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
