/*
 * Shows the library's current brush as pages of editable fields. A combo lists a preferred page
 * and one page per setting category, and puts an engine page in front when the brush's engine has
 * parameters. createPanel fills the scrolled field panel for the chosen page, pointing it at the
 * brush or at its shader values. An MConnector holds the combo and library connections; each
 * rebuild cuts them all first so that filling the combo or the panel cannot re-enter createPanel,
 * and connectSignals restores them afterwards.
 */
#include "mbrushsettingswidget.h"
#include "mbrushpreviewrenderer.h"
#include "ui_mbrushsettingswidget.h"

#include "dbrushsettings.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushsettinginfolist.h"
#include "mconnector.h"
#include "mfield.h"
#include "mfieldpanel.h"
#include "mshader.h"
#include "mshaderlist.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>

MBrushSettingsWidget::MBrushSettingsWidget(MBrushList *brushes, QWidget *parent)
    : QWidget(parent), ui(new Ui_MBrushSettingsWidget), m_brushes(brushes),
      m_resetAction(new QAction(QIcon(QStringLiteral(":/icons/refresh.ico")), tr("Reset settings"), this)),
      m_saveAction(new QAction(QIcon(QStringLiteral(":/icons/file-save.ico")), tr("Save settings"), this)),
      m_moreSettingsAction(new QAction(QIcon(QStringLiteral(":/icons/gear.ico")), tr("More settings"), this)),
      m_connector(new MConnector(this))
{
    ui->setupUi(this);
    // Scrolled, so that a long page never makes the dock taller than the window.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_fieldPanel = new MFieldPanel(scroll);
    m_fieldPanel->setObjectName(QStringLiteral("fieldPanel"));
    scroll->setWidget(m_fieldPanel);
    ui->verticalLayout->addWidget(scroll);
    auto *menu = new QMenu(this);
    menu->addActions({m_resetAction, m_saveAction, m_moreSettingsAction});
    ui->btnReset->setMenu(menu);
    ui->btnReset->setDefaultAction(m_resetAction);
    connect(m_resetAction, &QAction::triggered, this, &MBrushSettingsWidget::onReset);
    connect(m_saveAction, &QAction::triggered, this, &MBrushSettingsWidget::onSave);
    connect(m_moreSettingsAction, &QAction::triggered, this, &MBrushSettingsWidget::onMoreSettings);
    // With no brush yet there is no engine page; fillPages also connects the signals and asks for
    // a panel, which stays empty while the library has no current brush.
    fillPages(nullptr);
    connectSignals();
}

MBrushSettingsWidget::~MBrushSettingsWidget()
{
    // Drops the combo and library connections, so that no library signal reaches createPanel or
    // the field panel during teardown.
    m_connector->disconnectAll();
}

MBrush *MBrushSettingsWidget::currentBrush() const
{
    return qobject_cast<MBrush *>(m_brushes->current());
}

void MBrushSettingsWidget::fillPages(MBrush *brush)
{
    // Cut first: clearing and refilling the combo changes its current index, which would otherwise
    // run createPanel on a half-built list.
    m_connector->disconnectAll();
    QComboBox *pages = ui->quickSettingsComboBox;
    pages->clear();
    pages->addItem(tr("Preferred settings"), int(preferedPageId));
    // Each category's item data is its index, which createPanel hands to setBrushSettingGroup.
    // Example: five categories give Preferred (-1) and then 0 to 4, and an engine with parameters
    // puts its page (9999) at index 0, so setCurrentIndex(0) opens that page.
    const QVector<MBrushSettingInfoList::Category> categories = MBrushSettingInfoList::categories();
    for (int i = 0; i < categories.size(); ++i)
        pages->addItem(categories.at(i).description, i);
    if (MShader *engine = brush ? brush->engine() : nullptr) {
        if (engine->parseParams() && engine->paramCount() > 0)
            pages->insertItem(0, tr("Engine parameters"), int(enginePageId));
    }
    pages->setCurrentIndex(0);
    connectSignals();
    createPanel();
}

void MBrushSettingsWidget::setBrush(MBrush *brush)
{
    fillPages(brush);
    createPanel();
}

void MBrushSettingsWidget::createPanel()
{
    MBrush *brush = currentBrush();
    // With no current brush, the panel and the connections are left as they were.
    if (!brush)
        return;
    m_connector->disconnectAll();
    const QVariant data = ui->quickSettingsComboBox->currentData();
    // An empty combo has invalid item data, so nothing is built.
    if (data.type() != QVariant::Int) {
        connectSignals();
        return;
    }
    const int page = data.toInt();
    if (page == preferedPageId) {
        m_fieldPanel->setFields(DBrushSettings::quickSettingFields(brush));
        m_fieldPanel->setObject(brush);
    } else if (page == enginePageId) {
        MShader *engine = brush->engine();
        if (!engine) {
            m_fieldPanel->setObject(nullptr);
        } else if (engine->parseParams()) {
            m_fieldPanel->setFields(DBrushSettings::engineFields(engine));
            // Engine fields are read from and written to the brush's shader values, not to the
            // brush itself.
            m_fieldPanel->setObject(brush->shaderValues());
        }
        // An engine whose parameters do not read leaves the panel as it was.
    } else {
        m_fieldPanel->setBrushSettingGroup(page);
        m_fieldPanel->setObject(brush);
    }
    // The dock lays the panel out; only the new page's size is announced.
    m_fieldPanel->updateGeometry();
    connectSignals();
}

void MBrushSettingsWidget::connectSignals()
{
    if (m_connector->isConnected())
        return;
    MBrushList *library = m_brushes;
    // A change of page or current row rebuilds the panel, while a data change in the library only
    // refreshes the editors' values.
    m_connector
        ->add(connect(ui->quickSettingsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                      &MBrushSettingsWidget::createPanel))
        ->add(connect(library, &MBrushList::currentRowChanged, this, &MBrushSettingsWidget::createPanel))
        ->add(connect(library, &MBrushList::dataChanged, m_fieldPanel, &MFieldPanel::valuesToWidgets));
}

void MBrushSettingsWidget::resetBrushSettings()
{
    onReset();
}

void MBrushSettingsWidget::onReset()
{
    if (MBrush *brush = currentBrush()) {
        // The brush is reloaded, then its preview is redrawn and the page rebuilt, so the editors
        // show the reloaded values.
        brush->reload();
        MBrushPreviewRenderer::update(brush);
        createPanel();
    }
}

void MBrushSettingsWidget::onSave()
{
    MBrush *brush = currentBrush();
    if (!brush)
        return;
    MBrushPreviewRenderer::update(brush);
    DBrushSettings::saveBrush(brush, true);
}

void MBrushSettingsWidget::onMoreSettings()
{
    MBrush *brush = currentBrush();
    if (!brush)
        return;
    {
        // Scoped, so the dialog is destroyed before the pages are rebuilt.
        DBrushSettings dialog(this);
        dialog.setBrush(brush);
        dialog.exec();
    }
    // Pages are refilled from the brush as the dialog left it, so the engine page appears or goes
    // with its engine's parameters.
    fillPages(brush);
    createPanel();
}
