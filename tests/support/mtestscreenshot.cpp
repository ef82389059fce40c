#include "mtestscreenshot.h"

#include <QDir>
#include <QTest>
#include <QtGlobal>

namespace MTestScreenshot {

namespace {
QString folder()
{
    return qEnvironmentVariable("KALMI_TEST_SCREENSHOTS");
}
} // namespace

bool wanted()
{
    return !folder().isEmpty();
}

void settle()
{
    // The view's zoom animation, throttled repaints and the window system's copy
    // of the screen all trail the last change.
    QTest::qWait(700);
}

void keep(const QImage &image, const QString &name)
{
    if (!wanted())
        return;
    QDir().mkpath(folder());
    if (!image.save(QDir(folder()).filePath(name)))
        qWarning("Could not keep the screenshot %s", qPrintable(name));
}

void keep(const QPixmap &pixmap, const QString &name)
{
    keep(pixmap.toImage(), name);
}

} // namespace MTestScreenshot
