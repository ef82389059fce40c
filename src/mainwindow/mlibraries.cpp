#include "mlibraries.h"

#include "mbrushlist.h"
#include "mdocumenttemplatelist.h"
#include "mpalettelist.h"
#include "mpatternlist.h"
#include "mshaderlist.h"
#include "mshapelist.h"
#include "msnippetlist.h"
#include "mtextstylelist.h"

#include <QApplication>

namespace {
// The lists this object made, to delete them again; a list a test installed
// before stays its own.
struct Made
{
    bool shaders, brushes, palettes, patterns, templates, styles;
};
Made s_made;
} // namespace

MLibraries::MLibraries(const Progress &progress)
{
    s_made = {!MShaderList::existingInstance(),           !MBrushList::existingInstance(),
              !MPaletteList::existingInstance(),
              !MPatternList::existingInstance(),          !MDocumentTemplateList::existingInstance(),
              !MTextStyleList::existingInstance()};
    const auto tell = [&progress](const char *message, int count) {
        if (progress)
            progress(QApplication::translate("QApplication", message).arg(count));
    };
    // Effects first: brushes name the engines they draw with.
    tell("effects loaded: %1", shaders()->rowCount());
    tell("brushes loaded: %1", brushes()->rowCount());
    tell("shapes loaded: %1", shapes()->rowCount());
    tell("palettes loaded: %1", palettes()->count());
    tell("patterns loaded: %1", patterns()->rowCount());
    tell("document templates loaded: %1", documentTemplates()->rowCount());
    textStyles();
    m_snippets = std::make_unique<MSnippetList>();
    tell("code fragments loaded: %1", m_snippets->rowCount());
}

// In the reverse order of loading.
MLibraries::~MLibraries()
{
    m_snippets.reset();
    if (s_made.styles)
        MTextStyleList::destroyInstance();
    if (s_made.templates)
        MDocumentTemplateList::destroyInstance();
    if (s_made.patterns)
        MPatternList::destroyInstance();
    if (s_made.palettes)
        MPaletteList::destroyInstance();
    // The shape library outlives a restart of the application.
    if (s_made.brushes)
        MBrushList::destroyInstance();
    if (s_made.shaders)
        MShaderList::destroyInstance();
}

MShaderList *MLibraries::shaders() const { return MShaderList::instance(); }
MBrushList *MLibraries::brushes() const { return MBrushList::instance(); }
MShapeList *MLibraries::shapes() const { return MShapeList::instance(); }
MPaletteList *MLibraries::palettes() const { return MPaletteList::instance(); }
MPatternList *MLibraries::patterns() const { return MPatternList::instance(); }
MDocumentTemplateList *MLibraries::documentTemplates() const { return MDocumentTemplateList::instance(); }
MTextStyleList *MLibraries::textStyles() const { return MTextStyleList::instance(); }
MSnippetList *MLibraries::snippets() const { return m_snippets.get(); }
