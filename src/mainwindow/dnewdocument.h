#pragma once

#include <QDialog>

class MDocumentTemplate;
class MDocumentTemplateList;
class MPaperFields;

namespace Ui {
class DNewDocument;
}

// Collects the size, margins and paper of a new document, optionally from a
// template, and stores them in the settings on Create; the templates
// themselves are saved, added and deleted from here at once.
class DNewDocument : public QDialog
{
    Q_OBJECT
public:
    explicit DNewDocument(MDocumentTemplateList *templates, QWidget *parent = nullptr);
    ~DNewDocument() override;

private slots:
    void autoExtentChanged(bool checked);
    void loadTemplate(int index);
    void cancelClicked();
    void createClicked();
    void saveClicked();
    void saveAsClicked();
    void deleteClicked();
    void clearColorClicked();
    void editColorClicked();
    void editPaperClicked();
    void standardSizes();
    void screenSizeClicked();

private:
    void fillTemplates();
    void connectTemplates(bool on);
    // Whether the size fields hold the template's values.
    bool showsTemplate(const MDocumentTemplate *t) const;
    // The trimmed name the painter gave, empty when cancelled.
    QString askTemplateName(const QString &proposal);

    Ui::DNewDocument *ui;
    MDocumentTemplateList *m_templates;
    MPaperFields *m_paper;
    const QString m_lastTemplateKey;
    bool m_templatesConnected = false;
    // The template selected as the dialog opened, -1 for none.
    int m_openedTemplate = -1;
};
