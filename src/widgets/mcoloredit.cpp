#include "mcoloredit.h"

#include "mcolorpickerbutton.h"
#include "mconnector.h"
#include "mlogger.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
const QString kColorPattern = QStringLiteral("[#][0-9A-Fa-f]{6}");
const QString kAlphaColorPattern = QStringLiteral("[#]([0-9A-Fa-f]{2})?[0-9A-Fa-f]{6}");
// What the field lets be typed: Return then takes the text or refuses it.
const QString kTypedPattern = QStringLiteral("[#][0-9A-Fa-f]{0,8}");

// The colour "#rgb", "#rrggbb" or "#aarrggbb" names; invalid for any other text.
QColor named(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})")));
    return form.match(text).hasMatch() ? QColor(text) : QColor();
}
} // namespace

MColorEdit::MColorEdit(QWidget *parent)
    : QWidget(parent), m_textConnection(new MConnector(this)), m_lineEdit(new QLineEdit(this)),
      m_button(new QToolButton(this)), m_pickerButton(new MColorPickerButton(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(kTypedPattern), m_lineEdit));
    m_lineEdit->installEventFilter(this);
    m_lineEdit->setPlaceholderText(tr("Enter a #rrggbb color and press Enter"));
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_button);
    layout->addWidget(m_pickerButton);

    m_textConnection->add(connect(m_lineEdit, &QLineEdit::textChanged, this, &MColorEdit::onTextChanged));
    connect(m_button, &QToolButton::clicked, this, &MColorEdit::onButtonClick);
    connect(m_pickerButton, &MColorPickerButton::colorChanged, this, &MColorEdit::setColor);
}

void MColorEdit::setColor(const QColor &color)
{
    // The same colour handed back by whoever shows it is no new colour: the
    // typing goes on.
    if (color == m_color)
        return;
    m_typing = false;
    hold(color);
}

void MColorEdit::hold(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The text the user is typing stays as it is when it already names the colour.
    if (m_lineEdit->text().trimmed().compare(textOf(color), Qt::CaseInsensitive) != 0) {
        m_textConnection->disconnectAll();
        m_lineEdit->setText(textOf(color));
        m_textConnection->add(connect(m_lineEdit, &QLineEdit::textChanged, this, &MColorEdit::onTextChanged));
    }
    m_button->setIcon(MUtility::colorIcon(color, 16, 16));
    emit colorChanged(color);
}

QString MColorEdit::textOf(const QColor &color) const
{
    if (!color.isValid())
        return QString();
    return m_alphaAllowed && color.alpha() != 255 ? color.name(QColor::HexArgb) : color.name(QColor::HexRgb);
}

void MColorEdit::setAlphaAllowed(bool on)
{
    if (on == m_alphaAllowed)
        return;
    m_alphaAllowed = on;
    showHeldColor();
}

void MColorEdit::showHeldColor()
{
    if (m_lineEdit->text() == textOf(m_color))
        return;
    m_textConnection->disconnectAll();
    m_lineEdit->setText(textOf(m_color));
    m_textConnection->add(connect(m_lineEdit, &QLineEdit::textChanged, this, &MColorEdit::onTextChanged));
}

bool MColorEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A refused text must not go on to the dialog's default button too.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !takeText())
            return true;
    }
    // Leaving the field shows what it holds, never a text it did not take.
    // Moving on to another field ends the typing as Return does: the colour
    // the text names is taken; a window or menu taking the focus does not.
    if (watched == m_lineEdit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const QString text = m_lineEdit->text().trimmed();
        const QColor typed = named(text);
        if (m_typing && takes(typed)
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)) {
            m_typing = false;
            hold(typed);
        } else {
            endTyping(text);
        }
        showHeldColor();
    }
    return QWidget::eventFilter(watched, event);
}

void MColorEdit::onTextChanged(const QString &text)
{
    if (!m_typing) {
        m_beforeTyping = m_color;
        m_typing = true;
    }
    if (!m_applyOnReturnOnly)
        applyText(text);
}

void MColorEdit::onReturnPressed()
{
    takeText();
}

bool MColorEdit::takeText()
{
    const QString text = m_lineEdit->text().trimmed();
    const QColor color = named(text);
    if (takes(color)) {
        m_typing = false;
        hold(color);
        showHeldColor();
        return true;
    }
    const QString why = !color.isValid()
                            ? (m_alphaAllowed ? tr("%1 is not a colour: type #rgb, #rrggbb or #aarrggbb.")
                                              : tr("%1 is not a colour: type #rgb, #rrggbb or #ffrrggbb."))
                                  .arg(text)
                            : tr("%1 is not opaque: this colour takes no transparency, type #rgb, #rrggbb or "
                                 "#ffrrggbb.")
                                  .arg(text);
    MLogger::log(QStringLiteral("Colour text refused: %1").arg(why));
    endTyping(text);
    showHeldColor();
    MWidgetUtility::showMessage(QMessageBox::Warning, tr("Color"), why, QMessageBox::Ok, QMessageBox::NoButton,
                                tr("The field keeps %1.").arg(textOf(m_color)));
    return false;
}

bool MColorEdit::takes(const QColor &color) const
{
    return color.isValid() && (m_alphaAllowed || color.alpha() == 255);
}

void MColorEdit::endTyping(const QString &text)
{
    if (!m_typing)
        return;
    m_typing = false;
    const QColor typed = named(text);
    if (!typed.isValid() || typed != m_color)
        hold(m_beforeTyping);
}

void MColorEdit::applyText(const QString &text)
{
    static const QRegularExpression complete(QRegularExpression::anchoredPattern(kColorPattern));
    static const QRegularExpression withAlpha(QRegularExpression::anchoredPattern(kAlphaColorPattern));
    const QString name = text.trimmed();
    if ((m_alphaAllowed ? withAlpha : complete).match(name).hasMatch())
        hold(QColor(name));
}

void MColorEdit::onButtonClick()
{
    QColor color = m_color;
    if (MWidgetUtility::pickColor(color, tr("Color"), m_alphaAllowed))
        setColor(color);
}
