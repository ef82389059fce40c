#pragma once

#include "mdocumenthold.h"

#include <QDialog>
#include <QImage>
#include <QMetaObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>

class MDocumentRenderer;
class MPaper;
class MSelection;

namespace Ui {
class DExport;
}

// Writes the document, or its selected part, as an image file of a chosen
// pixel size. The document renders; the dialog chooses what and where. The
// layers and paper choices, the folder and the format of the last export are
// remembered in the group "Export".
class DExport : public QDialog
{
    Q_OBJECT
public:
    DExport(MSelection *selection, MPaper *paper, MDocumentRenderer *renderer, QWidget *parent = nullptr);
    ~DExport() override;

    // The name the file is proposed under, with the format's suffix.
    void setDocumentName(const QString &name) { m_documentName = name; }

    // Why an image of width x height cannot be exported, empty when it can:
    // beyond maxRenderSize in either direction, or needing more than the
    // available memory (bytes; unknown when negative).
    static QString sizeRefusal(int width, int height, int maxRenderSize, qint64 availableMemory);
    // Bytes taken at once while an image of that size is rendered and written.
    static qint64 memoryNeeded(int width, int height);

public slots:
    void okButtonClicked();
    void cancelButtonClicked();
    void widthChanged(int width);
    void heightChanged(int height);
    void limitToSelectionChanged(bool on);

private:
    void connectFields();
    void disconnectFields();
    void setSizeFrom(const QRectF &rect);
    bool exportTo(const QString &fileName);
    // The export itself; false, saying nothing, when memory ran short since
    // the count of shortages given (exportTo tells it).
    bool renderAndWrite(const QString &fileName, int shortages);
    // Writes the rendered image on a thread of its own, the window answering
    // through the export's progress; cancelled tells when the painter
    // stopped it, nothing written.
    bool writeAside(const QImage &image, const QString &fileName,
                    const std::function<bool(const QString &, qint64, qint64)> &progress, QString &reason,
                    bool &cancelled);
    void rememberChoices(const QString &fileName);
    bool hasDocument() const { return m_selection && m_paper && m_renderer; }

    Ui::DExport *ui;
    MSelection *m_selection;
    MPaper *m_paper;
    MDocumentRenderer *m_renderer;
    // The dialog shows the document's size: nothing replaces the document
    // while it is open (a file handed over waits until it closes).
    MDocumentHold m_hold;
    double m_ratio = 1.0;
    QString m_documentName;
    QVector<QMetaObject::Connection> m_connections;
};
