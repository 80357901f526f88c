#pragma once
// A run's steps as JUnit XML, the form CI systems show: one test case per step, a failure element
// with the reasons for a failed step, a skipped element for a step that did not run.
#include <QByteArray>
#include <QString>
#include <vector>

struct JUnitCase {
    QString name;
    QString className;
    double seconds = 0;
    bool passed = false;
    bool skipped = false;
    QString message; // the failure's reasons, one per line
};

QByteArray JUnitXml(const QString& suiteName, const std::vector<JUnitCase>& cases);
