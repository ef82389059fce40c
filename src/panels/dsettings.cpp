/*
 * Builds the preferences dialog from the settings table, with one tree entry and one stacked page
 * for each category. Ordinary categories get a form of typed editors, each kept in m_editors by
 * setting key. The Shortcuts category gets a sortable, searchable table of the window's commands.
 * The constructor records what each editor first shows, so Ok writes back only the values that
 * differ from it. Shortcut edits change only the listed MAction records until Ok, which then
 * applies them to the real QActions and stores the changed ones.
 */
#include "dsettings.h"

#include "deditshortcut.h"
#include "maction.h"
#include "mactionlist.h"
#include "mcoloredit.h"
#include "menum.h"
#include "mfield.h"
#include "mproxymodel.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "ui_dsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Metatype ids that addSettingRow and editorValue compare against MSettingItem::type to pick an
// editor.
constexpr int Bool = QMetaType::Bool, Int = QMetaType::Int, Double = QMetaType::Double, Text = QMetaType::QString,
              Font = QMetaType::QFont, Color = QMetaType::QColor;

// -1 in the table means "no bound". Kept as the setting's own value: a
// fractional bound must not be cut to an integer.
double lowerBound(double minimum)
{
    return minimum == -1.0 ? 0.0 : minimum;
}

double upperBound(double maximum)
{
    // With no upper bound the spin boxes still need a finite maximum, so this large fixed value is
    // used.
    return maximum == -1.0 ? 999999999.0 : maximum;
}
} // namespace

DSettings::DSettings(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DSettings)
    , m_actions(new MActionList(this))
    , m_hiddenActions(new MActionList(this))
{
    // The tree is emptied before the loop below adds one item for each category.
    ui->setupUi(this);
    ui->treeWidget->clear();
    // Without a parent there are no commands to list, so both action lists stay empty.
    if (parent) {
        m_actions->fromWidget(parent->window());
        m_hiddenActions->fromWidget(parent->window(), MActionList::Hidden);
    }

    MSettings *settings = MSettings::instance();
    // Builds the settings items that categoryCount, categoryAt and items read below.
    settings->buildItems();
    for (int i = 0; i < settings->categoryCount(); ++i) {
        const MPreferenceCategory &category = settings->categoryAt(i);
        QTreeWidgetItem *parentItem = nullptr;
        // A category goes under the first listed item whose category key equals this category's
        // text; with no match it becomes a top-level item.
        for (QTreeWidgetItemIterator it(ui->treeWidget); *it; ++it) {
            const int index = (*it)->data(0, Qt::UserRole).toInt();
            if (settings->categoryAt(index).key == category.text) {
                parentItem = *it;
                break;
            }
        }
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(ui->treeWidget);
        item->setText(0, category.label);
        // Stores the category index, which openPage later uses as the page position in the stacked
        // widget.
        item->setData(0, Qt::UserRole, i);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *page = new QWidget;
        // The page is added before buildPage fills it, in the same order as the tree items.
        ui->stackedWidget->addWidget(page);
        buildPage(i, page);
    }
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &DSettings::openPage);
    connect(ui->treeWidget, &QTreeWidget::currentItemChanged, this, &DSettings::openPage);
    // Both signals come from MSettings when Ok writes one of these properties, so only a changed
    // language or translation setting raises the restart flag.
    connect(settings, &MSettings::userLangIdChanged, this, &DSettings::setNeedRestart);
    connect(settings, &MSettings::translateCompositionModesChanged, this, &DSettings::setNeedRestart);

    // This runs only after every page is built, so each editor in m_editors has its opening value
    // recorded; one with no valid value (ok false) gets no entry.
    bool ok = false;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant value = editorValue(it.key(), &ok);
        if (ok)
            m_initialValues.insert(it.key(), value);
    }
}

DSettings::~DSettings()
{
    delete ui;
}

QList<QPair<QString, QString>> DSettings::availableLanguages()
{
    // English is the language the texts are written in: it needs no file.
    QList<QPair<QString, QString>> result{{QStringLiteral("en"), tr("English")}};
    // A translated language is offered only when its translation file exists on disk.
    const QList<QPair<QString, QString>> translated{{QStringLiteral("fr"), tr("French")}};
    for (const auto &language : translated) {
        if (QFile::exists(MUtility::translationFilePath(language.first)))
            result.append(language);
    }
    return result;
}

void DSettings::buildPage(int category, QWidget *page)
{
    MSettings *settings = MSettings::instance();
    MPreferenceCategory &record = settings->categoryAt(category);
    // The Shortcuts category gets the command table rather than a form.
    if (record.key == QLatin1String("Shortcuts")) {
        buildShortcutsPage(page);
    } else {
        auto *layout = new QFormLayout(page);
        for (const MSettingItem &item : settings->items()) {
            // Hidden items and items of other categories get no row on this page.
            if (item.visible && item.category == record.key)
                addSettingRow(item.key, layout);
        }
    }
    record.flag = true;
}

void DSettings::addSettingRow(const QString &key, QFormLayout *layout)
{
    const MSettingItem item = MSettings::instance()->settingItem(key);
    // An unknown key gives an empty item, and then no row is added.
    if (item.key.isEmpty())
        return;
    auto *label = new QLabel(item.label);
    label->setObjectName(QStringLiteral("label") + key);
    // The current value is read as the MSettings property of the same name, and on_btnOk_clicked
    // writes it back the same way.
    const QVariant value = MSettings::instance()->property(key.toLatin1().constData());
    QWidget *editor = nullptr;
    if (item.type == Bool) {
        auto *box = new QCheckBox;
        box->setChecked(value.toBool());
        editor = box;
    } else if (key == QLatin1String("userLangId")) {
        auto *combo = new QComboBox;
        for (const auto &language : availableLanguages()) {
            combo->addItem(language.second, language.first);
            // Ids are matched without regard to case. If nothing matches, the combo keeps its
            // first entry, English.
            if (language.first.toUpper() == value.toString().toUpper())
                combo->setCurrentIndex(combo->count() - 1);
        }
        combo->setMaximumWidth(200);
        editor = combo;
    } else if (item.type == Int && item.enumName.isEmpty()) {
        auto *spin = new QSpinBox;
        // Fractional bounds are rounded inward: a minimum of 0.5 gives 1 and a maximum of 10.7
        // gives 10, so the integer range stays inside the setting's own range.
        spin->setRange(int(std::ceil(lowerBound(item.minimum))), int(std::floor(upperBound(item.maximum))));
        spin->setValue(value.toInt());
        spin->setMaximumWidth(100);
        editor = spin;
    } else if (item.type == Int) {
        auto *combo = new QComboBox;
        // Fills the combo from the MEnum enumeration named by the item. Each entry's data is the
        // enumeration value that findData looks up below.
        MWidgetUtility::fillEnumCombo(MEnum::staticMetaObject, item.enumName.toLatin1(), combo, -1);
        // The setting holds the enumeration's value, not a row of the list.
        combo->setCurrentIndex(combo->findData(value.toInt()));
        combo->setMaximumWidth(200);
        editor = combo;
    } else if (item.type == Double) {
        auto *spin = new QDoubleSpinBox;
        spin->setDecimals(2);
        spin->setRange(lowerBound(item.minimum), upperBound(item.maximum));
        spin->setValue(value.toDouble());
        spin->setMaximumWidth(100);
        editor = spin;
    } else if (item.type == Text) {
        auto *edit = new QLineEdit(value.toString());
        edit->setMaximumWidth(200);
        editor = edit;
    } else if (item.type == Font) {
        auto *combo = new QFontComboBox;
        // The stored value is a family name. The font combo may show a substituted family, which
        // the opening value in m_initialValues absorbs.
        combo->setCurrentFont(QFont(value.toString()));
        combo->setMaximumWidth(200);
        editor = combo;
    } else if (item.type == Color) {
        auto *edit = new MColorEdit;
        // The paper is drawn with its colour's alpha; the other colours are opaque.
        edit->setAlphaAllowed(key == QLatin1String("paperColor"));
        edit->setColor(value.value<QColor>());
        editor = edit;
    }
    // A type that matches none of the branches gets a label only and no entry in m_editors, so Ok
    // never writes it.
    if (!editor) {
        layout->addRow(label);
        return;
    }
    editor->setObjectName(QStringLiteral("edit") + key);
    m_editors.insert(key, editor);
    layout->addRow(label, editor);
}

// Reads back the value of the editor that addSettingRow made for the key. It must test cases in
// the same order and by the same key or type, so each editor is cast to the widget class that was
// actually built for it.
QVariant DSettings::editorValue(const QString &key, bool *ok) const
{
    *ok = true;
    // The caller must pass a key that is in m_editors; both callers iterate over that map.
    QWidget *editor = m_editors.value(key);
    const MSettingItem item = MSettings::instance()->settingItem(key);
    if (item.type == Bool)
        return qobject_cast<QCheckBox *>(editor)->isChecked();
    if (key == QLatin1String("userLangId")) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        *ok = combo->currentIndex() >= 0;
        return combo->currentData();
    }
    // Font editors are recognised here by these two keys only; any other Font-typed key falls
    // through to the final case and reports ok false.
    if (key == QLatin1String("fontName") || key == QLatin1String("editorFontName")) {
        auto *combo = qobject_cast<QFontComboBox *>(editor);
        *ok = combo->currentIndex() >= 0;
        return combo->currentFont().family();
    }
    if (item.type == Text)
        return qobject_cast<QLineEdit *>(editor)->text();
    if (item.type == Int && item.enumName.isEmpty())
        return qobject_cast<QSpinBox *>(editor)->value();
    if (item.type == Int) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        *ok = combo->currentIndex() >= 0;
        return combo->currentData();
    }
    if (item.type == Double)
        return qobject_cast<QDoubleSpinBox *>(editor)->value();
    if (item.type == Color)
        return qobject_cast<MColorEdit *>(editor)->color();
    *ok = false;
    return QVariant();
}

void DSettings::openPage(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    // Items whose stored index is -1 leave the current page shown.
    if (index != -1)
        ui->stackedWidget->setCurrentIndex(index);
}

void DSettings::setNeedRestart()
{
    // The caller reads this flag through needRestart() once the dialog closes.
    m_needRestart = true;
}

void DSettings::on_btnOk_clicked()
{
    MSettings *settings = MSettings::instance();
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        bool ok = false;
        // Values whose editor reports ok false are skipped, and the setting keeps its old value.
        const QVariant value = editorValue(it.key(), &ok);
        // An editor left as it opened writes nothing: rounding, clamping or
        // a substituted font must not change a setting behind the painter.
        if (!ok || (m_initialValues.contains(it.key()) && m_initialValues.value(it.key()) == value))
            continue;
        // Properties are written by name; MSettings may emit change signals here, which can raise
        // the restart flag.
        settings->setProperty(it.key().toLatin1().constData(), value);
    }
    // Shortcuts are applied after the settings and before settingsChanged, so listeners see both.
    applyShortcuts();
    emit settingsChanged();
    accept();
}

void DSettings::on_BtnCancel_clicked()
{
    reject();
}

// ---------------------------------------------------------------- shortcuts

void DSettings::buildShortcutsPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    // Each button calls one DSettings slot and goes into the row that is added above the table.
    auto addButton = [&](const char *name, const QString &text, const QString &tip, void (DSettings::*slot)()) {
        auto *button = new QPushButton(text);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        // Return in the search field filters; it must not press a button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton("btnEditShortcut", tr("Edit"), tr("Edit the shortcut."), &DSettings::editShortcut);
    addButton("btnResetShortcut", tr("Reset"), tr("Reset the shortcut to the default shortcut."), &DSettings::resetShortcut);
    addButton("btnResetAllShortcuts", tr("Reset all"), tr("Reset all the shortcuts to the default shortcuts."),
              &DSettings::resetAllShortcuts);
    addButton("btnCopyShortcuts", tr("Copy"),
              tr("Copy the table to clipboard, paste it in something like excel and print it to get a shortcut list "
                 "sheet."),
              &DSettings::copyShortcuts);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Kept in m_shortcutView so that eventFilter and the accessors can reach the table.
    m_shortcutView = new QTableView(this);
    m_shortcutView->setObjectName(QStringLiteral("shortcutView"));
    m_shortcutView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows walk the commands; Tab goes on to the buttons.
    m_shortcutView->setTabKeyNavigation(false);
    m_shortcutView->setSortingEnabled(true);
    m_shortcutView->setAlternatingRowColors(true);
    m_shortcutView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_shortcutView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shortcutView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_shortcutView->horizontalHeader()->setSectionsMovable(false);
    m_shortcutView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_shortcutView->verticalHeader()->hide();
    m_shortcutView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MWidgetUtility::applySelectionPalette(m_shortcutView);
    layout->addWidget(m_shortcutView);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(tr("Search")));
    auto *search = new QLineEdit;
    m_search = search;
    search->setObjectName(QStringLiteral("shortcutSearch"));
    searchRow->addWidget(search);
    layout->addLayout(searchRow);
    // Return in the search field takes the painter to the commands it
    // found, and on a command edits its key, not out of the dialog: Ok
    // stays a Tab away.
    search->installEventFilter(this);
    m_shortcutView->installEventFilter(this);

    // Only the table headers are relabelled; the fields' names stay the same.
    if (MField *field = m_actions->column("description"))
        field->setLabel(tr("Description"));
    if (MField *field = m_actions->column("shortCut"))
        field->setLabel(tr("Shortcut"));
    // The proxy model ties the action list, the table and the search field together, and it shows
    // only the description and shortcut columns.
    m_proxy = new MProxyModel(m_actions, m_shortcutView, search, this);
    m_proxy->setColumns({"description", "shortCut"});
    m_proxy->setSortColumn("description");
    m_shortcutView->resizeColumnsToContents();
    // A double-click edits the command that is current in m_actions, just as the Edit button does.
    connect(m_shortcutView, &QTableView::doubleClicked, this, &DSettings::editShortcut);
}

bool DSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Both the main Return key and the keypad Enter key count.
    const bool enter = event->type() == QEvent::KeyPress
                       && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                           || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
    if (enter && watched == m_search) {
        // With no row current yet, the first row is chosen. With an empty table the index is
        // invalid and nothing is selected.
        if (!m_shortcutView->currentIndex().isValid())
            m_shortcutView->setCurrentIndex(m_shortcutView->model()->index(0, 0));
        m_shortcutView->setFocus(Qt::TabFocusReason);
        // Returning true consumes the key, so the dialog's default button is not pressed.
        return true;
    }
    if (enter && watched == m_shortcutView) {
        editShortcut();
        // The key is consumed here too, so Return edits the command rather than closing the
        // dialog.
        return true;
    }
    // Any other event goes to the dialog's normal handling.
    return QDialog::eventFilter(watched, event);
}

MAction *DSettings::shortcutHolder(const QString &shortcut) const
{
    // An empty or blank shortcut belongs to no command, so clearing a key never counts as a clash.
    if (shortcut.trimmed().isEmpty())
        return nullptr;
    // Shortcuts are compared as parsed key sequences rather than as text, so two spellings of the
    // same keys still match.
    const QKeySequence sequence = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
    // The visible commands are searched first and the hidden ones after; the first match is
    // returned.
    for (MActionList *list : {m_actions, m_hiddenActions}) {
        for (int row = 0; row < list->count(); ++row) {
            auto *action = qobject_cast<MAction *>(list->item(row));
            if (QKeySequence::fromString(action->shortCut(), QKeySequence::PortableText) == sequence)
                return action;
        }
    }
    return nullptr;
}

void DSettings::editShortcut()
{
    auto *current = qobject_cast<MAction *>(m_actions->currentItem());
    if (!current)
        return;
    // The edit dialog starts from the command's current shortcut and its QAction.
    DEditShortcut dialog(current->shortCut(), current->action(), current->description(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The change stays in the MAction record until Ok; Cancel drops it.
    giveShortcut(current, dialog.shortcut());
}

bool DSettings::giveShortcut(MAction *target, const QString &shortcut)
{
    MAction *holder = shortcutHolder(shortcut);
    // A command that already holds the shortcut is not asked about giving it to itself.
    if (holder && holder != target) {
        const bool hidden = m_hiddenActions->indexOf(holder) >= 0;
        const QString question =
            hidden ? tr("The shortcut %1 already exists for action '%2', which is hidden now and gets it back when it "
                        "shows. Do you want to replace it?")
                   : tr("The shortcut %1 already exists for action '%2'. Do you want to replace it?");
        const QMessageBox::StandardButton answer = MWidgetUtility::showMessage(
            QMessageBox::Question, tr("Shortcut"), question.arg(shortcut, holder->description()),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return false;
        // The previous holder is left with no shortcut at all, not with its default.
        holder->set_shortCut(QString());
    }
    target->set_shortCut(shortcut);
    return true;
}

void DSettings::resetShortcut()
{
    if (auto *current = qobject_cast<MAction *>(m_actions->currentItem()))
        giveShortcut(current, MSettings::instance()->defaultShortcut(current->action()));
}

void DSettings::resetAllShortcuts()
{
    // Every command is emptied first: a default then goes only to the first
    // command that has it, a later one keeps none rather than a key two
    // commands would share.
    for (int row = 0; row < m_actions->count(); ++row)
        qobject_cast<MAction *>(m_actions->item(row))->set_shortCut(QString());
    // Hidden commands are not emptied, so shortcutHolder still finds their keys, and a default
    // held by a hidden command is given to no listed one.
    for (int row = 0; row < m_actions->count(); ++row) {
        auto *action = qobject_cast<MAction *>(m_actions->item(row));
        const QString shortcut = MSettings::instance()->defaultShortcut(action->action());
        // For example, if two commands both default to the same key, the first row gets it and the
        // second keeps none.
        if (!shortcutHolder(shortcut))
            action->set_shortCut(shortcut);
    }
}

void DSettings::copyShortcuts()
{
    // The text has one line for each command with a shortcut, description then shortcut separated
    // by a tab, in list order rather than the table's sort order.
    QString text;
    for (int row = 0; row < m_actions->count(); ++row) {
        auto *action = qobject_cast<MAction *>(m_actions->item(row));
        if (!action->shortCut().trimmed().isEmpty())
            text += action->description() + QLatin1Char('\t') + action->shortCut() + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void DSettings::applyShortcuts()
{
    // Only the commands whose shortcut the painter changed are stored, so
    // that the others keep following their built-in shortcut.
    QSettings store;
    // Shortcuts are stored only when the dialog has a parent window; otherwise they are applied in
    // memory only.
    const bool save = parentWidget() != nullptr;
    for (MActionList *list : {m_actions, m_hiddenActions}) {
        for (int row = 0; row < list->count(); ++row) {
            auto *action = qobject_cast<MAction *>(list->item(row));
            QAction *target = action->action();
            // A record with no QAction behind it has nothing to apply.
            if (!target)
                continue;
            const QKeySequence sequence = QKeySequence::fromString(action->shortCut(), QKeySequence::PortableText);
            // A command whose shortcut equals its QAction's current one is neither changed nor
            // written.
            if (sequence == target->shortcut())
                continue;
            target->setShortcut(sequence);
            // The key is "Action/" followed by the QAction's object name, and the value is the
            // portable text of the sequence; an empty sequence is stored as empty text.
            if (save)
                store.setValue(QStringLiteral("Action/") + target->objectName(),
                               sequence.toString(QKeySequence::PortableText));
        }
    }
    // Runs whether or not any entry was written.
    MSettingsFormat::sync(store);
}
