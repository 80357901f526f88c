#pragma once
// The colour of a curve, chosen from its name, so a signal keeps its colour across redraws,
// windows and sessions. Twelve well-separated colours; when the name's colour is taken by another
// curve of the same plot, the next free one in the list.
#include <QColor>
#include <QList>
#include <QString>

QColor CurveColor(const QString& name, const QList<QColor>& taken = {});
