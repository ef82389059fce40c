#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QFontMetrics;
class QFileDialog;
class QListWidget;
class QWidget;

// Static services of the widget floor: the one seam through which every modal
// message and question of the system is asked (tests answer it by script),
// enumeration combo boxes, image type filters of file dialogs, list moves and
// the selection palette.
class MWidgetUtility : public QObject
{
    Q_OBJECT
public:
    // Enumerations stored by key name (keys are translated in the context "Enum")
    static void fillEnumCombo(const QMetaObject &metaObject, const QByteArray &enumName, QComboBox *combo,
                              int currentIndex, const QList<QIcon> &icons = QList<QIcon>());
    // Every image type the writer knows, as the dialog's filters with the
    // suffix's type chosen.
    static QStringList imageMimeFilters(QFileDialog *dialog, const QString &suffix);

    // Dialog seam
    enum DialogKind { MessageDialog, ChoiceDialog, ConfirmationDialog, ColorDialog, FileDialog, TextDialog };
    struct DialogRequest
    {
        DialogKind kind = MessageDialog;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informativeText;
        QStringList buttons;                                  // choice and confirmation labels
        int escapeButton = -1;                                // choice: the button Escape answers, none when -1
        int defaultButton = 0;                                // choice: the button Return answers
        QMessageBox::StandardButtons standardButtons = QMessageBox::NoButton;
        QColor color;                                         // colour dialog: start colour in, chosen colour out
        bool alpha = false;                                   // colour dialog: alpha offered (and kept)
        QFileDialog *fileDialog = nullptr;                    // file dialog: the dialog to run for real
        QString folder;                                       // file dialog: the folder it opens in
        QString filter;                                       // file dialog: name filters, ";;" between them
        QString fileName;                                     // file dialog: the chosen file out
        QString input;                                        // text dialog: start text in, typed text out
        QWidget *parent = nullptr;                            // the window the dialog opens over
    };
    // The handler returns what the user would have answered: a standard button
    // for messages, a button index (or -1) for choices, 1/0 for confirmations and
    // colour dialogs (setting request.color) and file dialogs (setting
    // request.fileName). An empty handler shows real dialogs.
    using DialogHandler = std::function<int(DialogRequest &request)>;
    static void setDialogHandler(const DialogHandler &handler);
    static bool hasDialogHandler() { return bool(dialogHandler()); }
    // The window a dialog belongs to, so that it opens in front of it: the
    // dialog that asked, else the active window, else the main window; null
    // while no window is shown.
    static QWidget *dialogParent();

    static QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                   const QString &informativeText = QString());
    // The colour dialog offers alpha only for a value that keeps it
    // (withAlpha), and then gives the colour as chosen; otherwise it has no
    // alpha channel and the colour comes back opaque.
    static bool pickColor(QColor &color, const QString &title = QString(), bool withAlpha = false);
    // Escape (and the window's close button) answers the button escapeButton,
    // the question's Cancel; with none, only a button answers. Return answers
    // defaultButton, so a question whose first answer loses work can name a
    // safe one.
    static int askChoice(const QStringList &buttons, const QString &text, const QString &informativeText,
                         int escapeButton = -1, int defaultButton = 0);
    static bool askConfirmation(const QString &buttonText, const QString &text, const QString &informativeText);
    // The text typed, or a null text when cancelled.
    static QString askText(const QString &title, const QString &label, const QString &text);
    // Runs the file dialog; false when cancelled, else fileName is the first chosen file.
    static bool chooseFile(QFileDialog *dialog, QString &fileName);
    // The existing file the user chose, or an empty text when cancelled.
    static QString askOpenFileName(const QString &title, const QString &folder, const QString &filter);
    // Gives a message box its texts as the screen can hold them: a paragraph
    // longer than a few of the box's lines (a file name of thousands of
    // characters) is cut in its middle, the whole text going to the box's
    // details; once shown, the box is kept on the screen, buttons and all.
    static void setBoxTexts(QMessageBox *box, const QString &text, const QString &informativeText);
    // Makes a window about to show, or shown, no larger than the screen it
    // opens on leaves free, frame and all, and moves it onto that room.
    static void fitToScreen(QWidget *window);
    // The text for one line of the given width: the paths in it shortened
    // in their middle, the longest first, while it is wider, so that what
    // is said about a path is not pushed off the line by the path.
    static QString shortenPathsToFit(const QString &text, const QFontMetrics &metrics, int width);

    // From now on a failed save of the settings is shown as a warning (the
    // first of a row of failures), or kept while the start gathers what it
    // tells over the window in one notice: from gatherSettingsFailures() to
    // takeSettingsFailures(), which returns them in words.
    static void showSettingsFailures();
    static void gatherSettingsFailures();
    static QString takeSettingsFailures();

    // Small widget helpers
    static void moveCurrentItemUp(QListWidget *list);
    static void moveCurrentItemDown(QListWidget *list);
    static void moveCurrentItemToTop(QListWidget *list);
    static void moveCurrentItemToBottom(QListWidget *list);
    static void applySelectionPalette(QWidget *widget);

private:
    static int runDialog(DialogRequest &request);
    static DialogHandler &dialogHandler();
};
