/*
 * Edits an MFontStyle through the widgets of a designer form. objectToWidgets copies the style
 * into the widgets while every editor connection is cut, records what the widgets show in m_shown,
 * and then reconnects. From then on, each edit writes its one property straight into the style.
 * widgetsToObject compares the widgets with m_shown and writes only the properties that differ, so
 * untouched values are never written back. m_editors holds every connection, so both paths and the
 * destructor can drop them all at once.
 */
#include "mfontstylewidget.h"
#include "ui_mfontstylewidget.h"

#include "mconnector.h"
#include "mfontstyle.h"

#include <QFontInfo>

MFontStyleWidget::MFontStyleWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MFontStyleWidget)
    , m_editors(new MConnector(this))
{
    ui->setupUi(this);
    ui->editSpacingType->setEnumName(MFontStyle::staticMetaObject, "SpacingType");
}

MFontStyleWidget::~MFontStyleWidget()
{
    // The connections are dropped before the form is deleted, so no edit handler runs while the
    // widgets are torn down.
    m_editors->disconnectAll();
    delete ui;
}

void MFontStyleWidget::setStyle(MFontStyle *style)
{
    m_style = style;
    // With a null style, objectToWidgets leaves the widgets as they are and unconnected.
    objectToWidgets();
}

MFontStyleWidget::Shown MFontStyleWidget::widgetValues() const
{
    Shown shown;
    shown.fontName = ui->editFontName->currentText();
    shown.size = ui->editHeight->value();
    shown.bold = ui->editFontBold->isChecked();
    shown.italic = ui->editFontItalic->isChecked();
    shown.underline = ui->editFontUnderline->isChecked();
    shown.strikeOut = ui->editFontStrikeOut->isChecked();
    shown.letterSpacing = ui->editLetterSpacing->value();
    shown.letterSpacingType = ui->editSpacingType->value();
    return shown;
}

void MFontStyleWidget::connectEditors()
{
    // The style is the context object of every connection, so Qt drops them all if the style is
    // destroyed.
    MFontStyle *style = m_style;
    // The shown values follow each edit, so that a later widgetsToObject()
    // does not take the edit for a new one.
    // The family chosen from the list applies even when it is the one
    // highlighted already, which changes no index.
    const auto takeFamily = [this] {
        m_shown.fontName = ui->editFontName->currentText();
        m_style->set_fontName(m_shown.fontName);
    };
    // An index change and an activation both run takeFamily; activated covers picking the item
    // that is already current.
    m_editors->add(connect(ui->editFontName, QOverload<int>::of(&QComboBox::currentIndexChanged), style, takeFamily));
    m_editors->add(connect(ui->editFontName, QOverload<int>::of(&QComboBox::activated), style, takeFamily));
    m_editors->add(connect(ui->editHeight, QOverload<int>::of(&QSpinBox::valueChanged), style, [this](int value) {
        m_shown.size = value;
        m_style->set_size(value);
    }));
    // Each row ties a check box to its field in Shown and to its setter in MFontStyle, so one loop
    // makes all four connections through member pointers.
    const struct
    {
        QCheckBox *box;
        bool Shown::*shown;
        void (MFontStyle::*setter)(bool);
    } boxes[] = {
        {ui->editFontBold, &Shown::bold, &MFontStyle::set_bold},
        {ui->editFontItalic, &Shown::italic, &MFontStyle::set_italic},
        {ui->editFontUnderline, &Shown::underline, &MFontStyle::set_underline},
        {ui->editFontStrikeOut, &Shown::strikeOut, &MFontStyle::set_strikeOut},
    };
    for (const auto &row : boxes) {
        const auto shown = row.shown;
        const auto setter = row.setter;
        // clicked fires only on user action and not on setChecked, so these handlers stay quiet
        // while objectToWidgets sets the boxes.
        m_editors->add(connect(row.box, &QCheckBox::clicked, style, [this, shown, setter](bool value) {
            m_shown.*shown = value;
            (m_style->*setter)(value);
        }));
    }
    m_editors->add(connect(ui->editLetterSpacing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), style,
                           [this](double value) {
                               m_shown.letterSpacing = value;
                               m_style->set_letterSpacing(value);
                           }));
    m_editors->add(connect(ui->editSpacingType, &MEnumEdit::valueChanged, style, [this](int value) {
        m_shown.letterSpacingType = value;
        m_style->set_letterSpacingType(value);
    }));
}

void MFontStyleWidget::objectToWidgets()
{
    // The editors are cut first because setValue and setCurrentFont emit change signals, which
    // would otherwise write every value back into the style.
    m_editors->disconnectAll();
    if (!m_style)
        return;
    // The family the text is drawn with, which is another one when the
    // stored family is not installed, highlighted in the list.
    QFontComboBox *families = ui->editFontName;
    families->setCurrentFont(QFont(QFontInfo(m_style->font()).family()));
    // The edit text is set to the item's text only when the family was found in the list;
    // otherwise the text stays as it was.
    if (families->currentIndex() >= 0)
        families->setEditText(families->itemText(families->currentIndex()));
    ui->editHeight->setValue(m_style->size());
    ui->editFontBold->setChecked(m_style->bold());
    ui->editFontItalic->setChecked(m_style->italic());
    ui->editFontUnderline->setChecked(m_style->underline());
    ui->editFontStrikeOut->setChecked(m_style->strikeOut());
    ui->editSpacingType->setValue(m_style->letterSpacingType());
    ui->editLetterSpacing->setValue(m_style->letterSpacing());
    // The snapshot is taken after every widget is set, so it holds what the widgets actually show,
    // which can differ from the style, as with a substituted family.
    m_shown = widgetValues();
    connectEditors();
}

void MFontStyleWidget::widgetsToObject()
{
    if (!m_style)
        return;
    // The editors stay cut while the style is written and are connected again once m_shown matches
    // the widgets.
    m_editors->disconnectAll();
    const Shown now = widgetValues();
    // For example, if only bold changed since the snapshot, only set_bold is called, and a
    // substituted family shown in the list is not written into the style.
    if (now.fontName != m_shown.fontName)
        m_style->set_fontName(now.fontName);
    if (now.size != m_shown.size)
        m_style->set_size(now.size);
    if (now.bold != m_shown.bold)
        m_style->set_bold(now.bold);
    if (now.italic != m_shown.italic)
        m_style->set_italic(now.italic);
    if (now.underline != m_shown.underline)
        m_style->set_underline(now.underline);
    if (now.strikeOut != m_shown.strikeOut)
        m_style->set_strikeOut(now.strikeOut);
    if (now.letterSpacing != m_shown.letterSpacing)
        m_style->set_letterSpacing(now.letterSpacing);
    if (now.letterSpacingType != m_shown.letterSpacingType)
        m_style->set_letterSpacingType(now.letterSpacingType);
    m_shown = now;
    connectEditors();
}
