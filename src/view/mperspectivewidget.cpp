/*
 * Keeps a panel of check boxes and spin boxes in step with a perspective tool's settings, in both
 * directions. objectToWidgets copies the tool's values into the editors, and widgetsToObject
 * copies every editor back into the tool. Each one first drops the editor connections held in
 * m_editors and rebuilds them at the end, so its own setChecked and setValue calls do not re-enter
 * widgetsToObject. The constructor connects nothing, so edits reach the tool only after
 * objectToWidgets has run once. Once the guarded tool is gone, both directions skip the copy but
 * still reconnect.
 */
#include "mperspectivewidget.h"
#include "ui_mperspectivewidget.h"

#include "mconnector.h"
#include "mperspectivetool.h"

MPerspectiveWidget::MPerspectiveWidget(MPerspectiveTool *tool, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MPerspectiveWidget)
    , m_editors(new MConnector(this))
    , m_tool(tool)
{
    ui->setupUi(this);
    // Widens the range of the three distance boxes to 100000.
    for (QDoubleSpinBox *box : {ui->leftDistanceSpinBox, ui->rightDistanceSpinBox, ui->verticalDistanceSpinBox})
        box->setMaximum(100000);
    // Only the vertical distance may go negative; the left and right boxes keep their default
    // minimum.
    ui->verticalDistanceSpinBox->setMinimum(-100000);
}

MPerspectiveWidget::~MPerspectiveWidget()
{
    delete ui;
}

void MPerspectiveWidget::connectEditors()
{
    for (QCheckBox *box : {ui->leftCheckBox, ui->rightCheckBox, ui->verticalCheckBox, ui->showLinesCheckBox,
                           ui->showCursorLinesCheckBox, ui->lockLinesCheckBox})
        m_editors->add(connect(box, &QCheckBox::clicked, this, &MPerspectiveWidget::widgetsToObject));
    for (QDoubleSpinBox *box : {ui->leftDistanceSpinBox, ui->rightDistanceSpinBox, ui->verticalDistanceSpinBox})
        m_editors->add(connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                               &MPerspectiveWidget::widgetsToObject));
    m_editors->add(connect(ui->lockAngleSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
                           &MPerspectiveWidget::widgetsToObject));
}

void MPerspectiveWidget::objectToWidgets()
{
    if (m_editors->isConnected())
        m_editors->disconnectAll();
    if (MPerspectiveTool *tool = m_tool) {
        ui->leftCheckBox->setChecked(tool->leftVanishingPoint());
        ui->leftDistanceSpinBox->setValue(tool->leftDistance());
        ui->rightCheckBox->setChecked(tool->rightVanishingPoint());
        ui->rightDistanceSpinBox->setValue(tool->rightDistance());
        ui->verticalCheckBox->setChecked(tool->verticalVanishingPoint());
        ui->verticalDistanceSpinBox->setValue(tool->verticalDistance());
        ui->showLinesCheckBox->setChecked(tool->showLines());
        ui->showCursorLinesCheckBox->setChecked(tool->showCursorLines());
        ui->lockLinesCheckBox->setChecked(tool->lockLines());
        ui->lockAngleSpinBox->setValue(tool->lockAngle());
    }
    connectEditors();
}

void MPerspectiveWidget::widgetsToObject()
{
    m_editors->disconnectAll();
    if (MPerspectiveTool *tool = m_tool) {
        // Every setting is written back, even when only one editor changed.
        tool->set_leftVanishingPoint(ui->leftCheckBox->isChecked());
        tool->set_rightVanishingPoint(ui->rightCheckBox->isChecked());
        tool->set_verticalVanishingPoint(ui->verticalCheckBox->isChecked());
        tool->set_leftDistance(ui->leftDistanceSpinBox->value());
        tool->set_rightDistance(ui->rightDistanceSpinBox->value());
        tool->set_verticalDistance(ui->verticalDistanceSpinBox->value());
        tool->set_showLines(ui->showLinesCheckBox->isChecked());
        tool->set_showCursorLines(ui->showCursorLinesCheckBox->isChecked());
        tool->set_lockLines(ui->lockLinesCheckBox->isChecked());
        tool->set_lockAngle(ui->lockAngleSpinBox->value());
    }
    connectEditors();
}
