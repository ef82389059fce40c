/*
 * Loads the painter's libraries in a fixed order and reports each count to an optional progress
 * function as it goes. It owns every library except a shape library handed in by the caller. The
 * accessors answer the library in use, where a brush or effect library set from outside takes the
 * place of the own one for as long as it lives. Destruction reverses the loading order, so the
 * brushes go before the effects they were made on.
 */
#include "mlibraries.h"

#include "mbrushlist.h"
#include "mdocumenttemplatelist.h"
#include "mpalettelist.h"
#include "mpatternlist.h"
#include "mshaderlist.h"
#include "mshapelist.h"
#include "msnippetlist.h"
#include "mtextstylelist.h"
#include "mwidgetutility.h"

#include <QApplication>

MLibraries::MLibraries(const Progress &progress, MShapeList *shapes)
    : m_shapes(shapes)
{
    // With an empty progress function nothing is reported. The message is translated in the
    // "QApplication" context and %1 becomes the count, so 12 brushes give "brushes loaded: 12".
    const auto tell = [&progress](const char *message, int count) {
        if (progress)
            progress(QApplication::translate("QApplication", message).arg(count));
    };
    // An order file the step that added or removed an item could not write
    // is told over that step, in the window.
    MParamList::setIndexFailureNotice([](const QString &text) {
        MWidgetUtility::showMessage(QMessageBox::Warning, QApplication::translate("MLibraries", "Library order"), text);
    });
    // Effects first: brushes name the engines they draw with.
    m_shaders = std::make_unique<MShaderList>();
    tell("effects loaded: %1", m_shaders->rowCount());
    m_brushes = std::make_unique<MBrushList>(m_shaders.get());
    tell("brushes loaded: %1", m_brushes->rowCount());
    // A shape library handed in is only pointed at. Without one, a library is made here, owned
    // through m_ownShapes and answered through the same m_shapes pointer.
    if (!m_shapes) {
        m_ownShapes = std::make_unique<MShapeList>();
        m_shapes = m_ownShapes.get();
    }
    tell("shapes loaded: %1", m_shapes->rowCount());
    m_palettes = std::make_unique<MPaletteList>();
    tell("palettes loaded: %1", palettes()->count());
    m_patterns = std::make_unique<MPatternList>();
    tell("patterns loaded: %1", m_patterns->rowCount());
    m_documentTemplates = std::make_unique<MDocumentTemplateList>();
    tell("document templates loaded: %1", m_documentTemplates->rowCount());
    // Text styles are loaded without a progress line.
    m_textStyles = std::make_unique<MTextStyleList>();
    m_snippets = std::make_unique<MSnippetList>();
    tell("code fragments loaded: %1", m_snippets->rowCount());
}

// In the reverse order of loading.
MLibraries::~MLibraries()
{
    m_snippets.reset();
    m_textStyles.reset();
    m_documentTemplates.reset();
    m_patterns.reset();
    m_palettes.reset();
    // A shape library handed in is its owner's.
    m_ownShapes.reset();
    m_brushes.reset();
    m_shaders.reset();
}

// The QPointer turns null once a library set through useEffects is deleted, so the accessor falls
// back to the own library without being told.
MShaderList *MLibraries::shaders() const { return m_usedShaders ? m_usedShaders.data() : m_shaders.get(); }
MBrushList *MLibraries::brushes() const { return m_usedBrushes ? m_usedBrushes.data() : m_brushes.get(); }
MShapeList *MLibraries::shapes() const { return m_shapes; }
MPaletteList *MLibraries::palettes() const { return m_palettes.get(); }
MPatternList *MLibraries::patterns() const { return m_patterns.get(); }
MDocumentTemplateList *MLibraries::documentTemplates() const { return m_documentTemplates.get(); }
MTextStyleList *MLibraries::textStyles() const { return m_textStyles.get(); }
MSnippetList *MLibraries::snippets() const { return m_snippets.get(); }

void MLibraries::useBrushes(MBrushList *brushes) { m_usedBrushes = brushes; }
void MLibraries::useEffects(MShaderList *effects) { m_usedShaders = effects; }

std::unique_ptr<MShapeList> MLibraries::releaseShapes()
{
    // After this call m_ownShapes is empty, so the destructor no longer deletes the shapes, while
    // m_shapes still points at them for shapes().
    return std::move(m_ownShapes);
}
