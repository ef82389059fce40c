#pragma once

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

    explicit MLibraries(const Progress &progress = Progress());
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

private:
    std::unique_ptr<MSnippetList> m_snippets;
};
