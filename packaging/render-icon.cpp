// Renders the scalable application icon to a square PNG of one size, so the
// hicolor theme gets pixel icons that always match the SVG they come from.
//
//   brelvo-render-icon <input.svg> <size> <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "brelvo-render-icon: %s: %s\n", what, qPrintable(detail));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Text inside an SVG needs a GUI application for its fonts; the offscreen
    // platform lets the tool run on a build machine without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail("usage", QStringLiteral("brelvo-render-icon <input.svg> <size> <output.png>"));

    bool sizeOk = false;
    const int size = args.at(2).toInt(&sizeOk);
    if (!sizeOk || size < 1 || size > 4096)
        return fail("not a size in pixels", args.at(2));

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid())
        return fail("cannot read the SVG", args.at(1));
    // A drawing that is not square is centred rather than stretched.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }

    if (!image.save(args.at(3), "PNG"))
        return fail("cannot write", args.at(3));
    return 0;
}
