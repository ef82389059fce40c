/*
 * Builds a grid of labelled editors for a list of fields and keeps the editors and an object in
 * step. setFields copies the field descriptions, which the panel owns, and setObject builds one
 * editor per visible field, fills it from the object and connects it. The object is either an
 * MValues, accessed by name, or a plain QObject, accessed through properties. valuesToWidgets
 * copies object values into the editors, and widgetsToValues writes back the value of the editor
 * that signalled. The MConnector holds the editor connections and is cut around every programmatic
 * change, so that filling an editor never writes back to the object.
 */
#include "mfieldpanel.h"

#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "mcoloredit.h"
#include "mcompositionmodelist.h"
#include "mconnector.h"
#include "mdoublespinbox.h"
#include "menum.h"
#include "menumedit.h"
#include "mfield.h"
#include "mfilenameedit.h"
#include "mintspinbox.h"
#include "mpicklist.h"
#include "msettings.h"
#include "msliderspinbox.h"
#include "mvalues.h"
#include "mvector3dedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVector3D>

// Set on each editor to its field's name, so that widgetsToValues can tell which field the
// signalling editor belongs to.
const char *const MFieldPanel::fieldProperty = "VanFieldPanelProperty";
// Set on each curve button to its setting index, which onButtonClicked reports.
const char *const MFieldPanel::settingProperty = "VAN_BRUSHSETTING";

namespace {
bool hasPickList(const MField *field)
{
    return field->pickList() && field->pickList()->count() > 0;
}

// A pick-list combo: the row whose value is exactly the value, -1 when none.
int pickIndex(const QComboBox *combo, const QVariant &value)
{
    // An invalid value selects no row.
    if (!value.isValid())
        return -1;
    // Values are compared as ints, so a value of 2.7 finds the item whose value is 2.
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && data.toInt() == value.toInt())
            return i;
    }
    return -1;
}
} // namespace

MFieldPanel::MFieldPanel(QWidget *parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_connector(new MConnector(this))
{
    // No margins, so the grid lines up with whatever holds the panel.
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(2);
}

MFieldPanel::~MFieldPanel()
{
    m_connector->disconnectAll();
    // Fields go after the connections are cut, since editor signals could otherwise reach
    // widgetsToValues, which reads m_fields.
    deleteFields();
}

void MFieldPanel::deleteFields()
{
    // m_fields owns the copies made in setFields.
    qDeleteAll(m_fields);
    m_fields.clear();
}

void MFieldPanel::clearGrid()
{
    // Emptied first, because the map points at the editors deleted below.
    m_editors.clear();
    // Takes items off the front until the layout is empty; spacer items have no widget, and
    // deleting a null widget does nothing.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    adjustSize();
}

void MFieldPanel::setFields(const QVector<MField *> &list)
{
    // Cut, then the grid is cleared before the fields are deleted, because the editors map holds
    // pointers to the fields. Null entries are skipped. Nothing is built here; the grid appears at
    // the next setObject.
    m_connector->disconnectAll();
    clearGrid();
    deleteFields();
    for (const MField *field : list) {
        if (field)
            m_fields.append(new MField(*field));
    }
}

void MFieldPanel::setBrushSettingGroup(int category)
{
    setFields(MBrushSettingInfoList::categorySettings(category));
}

void MFieldPanel::setObject(QObject *object)
{
    m_connector->disconnectAll();
    m_object = object;
    // A null object leaves the fields in place but shows no editors.
    if (object)
        buildFields();
    else
        clearGrid();
}

QWidget *MFieldPanel::createEditor(const MField *field)
{
    const QString suffix = field->suffixText();
    switch (field->type()) {
    case QMetaType::Int:
        // An int field with pick items becomes a combo whose item data are the pick values; an
        // enum name becomes an enum edit; any other int field becomes a spin box bounded by the
        // field's range.
        if (hasPickList(field)) {
            // Its items only: typed text would show what is not applied.
            auto *combo = new QComboBox(this);
            for (int i = 0; i < field->pickList()->count(); ++i) {
                const MPickItem item = field->pickList()->item(i);
                combo->addItem(item.text(), item.value());
            }
            return combo;
        }
        if (!field->enumName().isEmpty()) {
            auto *edit = new MEnumEdit(this);
            edit->setMaximumWidth(200);
            // CompositionMode lists its entries from MCompositionModeList and follows the
            // translation setting, instead of reading the MEnum meta-object.
            if (field->enumName() == "CompositionMode")
                edit->setItems([](QComboBox *combo) {
                    const bool translate = MSettings::instance()->translateCompositionModes();
                    for (const MCompositionModeList::Entry &entry : MCompositionModeList::entries(true, translate))
                        combo->addItem(entry.label, entry.value);
                });
            else
                edit->setEnumName(MEnum::staticMetaObject, field->enumName());
            return edit;
        } else {
            auto *edit = new MIntSpinBox(this);
            edit->set_minimum(int(field->minimum()));
            edit->set_maximum(int(field->maximum()));
            edit->set_singleStep(int(field->singleStep()));
            edit->set_suffix(suffix);
            return edit;
        }
    case QMetaType::Double: {
        auto *edit = new MSliderSpinbox(this);
        edit->set_minimum(field->minimum());
        edit->set_maximum(field->maximum());
        edit->set_singleStep(field->singleStep());
        // The panel-wide spin box and tracking flags apply only to editors created after they are
        // set.
        edit->set_showSpinBox(m_showSpinBoxes);
        edit->set_isLogarithmic(field->isLogarithmic());
        edit->set_isPercentage(field->isPercentage());
        edit->set_suffix(suffix);
        edit->set_sliderTracking(m_slidersTracking);
        // Its widest value shown whole, the unit with it ("1000.00 pix").
        edit->set_spinBoxWidth(qMax(edit->spinBoxWidth(), edit->spinBox()->sizeHint().width()));
        return edit;
    }
    case QMetaType::Bool: {
        auto *edit = new QCheckBox(this);
        // The value from the field description is only a start; valuesToWidgets, run at the end of
        // buildFields, replaces it with the object's value.
        edit->setChecked(field->value().toBool());
        return edit;
    }
    case QMetaType::QColor: {
        auto *edit = new MColorEdit(this);
        edit->setColor(field->value().value<QColor>());
        return edit;
    }
    case QMetaType::QImage: {
        auto *edit = new MFileNameEdit(this);
        edit->setFileName(field->value().toString());
        return edit;
    }
    case QMetaType::QVector3D: {
        auto *edit = new MVector3DEdit(this);
        edit->setMinimum(field->minimum());
        edit->setMaximum(field->maximum());
        edit->setValue(field->value().value<QVector3D>());
        return edit;
    }
    case QMetaType::QString: {
        auto *edit = new QLineEdit(this);
        edit->setText(field->value().toString());
        return edit;
    }
    default:
        // Other types get no editor, so their label shows alone and valuesToWidgets and
        // connectEditors pass them over.
        return nullptr;
    }
}

bool MFieldPanel::buildFields()
{
    clearGrid();
    if (m_fields.isEmpty())
        return false;
    auto *brush = qobject_cast<MBrush *>(m_object.data());
    const bool curveButtons = m_showCurveButtons && brush;
    // Curve buttons appear only when the flag is on and the object is an MBrush, and they take the
    // span up to three columns.
    const int span = curveButtons ? 3 : 2;
    int n = 0;
    for (MField *field : qAsConst(m_fields)) {
        if (!field->isVisible())
            continue;
        auto *label = new QLabel(field->label(), this);
        if (m_boldLabels)
            label->setStyleSheet(QStringLiteral("QLabel{font-weight: bold;}"));
        // Rows per visible field: with labels on top and lines on, a field takes three (label,
        // editor, line). Two such fields fill rows 0 to 5 and the spacer goes on row 6; with
        // labels at the side and no lines, each field takes one row.
        if (m_labelsOnTop) {
            m_grid->addWidget(label, n, 0, 1, 2);
            ++n;
        } else {
            m_grid->addWidget(label, n, 0);
        }
        if (QWidget *editor = createEditor(field)) {
            if (m_labelsOnTop)
                m_grid->addWidget(editor, n, 0, 1, span);
            else
                m_grid->addWidget(editor, n, 1);
            editor->setProperty(fieldProperty, field->name());
            m_editors.insert(field->name(), qMakePair(field, editor));
            // Only dynamic double fields get a button; its icon shows whether the brush already
            // has a curve for that setting index.
            if (curveButtons && field->type() == QMetaType::Double && field->isDynamic()) {
                auto *button = new QToolButton(this);
                button->setToolTip(tr("Edit dynamic settings"));
                button->setProperty(settingProperty, field->index());
                button->setIcon(QIcon(brush->settingHasCurve(field->index()) ? QStringLiteral("://icons/check.ico")
                                                                             : QStringLiteral("://icons/plus.ico")));
                m_grid->addWidget(button, n, 3);
                connect(button, &QToolButton::clicked, this, &MFieldPanel::onButtonClicked);
            }
        }
        if (m_addLines) {
            ++n;
            auto *line = new QLabel(this);
            line->setFrameStyle(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("QFrame {color: darkGray;}"));
            m_grid->addWidget(line, n, 0, 1, span);
        }
        ++n;
    }
    if (m_addSpacer)
        m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), n, 0);
    // Fills the editors from the object and connects them; this is the only place buildFields
    // connects them.
    valuesToWidgets();
    adjustSize();
    return true;
}

void MFieldPanel::setObjectValue(const QByteArray &name, const QVariant &value)
{
    if (!m_object)
        return;
    // MValues are read and written by name through their own API; other objects use Qt properties,
    // where an undeclared name becomes a dynamic property.
    if (auto *values = qobject_cast<MValues *>(m_object.data()))
        values->setValue(name, value);
    else
        m_object->setProperty(name.constData(), value);
}

QVariant MFieldPanel::objectValue(const QByteArray &name) const
{
    if (!m_object)
        return QVariant();
    if (auto *values = qobject_cast<MValues *>(m_object.data()))
        return values->value(name);
    return m_object->property(name.constData());
}

void MFieldPanel::setEditorValue(QWidget *editor, const QVariant &value)
{
    // The first cast that matches decides, so a widget is handled by the earliest class in this
    // chain that it belongs to. Invalid colours show black and invalid file names show empty.
    if (auto *edit = qobject_cast<QCheckBox *>(editor))
        edit->setChecked(value.toBool());
    else if (auto *edit = qobject_cast<MEnumEdit *>(editor))
        edit->setValue(value.toInt());
    else if (auto *edit = qobject_cast<MIntSpinBox *>(editor))
        edit->set_value(value.toInt());
    else if (auto *edit = qobject_cast<QComboBox *>(editor))
        edit->setCurrentIndex(pickIndex(edit, value));
    else if (auto *edit = qobject_cast<MSliderSpinbox *>(editor))
        edit->set_value(value.toDouble());
    else if (auto *edit = qobject_cast<MColorEdit *>(editor))
        edit->setColor(value.isValid() ? value.value<QColor>() : QColor(Qt::black));
    else if (auto *edit = qobject_cast<MFileNameEdit *>(editor))
        edit->setFileName(value.isValid() ? value.toString() : QString());
    else if (auto *edit = qobject_cast<MVector3DEdit *>(editor))
        edit->setValue(value.value<QVector3D>());
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(value.toString());
}

QVariant MFieldPanel::editorValue(const QWidget *editor) const
{
    if (auto *edit = qobject_cast<const QCheckBox *>(editor))
        return edit->isChecked();
    if (auto *edit = qobject_cast<const MEnumEdit *>(editor))
        return edit->value();
    if (auto *edit = qobject_cast<const MIntSpinBox *>(editor))
        return edit->value();
    // A pick combo returns its current item's data, which is invalid when no row is selected.
    if (auto *edit = qobject_cast<const QComboBox *>(editor))
        return edit->currentData();
    if (auto *edit = qobject_cast<const MSliderSpinbox *>(editor))
        return edit->value();
    if (auto *edit = qobject_cast<const MColorEdit *>(editor))
        return edit->color();
    if (auto *edit = qobject_cast<const MFileNameEdit *>(editor))
        return edit->fileName();
    if (auto *edit = qobject_cast<const MVector3DEdit *>(editor))
        return edit->value();
    if (auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    return QVariant();
}

void MFieldPanel::valuesToWidgets()
{
    if (m_fields.isEmpty())
        return;
    // Cut while the editors are set, so that their change signals do not write the same values
    // back; reconnected afterwards.
    m_connector->disconnectAll();
    for (const MField *field : qAsConst(m_fields)) {
        const auto it = m_editors.constFind(field->name());
        if (it != m_editors.cend())
            setEditorValue(it->second, objectValue(field->name()));
    }
    connectEditors();
}

void MFieldPanel::connectEditors()
{
    // Connects without cutting first, so callers cut beforehand to avoid doubled connections. The
    // check box uses clicked and the line edit uses textEdited, so only user edits of those two
    // reach widgetsToValues.
    for (const MField *field : qAsConst(m_fields)) {
        const auto it = m_editors.constFind(field->name());
        if (it == m_editors.cend())
            continue;
        QWidget *editor = it->second;
        if (auto *edit = qobject_cast<QCheckBox *>(editor))
            m_connector->add(connect(edit, &QCheckBox::clicked, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MEnumEdit *>(editor))
            m_connector->add(connect(edit, &MEnumEdit::valueChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MIntSpinBox *>(editor))
            m_connector->add(connect(edit, &MIntSpinBox::valueChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<QComboBox *>(editor))
            m_connector->add(connect(edit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                     &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MSliderSpinbox *>(editor))
            m_connector->add(connect(edit, &MSliderSpinbox::valueChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MColorEdit *>(editor))
            m_connector->add(connect(edit, &MColorEdit::colorChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MFileNameEdit *>(editor))
            m_connector->add(connect(edit, &MFileNameEdit::fileNameChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<MVector3DEdit *>(editor))
            m_connector->add(connect(edit, &MVector3DEdit::valueChanged, this, &MFieldPanel::widgetsToValues));
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            m_connector->add(connect(edit, &QLineEdit::textEdited, this, &MFieldPanel::widgetsToValues));
    }
}

void MFieldPanel::widgetsToValues()
{
    if (m_fields.isEmpty())
        return;
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    // An editor whose name is not in the map is ignored.
    const QByteArray name = editor->property(fieldProperty).toByteArray();
    if (!m_editors.contains(name))
        return;
    // Cut while the value is written and announced, so that what those steps trigger cannot call
    // back in through the editors.
    m_connector->disconnectAll();
    const QVariant value = editorValue(editor);
    setObjectValue(name, value);
    emit valueChanged(name, value);
    connectEditors();
}

void MFieldPanel::onButtonClicked()
{
    // Reports the button and the setting index stored on it.
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        emit editCurve(button, button->property(settingProperty).toInt());
}

// Like each setter below, this one stores the flag and signals only on a change; nothing already
// built is rebuilt.
void MFieldPanel::set_labelsOnTop(bool value)
{
    if (m_labelsOnTop == value)
        return;
    m_labelsOnTop = value;
    emit labelsOnTopChanged(value);
}

void MFieldPanel::set_addSpacer(bool value)
{
    if (m_addSpacer == value)
        return;
    m_addSpacer = value;
    emit addSpacerChanged(value);
}

void MFieldPanel::set_addLines(bool value)
{
    if (m_addLines == value)
        return;
    m_addLines = value;
    emit addLinesChanged(value);
}

void MFieldPanel::set_addScrollBox(bool value)
{
    if (m_addScrollBox == value)
        return;
    m_addScrollBox = value;
    emit addScrollBoxChanged(value);
}

void MFieldPanel::set_showCurveButtons(bool value)
{
    if (m_showCurveButtons == value)
        return;
    m_showCurveButtons = value;
    emit showCurveButtonsChanged(value);
}

void MFieldPanel::set_showSpinBoxes(bool value)
{
    if (m_showSpinBoxes == value)
        return;
    m_showSpinBoxes = value;
    emit showSpinBoxesChanged(value);
}

void MFieldPanel::set_boldLabels(bool value)
{
    if (m_boldLabels == value)
        return;
    m_boldLabels = value;
    emit boldLabelsChanged(value);
}

void MFieldPanel::set_slidersTracking(bool value)
{
    if (m_slidersTracking == value)
        return;
    m_slidersTracking = value;
    emit slidersTrackingChanged(value);
}
