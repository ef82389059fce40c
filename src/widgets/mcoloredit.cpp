#include "mcoloredit.h"

#include "mcolorpickerbutton.h"
#include "mconnector.h"
#include "mlogger.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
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
    if (watched == m_lineEdit && event->type() == QEvent::FocusOut)
        leaveField(static_cast<QFocusEvent *>(event)->reason());
    // The click that took the focus from a refused text must not go on to
    // its button (the dialog's Ok) either.
    if (m_dropPress && watched != m_lineEdit
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        stopDroppingPress();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MColorEdit::leaveField(Qt::FocusReason reason)
{
    // Another window or a menu taking the focus for a while ends no typing.
    if (m_typing && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason))
        return;
    // Leaving the field takes the text as Return does, or refuses it in the
    // same words; either way it shows what it holds, never a text it did
    // not take.
    if (!m_typing) {
        showHeldColor();
        return;
    }
    // A click on the dialog's Cancel drops the text with the rest, unasked.
    if (reason == Qt::MouseFocusReason && cancels(QApplication::focusWidget())) {
        endTyping(m_lineEdit->text().trimmed());
        showHeldColor();
        return;
    }
    if (takeText()) {
        showHeldColor();
        return;
    }
    if (reason == Qt::MouseFocusReason) {
        m_dropPress = true;
        qApp->installEventFilter(this);
        // Only the press that moved the focus, dispatched right after this.
        QTimer::singleShot(0, this, &MColorEdit::stopDroppingPress);
    }
    // As after Return, the painter types on where the refused text was.
    QTimer::singleShot(0, m_lineEdit, [line = m_lineEdit] { line->setFocus(Qt::OtherFocusReason); });
}

bool MColorEdit::cancels(const QWidget *widget)
{
    auto *button = qobject_cast<QAbstractButton *>(const_cast<QWidget *>(widget));
    if (!button)
        return false;
    if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget()))
        return box->buttonRole(button) == QDialogButtonBox::RejectRole;
    // The forms' own Cancel buttons, which no button box holds, are named so.
    return button->objectName().contains(QLatin1String("cancel"), Qt::CaseInsensitive);
}

void MColorEdit::stopDroppingPress()
{
    if (!m_dropPress)
        return;
    m_dropPress = false;
    qApp->removeEventFilter(this);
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
    if (color.isValid() && (m_alphaAllowed || color.alpha() == 255)) {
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
