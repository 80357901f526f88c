#include "signals/EncodeProblemText.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The texts are marked with QT_TRANSLATE_NOOP where they are written, so lupdate finds them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("SignalEncoder", text);
}

QString Limit(double value, const SignalDef& s)
{
    QString text = QString::number(value, 'g', 15);
    if (!s.unit.empty())
        text += QLatin1Char(' ') + QString::fromStdString(s.unit);
    return text;
}

} // namespace

QString EncodeProblemText(EncodeProblem problem, const SignalDef& s)
{
    // The physical values the raw range reaches (a negative factor turns it round).
    const double a = LowestRawNumber(s) * s.factor + s.offset;
    const double b = HighestRawNumber(s) * s.factor + s.offset;
    switch (problem) {
    case EncodeProblem::kNone:
        return {};
    case EncodeProblem::kNotANumber:
        return Tr(QT_TRANSLATE_NOOP("SignalEncoder", "不是一个数"));
    case EncodeProblem::kBelowMinimum:
        return Tr(QT_TRANSLATE_NOOP("SignalEncoder", "小于最小值 %1")).arg(Limit(s.minimum, s));
    case EncodeProblem::kAboveMaximum:
        return Tr(QT_TRANSLATE_NOOP("SignalEncoder", "大于最大值 %1")).arg(Limit(s.maximum, s));
    case EncodeProblem::kBelowRawRange:
    case EncodeProblem::kAboveRawRange:
        return Tr(QT_TRANSLATE_NOOP("SignalEncoder", "超出 %1 位能表示的范围 %2 至 %3"))
            .arg(s.length)
            .arg(Limit(std::min(a, b), s), Limit(std::max(a, b), s));
    }
    return {};
}
