#pragma once

#include "mimagefile.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

// What the document is painted on: the paper's kind, colour and tiled image,
// the painted rectangle that bounds the picture (kept within what a document
// file can hold), the margin painted around it and whether it grows with the
// strokes.
class MPaper : public QObject
{
    Q_OBJECT
public:
    // What the paper looks like and how it grows: all of it but its size.
    struct Look
    {
        int type = 0;
        QColor color;
        QString name;
        QImage tile;
        bool autoExtent = false;
        double margin = 0.0;

        // Alike in all the painter chooses (the image follows the name).
        bool sameChoice(const Look &other) const;
    };

    MPaper(int type, const QColor &color, const QRectF &paintedRect, QObject *parent = nullptr);

    int paperType() const { return m_type; }
    QColor paperColor() const { return m_color; }
    QString paperName() const { return m_name; }
    QImage paperTile() const { return m_tile; }
    QRectF paintedRect() const { return m_paintedRect; }
    double paintMargin() const { return m_paintMargin; }
    bool autoExtent() const { return m_autoExtent; }
    void setAutoExtentSilently(bool value) { m_autoExtent = value; }

    // The rectangle cut to where a document file can hold a painted
    // rectangle; *limited tells whether it was cut (empty when nothing of it
    // is left, or it is not finite).
    static QRectF boundedPaintedRect(const QRectF &rect, bool *limited = nullptr);
    static bool samePaintedRect(const QRectF &a, const QRectF &b);
    // The painted rectangle of that size about the centre of rect. The pixel
    // the centre lies in (the one right of or below a centre on a pixel edge)
    // stays the middle one: resizes there and back land where they began,
    // however many there are.
    static QRectF resizedAbout(const QRectF &rect, const QSize &size);

    // Why a paper image of this size is refused, in words; empty when it is not.
    static QString imageRefusal(const QSize &size);
    static MImageFile::SizeCheck imageCheck();
    // Why the file cannot be a paper, in words; empty when it can. Its
    // picture is decoded at a small size, on a thread of its own while the
    // caller's windows go on drawing (MAsideJob), as a list of papers
    // pictures them.
    static QString fileRefusal(const QString &path);

    Look look() const { return {m_type, m_color, m_name, m_tile, m_autoExtent, m_paintMargin}; }
    // The look as it was had: the papers folder is not asked for its image.
    void setLook(const Look &look);
    void setPaperType(int type);
    void setPaperColor(const QColor &color);
    // A file of the papers folder (of a path only the file name counts); a
    // name with no readable image there changes nothing, and for a paper of
    // type Paper it is told (imageUnreadable). False then.
    bool setPaperName(const QString &name);
    // The paper image a document holds, with the name it had: the papers
    // folder is not asked.
    void setPaperImage(const QString &name, const QImage &image);
    void setPaperTile(const QImage &image);
    void setPaintMargin(double margin);
    void setAutoExtent(bool value);
    // Kept within the document limit (paintedRectLimited tells when it had
    // to be cut).
    void setPaintedRect(const QRectF &rect);

signals:
    // Something drawn changed: views draw again.
    void changed();
    // The paper's image was replaced: a texture made of the previous one must go.
    void tileChanged();
    void paintedRectChanged(const QRectF &rect);
    // Whatever set it (a command, its undo, an opened file, a new document):
    // controls that show it follow.
    void autoExtentChanged(bool value);
    // The painted rectangle was asked to grow past the document limit.
    void paintedRectLimited();
    // The paper of type Paper has no picture of the name it was given, for
    // the reason given: whoever shows the document tells the painter.
    void imageUnreadable(const QString &name, const QString &reason);

private:
    int m_type;
    QColor m_color;
    QString m_name;
    QImage m_tile;
    QRectF m_paintedRect;
    double m_paintMargin = 0.0;
    bool m_autoExtent = false;
};
