#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Pictures of what a test built, for a developer to look at: written into the
// folder named by KALMI_TEST_SCREENSHOTS when it is set, and nowhere otherwise,
// so that a test never writes outside its isolated folders by default.
namespace MTestScreenshot {

void keep(const QImage &image, const QString &name);
void keep(const QPixmap &pixmap, const QString &name);

// Whether pictures are kept at all.
bool wanted();
// Lets the screen catch up with what was just painted, so the picture shows it.
void settle();

// Grabs only when the picture is kept, after the screen has caught up: a run
// that keeps nothing pays for neither the wait nor the grab.
template <typename Grab>
void keepSettled(Grab grab, const QString &name)
{
    if (!wanted())
        return;
    settle();
    keep(grab(), name);
}

} // namespace MTestScreenshot
