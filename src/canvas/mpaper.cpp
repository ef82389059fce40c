/*
 * Keeps the paper a document is painted on and tells its views of each change. The type, colour,
 * margin, auto-extent and rectangle setters emit changed only when the value differs. Setting an
 * image always emits tileChanged, and setPaintedRect first clamps its rectangle to the document
 * coordinate limit. Paper images come from the papers folder by file name, and their size is
 * checked through imageCheck, which hands imageRefusal to MImageFile.
 */
#include "mpaper.h"

#include "masidejob.h"
#include "mdocumentdescription.h"
#include "menum.h"
#include "mimagefile.h"
#include "mlogger.h"
#include "mutility.h"

#include <QFileInfo>

#include <cmath>

MPaper::MPaper(int type, const QColor &color, const QRectF &paintedRect, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_color(color)
    , m_paintedRect(paintedRect)
{
}

QString MPaper::imageRefusal(const QSize &size)
{
    if (MUtility::isWithinImageLimit(size))
        return QString();
    return tr("The image is %1 x %2 pixels: a paper has at most %3 x %4.")
        .arg(size.width())
        .arg(size.height())
        .arg(MUtility::maximumImageSize().width())
        .arg(MUtility::maximumImageSize().height());
}

MImageFile::SizeCheck MPaper::imageCheck()
{
    return &MPaper::imageRefusal;
}

QString MPaper::fileRefusal(const QString &path)
{
    // A header alone passes a file whose pixels do not decode.
    QString reason;
    MAsideJob::run([&path, &reason]() {
        // A null thumbnail whose decoder gave no reason still gets one, so a file that fails to
        // decode never comes back with an empty, accepting result.
        if (MImageFile::thumbnail(path, QSize(64, 64), &reason, imageCheck()).isNull() && reason.isEmpty())
            reason = tr("The image cannot be decoded.");
    });
    return reason;
}

bool MPaper::Look::sameChoice(const Look &other) const
{
    // The tile is not compared, so two looks with the same name but different pixels count as
    // alike.
    return type == other.type && color == other.color && name == other.name && autoExtent == other.autoExtent
           && margin == other.margin;
}

void MPaper::setLook(const Look &look)
{
    setPaperType(look.type);
    setPaperColor(look.color);
    // cacheKey tells images apart by identity, not content: a copy of the current tile keeps the
    // image, while equal pixels in a separate image replace it.
    if (look.name != m_name || look.tile.cacheKey() != m_tile.cacheKey())
        setPaperImage(look.name, look.tile);
    setAutoExtent(look.autoExtent);
    setPaintMargin(look.margin);
}

void MPaper::setPaperColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit changed();
}

void MPaper::setPaperType(int type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit changed();
}

void MPaper::setPaintMargin(double margin)
{
    if (m_paintMargin == margin)
        return;
    m_paintMargin = margin;
    emit changed();
}

void MPaper::setAutoExtent(bool value)
{
    if (m_autoExtent == value)
        return;
    m_autoExtent = value;
    emit changed();
    emit autoExtentChanged(value);
}

void MPaper::setPaperTile(const QImage &image)
{
    m_tile = image.format() == QImage::Format_ARGB32_Premultiplied
                 ? image
                 : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The texture of the previous image must not stay on screen.
    emit tileChanged();
}

bool MPaper::setPaperName(const QString &name)
{
    // A name whose picture could not be had is looked for again: it may be
    // there now, and if not, the painter is told again.
    if (name == m_name && !m_tile.isNull())
        return true;
    // Papers are files of the papers folder: of a path only the file name counts.
    const QString fileName = QFileInfo(name.trimmed()).fileName();
    // For example, " sub/a.png " is trimmed and reduced to "a.png" before it is looked up in the
    // papers directory at UserPath.
    const QString path = MUtility::papersDirectory(MUtility::UserPath) + fileName;
    const bool there = !fileName.isEmpty() && QFileInfo(path).isFile();
    QString reason = tr("It is not in the papers folder.");
    const QImage image = there ? MImageFile::read(path, &reason, imageCheck()) : QImage();
    if (image.isNull()) {
        // Only a file that exists but cannot be read is logged; an absent one is not a system
        // error.
        if (there)
            MLogger::systemError(QStringLiteral("Unable to read paper image %1: %2").arg(path, reason));
        if (m_type == MEnum::Paper)
            emit imageUnreadable(fileName.isEmpty() ? name : fileName, reason);
        return false;
    }
    setPaperImage(fileName, image);
    return true;
}

void MPaper::setPaperImage(const QString &name, const QImage &image)
{
    setPaperTile(image);
    m_name = name;
    emit changed();
}

bool MPaper::samePaintedRect(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
           && qFuzzyCompare(a.height(), b.height());
}

QRectF MPaper::resizedAbout(const QRectF &rect, const QSize &size)
{
    const QPointF centre = rect.center();
    // The centre is floored to its pixel, and half the size, rounded down, goes to the left and
    // top. Centre (10.5, 7) with size 4 x 3 gives x = 10 - 2 = 8 and y = 7 - 1 = 6.
    return QRectF(std::floor(centre.x()) - size.width() / 2, std::floor(centre.y()) - size.height() / 2,
                  size.width(), size.height());
}

QRectF MPaper::boundedPaintedRect(const QRectF &rect, bool *limited)
{
    // A document file holds the painted rectangle only this far out; past it
    // the program would save a file it then refuses to open.
    const double limit = MDocumentDescription::CoordinateLimit;
    // NaN fails every comparison, so a rectangle holding NaN is never within; a negative width or
    // height also counts as limited.
    const bool within = rect.left() >= -limit && rect.top() >= -limit && rect.left() + rect.width() <= limit
                        && rect.top() + rect.height() <= limit && rect.width() >= 0.0 && rect.height() >= 0.0;
    if (limited)
        *limited = !within;
    if (within)
        return rect;
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return QRectF();
    // Otherwise the rectangle is clipped to the square from -limit to limit; one lying wholly
    // outside it ends up empty.
    return rect.intersected(QRectF(-limit, -limit, 2 * limit, 2 * limit));
}

void MPaper::setPaintedRect(const QRectF &rect)
{
    bool limited = false;
    const QRectF bounded = boundedPaintedRect(rect, &limited);
    if (limited)
        emit paintedRectLimited();
    // A rectangle cut away to nothing keeps the current one rather than emptying the painted area.
    if (bounded.isEmpty() && limited)
        return;
    // A cut rectangle equal to the stored one ends here, so strokes going on past the limit signal
    // paintedRectLimited but neither log nor emit changed.
    if (samePaintedRect(bounded, m_paintedRect))
        return;
    // Logged once as the limit is reached, not for every stroke segment past it.
    if (limited)
        MLogger::log(QStringLiteral("Painted rectangle %1, %2, %3 x %4 kept within the document limit")
                         .arg(rect.x())
                         .arg(rect.y())
                         .arg(rect.width())
                         .arg(rect.height()));
    m_paintedRect = bounded;
    emit changed();
    emit paintedRectChanged(bounded);
}
