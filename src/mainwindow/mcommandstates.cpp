#include "mcommandstates.h"

#include "mdocumentevents.h"
#include "mdocumentparts.h"
#include "mlayerlistmodel.h"
#include "mlayerstack.h"
#include "mundohistory.h"
#include "mundostack.h"

#include <QKeyEvent>
#include <QWidget>

MCommandStates::MCommandStates(const MDocumentParts &document, MLayerListModel *layerModel, const Commands &commands,
                               QObject *parent)
    : QObject(parent)
    , m_layers(document.layers)
    , m_stack(document.history->stack())
    , m_undo(commands.undo)
    , m_redo(commands.redo)
    , m_moveUp(commands.moveUp)
    , m_moveDown(commands.moveDown)
    , m_mergeWithUpper(commands.mergeWithUpper)
    , m_mergeWithLower(commands.mergeWithLower)
{
    connect(m_stack, &MUndoStack::canUndoChanged, this, &MCommandStates::update);
    connect(m_stack, &MUndoStack::canRedoChanged, this, &MCommandStates::update);
    connect(m_layers, &MLayerStack::currentRowChanged, this, &MCommandStates::update);
    connect(m_layers, &MLayerStack::countChanged, this, &MCommandStates::update);
    connect(document.events, &MDocumentEvents::layerListReset, this, &MCommandStates::update);
    connect(layerModel, &QAbstractItemModel::rowsMoved, this, &MCommandStates::update);
    connect(layerModel, &QAbstractItemModel::modelReset, this, &MCommandStates::update);
    update();
}

void MCommandStates::update()
{
    if (!m_layers || !m_stack || !m_undo || !m_redo || !m_moveUp || !m_moveDown || !m_mergeWithUpper || !m_mergeWithLower)
        return;
    m_undo->setEnabled(m_stack->canUndo());
    m_redo->setEnabled(m_stack->canRedo());
    // Without a current layer the commands stay on, to say why they cannot act.
    const int row = m_layers->currentRow();
    const bool known = row >= 0 && row < m_layers->count();
    const bool top = known && row == m_layers->count() - 1;
    const bool bottom = known && row == 0;
    m_moveUp->setEnabled(!top);
    m_mergeWithUpper->setEnabled(!top);
    m_moveDown->setEnabled(!bottom);
    m_mergeWithLower->setEnabled(!bottom);
}

void MCommandStates::watchKeys(QWidget *view, std::function<bool(QKeyEvent *)> toolTakes)
{
    m_view = view;
    m_toolTakes = std::move(toolTakes);
    if (view)
        view->installEventFilter(this);
}

bool MCommandStates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_toolTakes && m_toolTakes(key))
        return false;
    const QKeySequence pressed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    // Once the window is the active one, an enabled command's key never
    // gets here: its shortcut took it.
    for (const QAction *command : {m_undo, m_redo, m_moveUp, m_moveDown, m_mergeWithUpper, m_mergeWithLower}) {
        if (command && !command->isEnabled() && command->shortcuts().contains(pressed))
            return true;
    }
    // Right after the window shows, until the window system has made it the
    // active window, the keys reach the view and no shortcut acts: Ctrl+Space
    // pressed during a first stroke was a Space for the view.
    if (m_view->isActiveWindow())
        return false;
    QAction *found = nullptr;
    for (QAction *command : m_view->window()->findChildren<QAction *>()) {
        if (!command->isEnabled() || !command->shortcuts().contains(pressed))
            continue;
        // Two commands on one key act in no window.
        if (found)
            return false;
        found = command;
    }
    if (!found)
        return false;
    found->trigger();
    return true;
}
