#pragma once
// The colour of a curve, chosen from its name, so a signal keeps its colour across redraws,
// windows and sessions whatever else is plotted. Twelve well-separated colours.
#include <QColor>
#include <QString>

QColor CurveColor(const QString& name);
