/*
 * Holds the behaviour every view shares behind this interface: the checks that tell the painter,
 * in a message box and in the log, why an effect, a brush engine or a drawing is refused, and the
 * one path by which the current layer's effect changes. canUseBrush and the id form of
 * canUseEffect look the shader up in the document's effect library. A shader that is found goes to
 * the pointer form, which asks the document's program list whether it is usable. changeLayerEffect
 * first passes canDraw, then records the layer's shader state before and after the change as one
 * layer edit, and refreshes the document.
 */
#include "mviewport.h"

#include "mbrush.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mtexturelayer.h"
#include "mwidgetutility.h"

#include <QCoreApplication>
#include <QMessageBox>

MViewPort::~MViewPort() = default;

// A view that keeps no picture of the document draws a whole frame here; the area is not looked
// at.
void MViewPort::repaintOverlay(const QRegion &)
{
    repaintView();
}

// Static, so tools can call it without a view. The title and main text come from the tools'
// translation context, and the reason is passed as the box's last argument.
void MViewPort::refuseDrawing(const QString &why)
{
    // The words are the tools' own.
    MWidgetUtility::showMessage(QMessageBox::Critical, QCoreApplication::translate("MTool", "Layer"),
                                QCoreApplication::translate("MTool", "Can't draw: layer is locked or canvas is empty"),
                                QMessageBox::Ok, QMessageBox::NoButton, why);
}

bool MViewPort::canUseEffect(const QString &id) const
{
    const MShaderList *effects = canvas()->effects();
    // An empty id asks for no effect, and a document without an effect library has nothing to
    // check against, so both pass.
    if (id.isEmpty() || !effects)
        return true;
    // Found, so only whether it compiles is left to check.
    if (MShader *effect = effects->find(id))
        return canUseEffect(effect);
    // Kept by a document, from a library that had it.
    MLogger::log(QStringLiteral("The effect %1 is not in the effect library").arg(id));
    // The id came from the document, so the box names the id itself.
    MWidgetUtility::showMessage(QMessageBox::Critical, QCoreApplication::translate("MViewPort", "Effects"),
                                QCoreApplication::translate("MViewPort", "The effect %1 is not in the effect library: "
                                                                         "it cannot be used.")
                                    .arg(id));
    return false;
}

bool MViewPort::canUseBrush(const MBrush *brush) const
{
    // A null brush gives an empty id, and so does an id of only spaces, which trimmed() empties;
    // either way the brush needs no engine and passes.
    const QString id = brush ? brush->shaderId().trimmed() : QString();
    if (id.isEmpty())
        return true;
    const MShaderList *effects = canvas()->effects();
    // Without an effect library no engine can be found, so any brush that names one is refused.
    if (MShader *engine = effects ? effects->find(id) : nullptr)
        return canUseEffect(engine);
    // brush is not null here, because a null brush gave an empty id and returned above.
    const QString name = brush->group() + QLatin1Char('/') + brush->description();
    MLogger::log(QStringLiteral("The brush %1 is refused: its engine %2 is not in the effect library").arg(name, id));
    const auto tr = [](const char *text) { return QCoreApplication::translate("MViewPort", text); };
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                                tr("The brush engine %1 of the brush %2 is not in the effect library: "
                                   "it cannot be used.")
                                    .arg(id, name));
    return false;
}

bool MViewPort::canUseEffect(MShader *effect) const
{
    // A null effect passes, and so does one the document's program list reports as usable.
    if (!effect || canvas()->shaderProgramList()->usable(effect))
        return true;
    const auto tr = [](const char *text) { return QCoreApplication::translate("MViewPort", text); };
    const QString name = effect->group() + QLatin1Char('/') + effect->description();
    // The log keeps the whole error text, while the box shows only the first error.
    MLogger::log(QStringLiteral("The effect %1 (%2) does not compile:\n%3").arg(name, effect->id(), effect->errorText()));
    // The wording follows the shader's type: a BrushShader is called a brush engine, anything else
    // an effect. When the first error is empty, a general line takes its place in the box.
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                                (effect->type() == MShader::BrushShader
                                     ? tr("The brush engine %1 does not compile: it cannot be used.")
                                     : tr("The effect %1 does not compile: it cannot be used."))
                                    .arg(name),
                                QMessageBox::Ok, QMessageBox::NoButton,
                                effect->firstError().isEmpty() ? tr("The GLSL compiler refused it.")
                                                               : effect->firstError());
    return false;
}

bool MViewPort::changeLayerEffect(const std::function<void(MShaderObject *)> &change) const
{
    MCanvas *document = canvas();
    MTextureLayer *layer = document->layers()->current();
    // With no current layer, or one that takes no paint, nothing changes and no edit is recorded;
    // canDraw(true) has already told the painter why.
    if (!layer || !canDraw(true))
        return false;
    // The state is taken before the change, so that the recorded edit holds both states.
    const MShaderObject::ShaderState before = layer->shaderState();
    change(layer);
    // The edit is recorded against the current row, the row whose layer was just changed.
    layerEdits()->updateLayerShader(document->layers()->currentRow(), before, layer->shaderState());
    document->refresh();
    return true;
}
