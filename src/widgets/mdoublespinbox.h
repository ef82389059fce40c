/*
 * Declares a real-number spin box whose value, minimum, maximum and single step are stored in the
 * base class's fields, keyed Value, Minimum, Maximum and SingleStep, through field and setField.
 * The four protected overrides are the hooks through which the base converts between the stored
 * value and the number shown in the inner QDoubleSpinBox, and applies the range, decimals and
 * suffix.
 */
#pragma once

#include "mspinboxbase.h"

class QDoubleSpinBox;

// A real-number spin box that can show its value as a percentage of its
// range (0 to 100 " %") while the value itself stays in the range.
class MDoubleSpinBox : public MSpinBoxBase
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE set_value NOTIFY valueChanged)
    Q_PROPERTY(double minimum READ minimum WRITE set_minimum NOTIFY minimumChanged)
    Q_PROPERTY(double maximum READ maximum WRITE set_maximum NOTIFY maximumChanged)
    Q_PROPERTY(double singleStep READ singleStep WRITE set_singleStep NOTIFY singleStepChanged)
    Q_PROPERTY(QString suffix READ suffix WRITE set_suffix NOTIFY suffixChanged)
    Q_PROPERTY(bool isPercentage READ isPercentage WRITE set_isPercentage NOTIFY isPercentageChanged)
public:
    explicit MDoubleSpinBox(QWidget *parent = nullptr);

    double value() const { return field(Value); }
    double minimum() const { return field(Minimum); }
    double maximum() const { return field(Maximum); }
    double singleStep() const { return field(SingleStep); }
    QString suffix() const { return suffixText(); }
    bool isPercentage() const { return m_isPercentage; }

public slots:
    void set_value(double value) { setField(Value, value); }
    void set_minimum(double value) { setField(Minimum, value); }
    void set_maximum(double value) { setField(Maximum, value); }
    void set_singleStep(double value) { setField(SingleStep, value); }
    void set_suffix(const QString &value) { setSuffixText(value); }
    // Switching modes calls refresh, so the inner box is given a new range and the number is shown
    // again.
    void set_isPercentage(bool value);

signals:
    void valueChanged(double value);
    void minimumChanged(double value);
    void maximumChanged(double value);
    void singleStepChanged(double value);
    void suffixChanged(const QString &value);
    void isPercentageChanged(bool value);

protected:
    // In percentage mode, with minimum 2 and maximum 6, the value 3 shows as 25, and
    // valueOfShown(25) gives back 3.
    double shownNumber(double value) const override;
    double valueOfShown(double shown) const override;
    // In percentage mode the inner box gets 0 to 100, a step of 1 and " %"; the real range, step
    // and suffix stay in the fields.
    void applyRange() override;
    void setShownNumber(double number) override;

private:
    bool m_isPercentage = false;
    // The constructor looks it up among the children, as the QDoubleSpinBox it handed to the base.
    QDoubleSpinBox *m_spinBox;
};
