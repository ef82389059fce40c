#pragma once

#include <QImage>
#include <QPaintEngine>
#include <QPrinter>

// A printer that keeps the picture a print draws on it, as it is drawn.
class MTestCatchingPrinter : public QPrinter
{
public:
    class Catcher : public QPaintEngine
    {
    public:
        Catcher();
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &) override;
        void drawImage(const QRectF &rect, const QImage &drawn, const QRectF &from,
                       Qt::ImageConversionFlags flags) override;
        Type type() const override { return QPaintEngine::User; }

        // The print preview's engine takes an image through the engine's
        // own conversion, as a pixmap.
        bool asPreview = false;
        // The pixmap drawn last.
        qint64 cacheKey = 0;
        QImage image;
    };

    QPaintEngine *paintEngine() const override { return &catcher; }
    mutable Catcher catcher;
};
