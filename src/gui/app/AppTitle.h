#pragma once
#include <QString>

// Caption of every message box, and the main window's title.
inline QString AppTitle() { return QStringLiteral("Brelvo"); }
inline QString MainWindowTitle() { return QStringLiteral("Brelvo 1.0.2.0 -- Valmere"); }
