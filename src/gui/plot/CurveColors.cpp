#include "plot/CurveColors.h"

#include <QCryptographicHash>
#include <array>

QColor CurveColor(const QString& name, const QList<QColor>& taken)
{
    // Tableau 10 and two darker ones: readable on white, told apart by most colour-blind eyes.
    static const std::array<QRgb, 12> kColors = { 0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
        0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0x637939 };
    // A hash that never changes with the Qt version or the process (qHash is seeded).
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const size_t first = uint8_t(digest[0]) % kColors.size();
    for (size_t i = 0; i < kColors.size(); ++i) {
        const QColor c(kColors[(first + i) % kColors.size()]);
        if (!taken.contains(c))
            return c;
    }
    return QColor(kColors[first]); // more curves than colours
}
