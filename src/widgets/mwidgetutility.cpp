/*
 * Helpers for the widgets: MIME filters for image file dialogs, enum combo boxes, list item moves
 * and a selection palette. All dialogs go through runDialog(), which passes a DialogRequest to a
 * handler when one is set with setDialogHandler() and otherwise shows the real dialog; the ask and
 * choose functions each build a request and read the answer back from it. Message texts are fitted
 * to the box and the box kept on its screen. Failures reported by the settings format are either
 * shown at once or gathered for one notice.
 */
#include "mwidgetutility.h"

#include "msettings.h"
#include "msettingsformat.h"
#include "mutility.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImageWriter>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>


// ---------------------------------------------------------------- file dialogs

QStringList MWidgetUtility::imageMimeFilters(QFileDialog *dialog, const QString &suffix)
{
    QStringList types;
    // Only types that QImageWriter can save are offered; the list is returned even when no dialog
    // is given.
    const QList<QByteArray> supported = QImageWriter::supportedMimeTypes();
    for (const QByteArray &type : supported)
        types.append(QString::fromLatin1(type));
    if (dialog) {
        dialog->setMimeTypeFilters(types);
        // "jpg" is of the type image/jpeg.
        dialog->selectMimeTypeFilter(
            QMimeDatabase().mimeTypeForFile(QStringLiteral("a.") + suffix, QMimeDatabase::MatchExtension).name());
        // A name typed without an ending gets the suffix.
        dialog->setDefaultSuffix(suffix);
    }
    return types;
}

// ---------------------------------------------------------------- enumerations

void MWidgetUtility::fillEnumCombo(const QMetaObject &metaObject, const QByteArray &enumName, QComboBox *combo,
                             int currentIndex, const QList<QIcon> &icons)
{
    if (!combo)
        return;
    combo->clear();
    // Each item holds the enum's value as its data; icons.value(i) gives a null icon where fewer
    // icons than labels are passed.
    const QVector<QPair<QString, int>> labels = MUtility::enumLabels(metaObject, enumName);
    for (int i = 0; i < labels.size(); ++i)
        combo->addItem(icons.value(i), labels.at(i).first, labels.at(i).second);
    // An index past the end is ignored.
    if (currentIndex < combo->count())
        combo->setCurrentIndex(currentIndex);
}

// ---------------------------------------------------------------- dialogs

MWidgetUtility::DialogHandler &MWidgetUtility::dialogHandler()
{
    // Empty until setDialogHandler() is called; while it is empty, runDialog() shows real dialogs.
    static DialogHandler handler;
    return handler;
}

void MWidgetUtility::setDialogHandler(const DialogHandler &handler)
{
    dialogHandler() = handler;
}

QWidget *MWidgetUtility::dialogParent()
{
    // A modal dialog goes first, so that the new one stacks above it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // A pop-up closes when the dialog opens: the window under it stays.
    QWidget *active = QApplication::activeWindow();
    if (active && active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip)
        return active->window();
    // Failing those, the first visible main window, or nullptr when there is none.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    return nullptr;
}

int MWidgetUtility::runDialog(DialogRequest &request)
{
    // The parent is filled in before the handler is asked, so a handler sees it too.
    if (!request.parent)
        request.parent = dialogParent();
    // A handler returns what the dialog would have: 1 or 0 for colour, text and file requests, the
    // standard button for a message, the button index or -1 for a choice, and 1 or 0 for a
    // confirmation, with the request's fields filled as the real dialogs fill them.
    if (dialogHandler())
        return dialogHandler()(request);

    if (request.kind == ColorDialog) {
        // The alpha option comes before the colour: the dialog reads the
        // colour's alpha only while it shows an alpha field.
        QColorDialog dialog(request.parent);
        dialog.setOption(QColorDialog::ShowAlphaChannel, request.alpha);
        dialog.setCurrentColor(request.color);
        if (!request.title.isEmpty())
            dialog.setWindowTitle(request.title);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        request.color = dialog.selectedColor();
        return 1;
    }
    if (request.kind == TextDialog) {
        bool ok = false;
        request.input = QInputDialog::getText(request.parent, request.title, request.text, QLineEdit::Normal, request.input, &ok);
        return ok ? 1 : 0;
    }
    if (request.kind == FileDialog) {
        // No dialog to show counts as cancelled.
        if (!request.fileDialog || request.fileDialog->exec() != QDialog::Accepted)
            return 0;
        // The first file chosen, or an empty string when there is none.
        request.fileName = request.fileDialog->selectedFiles().value(0);
        return request.fileName.isEmpty() ? 0 : 1;
    }

    // Message, choice and confirmation requests share one box.
    QMessageBox box(request.parent);
    box.setIcon(request.icon);
    box.setWindowTitle(request.title);
    setBoxTexts(&box, request.text, request.informativeText);
    if (request.kind == MessageDialog) {
        box.setStandardButtons(request.standardButtons);
        // exec() returns the standard button that closed the box.
        return box.exec();
    }

    QList<QAbstractButton *> buttons;
    for (const QString &label : request.buttons)
        buttons.append(box.addButton(label, QMessageBox::ActionRole));
    if (request.kind == ConfirmationDialog) {
        // Cancel is the default, so Enter does not confirm.
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
    } else if (!buttons.isEmpty()) {
        // A default out of range falls back to the first button: with 2 buttons, a default of 5
        // gives 0.
        const int defaultIndex = request.defaultButton >= 0 && request.defaultButton < buttons.size() ? request.defaultButton : 0;
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(defaultIndex)));
        // Buttons of one role leave the box nothing to answer Escape with.
        if (request.escapeButton >= 0 && request.escapeButton < buttons.size())
            box.setEscapeButton(buttons.at(request.escapeButton));
    }
    box.exec();
    // indexOf gives -1 when Cancel, Escape or a standard button closed the box; for a
    // confirmation, index 0 is its one action button.
    const int index = buttons.indexOf(box.clickedButton());
    if (request.kind == ConfirmationDialog)
        return index == 0 ? 1 : 0;
    return index;
}

namespace {
// How many of a box's lines a paragraph may fill before it is cut.
constexpr int kBoxLines = 4;

// Moves a shown window whose frame runs off its screen back onto it.
void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    // A window with no screen is left where it is.
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (available.contains(frame))
        return;
    // Too large a box shows its top, where the text starts.
    const int x = qMax(available.left(), qMin(frame.left(), available.right() + 1 - frame.width()));
    // The clamp keeps the frame inside: available top 0 and bottom 1079 with a frame at 900 that
    // is 400 high gives min(900, 680) = 680.
    const int y = qMax(available.top(), qMin(frame.top(), available.bottom() + 1 - frame.height()));
    window->move(x, y);
}
} // namespace

void MWidgetUtility::setBoxTexts(QMessageBox *box, const QString &text, const QString &informativeText)
{
    QWidget *parent = box->parentWidget();
    // Without a parent the primary screen is used, and without any screen an area of 1024 by 768.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A box wraps its text at about half the screen's width, up to 500 pixels.
    const int lineWidth = qBound(200, available.width() / 2, 500);
    // Beside the icon, within the box's margins.
    const int runWidth = lineWidth * 3 / 4;
    const QFontMetrics metrics(box->font());
    bool cut = false;
    // One flag, cut, records changes in both texts.
    auto fitted = [&](const QString &whole) {
        // Rich text is left whole, as cutting it could break its markup.
        if (Qt::mightBeRichText(whole))
            return whole;
        // The box breaks lines at spaces and after separators only: a longer
        // run would run off its edge.
        static const QRegularExpression run(QStringLiteral("[^\\s/\\\\]+"));
        // Each paragraph is first cut to kBoxLines lines in its middle; then each run of
        // characters other than spaces and slashes longer than runWidth is cut in its middle, and
        // the text between runs is copied as it is.
        QStringList paragraphs = whole.split(QLatin1Char('\n'));
        for (QString &paragraph : paragraphs) {
            const QString shortened = metrics.elidedText(paragraph, Qt::ElideMiddle, lineWidth * kBoxLines);
            QString shown;
            int last = 0;
            QRegularExpressionMatchIterator it = run.globalMatch(shortened);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                shown += shortened.midRef(last, match.capturedStart() - last)
                    + metrics.elidedText(match.captured(), Qt::ElideMiddle, runWidth);
                last = match.capturedEnd();
            }
            shown += shortened.midRef(last);
            // Any paragraph that changed sets the flag.
            cut = cut || shown != paragraph;
            paragraph = shown;
        }
        return paragraphs.join(QLatin1Char('\n'));
    };
    box->setText(fitted(text));
    box->setInformativeText(fitted(informativeText));
    QString details;
    // When anything was cut, the whole text goes into the details, so none of it is lost;
    // otherwise the details are emptied.
    if (cut)
        details = informativeText.isEmpty() ? text : text + QStringLiteral("\n\n") + informativeText;
    box->setDetailedText(details);
    // Its size is settled once it shows: the box placed it before.
    QTimer::singleShot(0, box, [box]() {
        if (box->isVisible())
            keepOnScreen(box);
    });
}

QString MWidgetUtility::shortenPathsToFit(const QString &text, const QFontMetrics &metrics, int width)
{
    // A path is a slash and what follows it up to a space, colon, bracket or double quote.
    static const QRegularExpression pathPattern(QStringLiteral("/[^\\s:()\"]+"));
    QString fitted = text;
    // Each path is shortened once at most, so that the loop ends.
    QVector<bool> shortened;
    for (;;) {
        // The overflow in pixels: text 900 pixels wide in 800 gives 100.
        const int over = metrics.horizontalAdvance(fitted) - width;
        if (over <= 0)
            return fitted;
        QVector<QRegularExpressionMatch> paths;
        QRegularExpressionMatchIterator it = pathPattern.globalMatch(fitted);
        while (it.hasNext())
            paths << it.next();
        shortened.resize(paths.size());
        // The longest path not yet shortened is picked.
        int longest = -1;
        for (int i = 0; i < paths.size(); ++i) {
            if (!shortened.at(i)
                && (longest < 0 || paths.at(i).capturedLength() > paths.at(longest).capturedLength()))
                longest = i;
        }
        // No path left to shorten: the text is returned even though it is too wide.
        if (longest < 0)
            return fitted;
        shortened[longest] = true;
        const QString path = paths.at(longest).captured();
        // Its two ends stay readable: the first folders and the file's name.
        const int room = qMax(metrics.horizontalAdvance(path) - over, 12 * metrics.averageCharWidth());
        fitted.replace(paths.at(longest).capturedStart(), paths.at(longest).capturedLength(),
                       metrics.elidedText(path, Qt::ElideMiddle, room));
    }
}

void MWidgetUtility::fitToScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window not shown yet has no frame: some room is left for one.
    const bool framed = window->frameGeometry() != window->geometry();
    // A window 1920 by 1040 available with no frame yet gets room of 1920 by 1008.
    const QSize frame = framed ? window->frameGeometry().size() - window->size() : QSize(0, 32);
    // The room is never smaller than the window's minimum size.
    const QSize room = (available.size() - frame).expandedTo(window->minimumSize());
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    const QRect outer(window->pos(), window->size() + frame);
    if (available.contains(outer))
        return;
    // The frame is moved inside the screen as in keepOnScreen(); one larger than the screen keeps
    // its left and top edges on it.
    window->move(qMax(available.left(), qMin(outer.left(), available.right() + 1 - outer.width())),
                 qMax(available.top(), qMin(outer.top(), available.bottom() + 1 - outer.height())));
}

QMessageBox::StandardButton MWidgetUtility::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  const QString &informativeText)
{
    // The default button is accepted but not passed on.
    Q_UNUSED(defaultButton)
    DialogRequest request;
    request.kind = MessageDialog;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.informativeText = informativeText;
    request.standardButtons = buttons;
    // runDialog() returns the standard button clicked, or what the handler answered.
    return QMessageBox::StandardButton(runDialog(request));
}

bool MWidgetUtility::pickColor(QColor &color, const QString &title, bool withAlpha)
{
    DialogRequest request;
    request.kind = ColorDialog;
    request.title = title;
    request.alpha = withAlpha;
    // A transparent colour opens as it is: the dialog shows what is held.
    request.color = color;
    // Without alpha the colour opens opaque.
    if (!withAlpha)
        request.color.setAlpha(255);
    // An invalid colour counts as cancelled.
    if (runDialog(request) != 1 || !request.color.isValid())
        return false;
    QColor chosen = request.color;
    // Made opaque again, also when a handler answered with a translucent colour.
    if (!withAlpha)
        chosen.setAlpha(255);
    color = chosen;
    return true;
}

int MWidgetUtility::askChoice(const QStringList &buttons, const QString &text, const QString &informativeText,
                              int escapeButton, int defaultButton)
{
    DialogRequest request;
    request.kind = ChoiceDialog;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("KalmiDraw");
    request.text = text;
    request.informativeText = informativeText;
    request.buttons = buttons;
    request.escapeButton = escapeButton;
    request.defaultButton = defaultButton;
    const int index = runDialog(request);
    // Any answer outside the buttons, such as -1 from Escape with no escape button, becomes -1.
    return (index >= 0 && index < buttons.size()) ? index : -1;
}

bool MWidgetUtility::askConfirmation(const QString &buttonText, const QString &text, const QString &informativeText)
{
    DialogRequest request;
    request.kind = ConfirmationDialog;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("KalmiDraw");
    request.text = text;
    request.informativeText = informativeText;
    // The one action button; runDialog() returns 1 only when it was clicked.
    request.buttons = QStringList{buttonText};
    return runDialog(request) == 1;
}

QString MWidgetUtility::askText(const QString &title, const QString &label, const QString &text)
{
    DialogRequest request;
    request.kind = TextDialog;
    request.title = title;
    request.text = label;
    request.input = text;
    // An empty string when cancelled.
    return runDialog(request) == 1 ? request.input : QString();
}

bool MWidgetUtility::chooseFile(QFileDialog *dialog, QString &fileName)
{
    DialogRequest request;
    request.kind = FileDialog;
    // Title, folder and filters are copied into the request, so a handler has them without the
    // QFileDialog.
    request.title = dialog ? dialog->windowTitle() : QString();
    request.fileDialog = dialog;
    if (dialog) {
        request.folder = dialog->directory().absolutePath();
        request.filter = dialog->nameFilters().join(QStringLiteral(";;"));
    }
    if (runDialog(request) != 1 || request.fileName.isEmpty())
        return false;
    fileName = request.fileName;
    return true;
}

QString MWidgetUtility::askOpenFileName(const QString &title, const QString &folder, const QString &filter)
{
    QFileDialog dialog(dialogParent(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    QString fileName;
    return chooseFile(&dialog, fileName) ? fileName : QString();
}

namespace {
// Settings failures kept for the start's notice while it gathers them.
bool s_gatheringSettingsFailures = false;
QStringList &gatheredSettingsFailures()
{
    static QStringList gathered;
    return gathered;
}
} // namespace

void MWidgetUtility::showSettingsFailures()
{
    // While gathering, each failure is kept as one sentence of text and reason, with a full stop
    // added when the reason lacks one; otherwise it is shown at once as a warning with the reason
    // as the informative text.
    MSettingsFormat::setFailureNotice([](const QString &title, const QString &text, const QString &reason) {
        if (s_gatheringSettingsFailures)
            gatheredSettingsFailures() << text + QLatin1Char(' ') + reason
                                              + (reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
        else
            showMessage(QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton, reason);
    });
}

void MWidgetUtility::gatherSettingsFailures()
{
    // Gathering starts afresh, dropping failures kept before.
    s_gatheringSettingsFailures = true;
    gatheredSettingsFailures().clear();
}

QString MWidgetUtility::takeSettingsFailures()
{
    s_gatheringSettingsFailures = false;
    QStringList taken;
    // The swap empties the store; the failures are joined with spaces into one text.
    taken.swap(gatheredSettingsFailures());
    return taken.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------- widgets

void MWidgetUtility::moveCurrentItemUp(QListWidget *list)
{
    const int row = list->currentRow();
    // Row 0 has nothing above it, and no current item gives -1.
    if (row > 0 && row < list->count()) {
        // takeItem() removes the item without deleting it, and setCurrentItem() makes it current
        // again after it is put back.
        QListWidgetItem *item = list->takeItem(row);
        list->insertItem(row - 1, item);
        list->setCurrentItem(item);
    }
}

void MWidgetUtility::moveCurrentItemDown(QListWidget *list)
{
    const int row = list->currentRow();
    // The last row has nothing below it.
    if (row >= 0 && row < list->count() - 1) {
        QListWidgetItem *item = list->takeItem(row);
        list->insertItem(row + 1, item);
        list->setCurrentItem(item);
    }
}

void MWidgetUtility::moveCurrentItemToTop(QListWidget *list)
{
    const int row = list->currentRow();
    // A row already at the top is taken out and put back at 0, which changes nothing.
    if (list->count() > 1 && row >= 0) {
        QListWidgetItem *item = list->takeItem(row);
        list->insertItem(0, item);
        list->setCurrentItem(item);
    }
}

void MWidgetUtility::moveCurrentItemToBottom(QListWidget *list)
{
    const int row = list->currentRow();
    if (list->count() > 1 && row >= 0) {
        QListWidgetItem *item = list->takeItem(row);
        // addItem() appends the item at the end.
        list->addItem(item);
        list->setCurrentItem(item);
    }
}

void MWidgetUtility::applySelectionPalette(QWidget *widget)
{
    QPalette palette = widget->palette();
    const QBrush highlight(MSettings::instance()->tableSelectionColor(), Qt::SolidPattern);
    const QBrush highlightedText(MSettings::instance()->textSelectionColor(), Qt::SolidPattern);
    // All three groups are set, so the colours stay when the window is inactive or the widget is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Highlight, highlight);
        palette.setBrush(group, QPalette::HighlightedText, highlightedText);
    }
    widget->setPalette(palette);
}
