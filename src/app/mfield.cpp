/*
 * Describes one editable value: its name, label, type, range, step, pick list and current value.
 * Each field owns a pick list on the heap. Copying builds a fresh list and copies its contents, so
 * copies never share one. With a translation context set, the label and description are translated
 * each time they are read. valueText turns a value of the field's type into what each item-model
 * role shows.
 */
#include "mfield.h"

#include "mpicklist.h"
#include "mutility.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPointF>
#include <QVector2D>
#include <QVector3D>

namespace {
QString number(double value)
{
    return QString::number(value, 'g', 6);
}
} // namespace

MField::MField()
    : m_pickList(new MPickList)
{
    // Sets the working defaults: a Double from 0 to 1 in steps of 0.1, holding 0.0 rather than an
    // invalid variant.
    clear();
}

MField::MField(const MField &other)
    : m_pickList(new MPickList)
{
    // The new pick list made above receives the other field's items by copy.
    assign(other);
}

MField &MField::operator=(const MField &other)
{
    assign(other);
    return *this;
}

MField::~MField()
{
    delete m_pickList;
}

QString MField::translated(const QString &text) const
{
    if (!m_translationContext || text.isEmpty())
        return text;
    // The stored text is the source string, looked up by its UTF-8 bytes. Empty text and fields
    // without a context come back unchanged.
    return QCoreApplication::translate(m_translationContext, text.toUtf8().constData());
}

void MField::clear()
{
    // Dropping the context means a cleared field shows its labels as stored, untranslated.
    m_translationContext = nullptr;
    m_name.clear();
    m_index = -1;
    m_label.clear();
    m_description.clear();
    m_type = QMetaType::Double;
    m_enumName.clear();
    m_pickList->clear();
    m_isLogarithmic = false;
    m_isPercentage = false;
    m_maximum = 1.0;
    m_minimum = 0.0;
    m_singleStep = 0.1;
    m_suffix.clear();
    m_value = QVariant(0.0);
    m_isDynamic = true;
    m_isVisible = true;
}

void MField::assign(const MField &other)
{
    // Self-assignment returns early, so no member, the pick list included, is copied onto itself.
    if (&other == this)
        return;
    m_translationContext = other.m_translationContext;
    m_name = other.m_name;
    m_index = other.m_index;
    m_label = other.m_label;
    m_description = other.m_description;
    m_type = other.m_type;
    m_enumName = other.m_enumName;
    *m_pickList = *other.m_pickList;
    m_isLogarithmic = other.m_isLogarithmic;
    m_isPercentage = other.m_isPercentage;
    m_maximum = other.m_maximum;
    m_minimum = other.m_minimum;
    m_singleStep = other.m_singleStep;
    m_suffix = other.m_suffix;
    m_value = other.m_value;
    m_isDynamic = other.m_isDynamic;
    m_isVisible = other.m_isVisible;
}

void MField::addPickItem(const QString &text, const QVariant &value)
{
    m_pickList->append(MPickItem(text, value));
}

void MField::setMinimum(double minimum)
{
    m_minimum = minimum;
    // A minimum above the maximum swaps the two: from 0..1, setMinimum(5) leaves 1..5, so the old
    // maximum becomes the minimum.
    if (m_minimum > m_maximum)
        std::swap(m_minimum, m_maximum);
}

void MField::setMaximum(double maximum)
{
    m_maximum = maximum;
    if (m_minimum > m_maximum)
        std::swap(m_minimum, m_maximum);
}

// Both bounds are stored at once: going through setMinimum first would swap
// the new minimum with a lower old maximum and lose it.
void MField::setRange(double a, double b)
{
    m_minimum = a < b ? a : b;
    m_maximum = a < b ? b : a;
}

QString MField::suffixText() const
{
    // The suffix gets a leading space, e.g. "px" gives " px". An empty suffix still gives a single
    // space.
    return QStringLiteral(" %1").arg(m_suffix);
}

QIcon MField::colorIcon(const QColor &color)
{
    return MUtility::colorIcon(color, 16, 16);
}

QVariant MField::valueText(const QVariant &value, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        switch (m_type) {
        case QMetaType::QPointF: {
            const QPointF p = value.value<QPointF>();
            // Six significant digits: QPointF(1.5, 2) shows as "[1.5, 2]" and 0.1234567 as
            // 0.123457.
            return QStringLiteral("[%1, %2]").arg(number(p.x()), number(p.y()));
        }
        case QMetaType::QVector2D: {
            const QVector2D v = value.value<QVector2D>();
            return QStringLiteral("[%1, %2]").arg(number(v.x()), number(v.y()));
        }
        case QMetaType::QVector3D: {
            const QVector3D v = value.value<QVector3D>();
            return QStringLiteral("[%1, %2, %3]").arg(number(v.x()), number(v.y()), number(v.z()));
        }
        case QMetaType::QColor:
            // Shown as upper-case "#RRGGBB", e.g. "#FF8000".
            return value.value<QColor>().name().toUpper();
        case QMetaType::QImage:
            // An image shows no text. It reaches the view through DecorationRole, and its size
            // through SizeHintRole.
            return QVariant();
        default:
            // Every other type is shown as its raw variant, for the view to format.
            return value;
        }
    case Qt::DecorationRole:
        if (m_type == QMetaType::QColor)
            return colorIcon(value.value<QColor>());
        if (m_type == QMetaType::QImage)
            return value;
        return QVariant();
    case Qt::EditRole:
        // Editors always get the raw value, whatever the type.
        return value;
    case Qt::SizeHintRole:
        if (m_type == QMetaType::QImage)
            return value.value<QImage>().size();
        return QVariant();
    default:
        return QVariant();
    }
}
