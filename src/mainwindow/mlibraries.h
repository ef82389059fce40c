#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class MBrushList;
class MDocumentTemplateList;
class MPaletteList;
class MPatternList;
class MShaderList;
class MShapeList;
class MSnippetList;
class MTextStyleList;

// The painter's libraries: effects, brushes, shapes, palettes, patterns,
// document templates, text styles and code fragments. The
// application makes them once, before the window, and hands them to it; the
// window hands each list to whoever uses it.
class MLibraries
{
public:
    // Told, as each library is loaded, what the start shows of it.
    using Progress = std::function<void(const QString &message)>;

    // shapes: a shape library that outlives these (the application keeps one
    // through restarts); when null, these make and own their own.
    explicit MLibraries(const Progress &progress = Progress(), MShapeList *shapes = nullptr);
    ~MLibraries();
    MLibraries(const MLibraries &) = delete;
    MLibraries &operator=(const MLibraries &) = delete;

    MShaderList *shaders() const;
    MBrushList *brushes() const;
    MShapeList *shapes() const;
    MPaletteList *palettes() const;
    MPatternList *patterns() const;
    MDocumentTemplateList *documentTemplates() const;
    MTextStyleList *textStyles() const;
    MSnippetList *snippets() const;

    // Hands out the brush library, not owned, instead of the own one while it
    // lives (null: the own one again); for a window made on other brushes.
    void useBrushes(MBrushList *brushes);
    // The same for the effect library; for a window made on other effects.
    void useEffects(MShaderList *effects);
    // Hands the shape library these made to an owner that outlives them;
    // shapes() still answers it.
    std::unique_ptr<MShapeList> releaseShapes();

private:
    std::unique_ptr<MShaderList> m_shaders;
    QPointer<MShaderList> m_usedShaders;
    std::unique_ptr<MBrushList> m_brushes;
    QPointer<MBrushList> m_usedBrushes;
    std::unique_ptr<MShapeList> m_ownShapes;
    std::unique_ptr<MPaletteList> m_palettes;
    MShapeList *m_shapes = nullptr;
    std::unique_ptr<MPatternList> m_patterns;
    std::unique_ptr<MDocumentTemplateList> m_documentTemplates;
    std::unique_ptr<MTextStyleList> m_textStyles;
    std::unique_ptr<MSnippetList> m_snippets;
};
