/*
 * Holds an effect or brush shader whose source is split into @params, @options, @functions and
 * @main sections, and turns it into a complete fragment program. parseParams checks the sections,
 * parses params into owned MField and MTexture objects and options into GL sampling values, and
 * caches the result until set_source changes the text. assembleFragment places the functions and
 * main body between a header and a footer read from resources, and declares a uniform for each
 * parameter and texture. For each generated line it records the source line and a column shift,
 * which setCompilerLog uses to report compiler messages at the painter's positions.
 */
#include "mshader.h"

#include "mcompilerlog.h"
#include "mfield.h"
#include "mfolders.h"
#include "moptionslanguage.h"
#include "mparamlist.h"
#include "mparamslanguage.h"
#include "mpathvarlist.h"
#include "mregularfile.h"
#include "mshaderlist.h"
#include "mshaderstream.h"
#include "mtexture.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaType>
#include <QRegularExpression>

namespace {
// A new shader's source is a lone @main mark, so it runs the default body that assembleFragment
// supplies.
const QString kEmptySource = QStringLiteral("@main");
const QString kDefaultPreview = QStringLiteral(":/icons/shader.jpg");

// The option indices of a new shader: trilinear minification, linear
// magnification, clamped on both axes.
constexpr int kMinFilterIndex = 5;
constexpr int kMagFilterIndex = 1;
constexpr int kWrapIndex = 2;

QImage &sharedPreview()
{
    // One image shared by every shader; defaultPreview loads it while it is still null.
    static QImage image;
    return image;
}

QStringList resourceLines(const QString &path)
{
    QStringList lines;
    MUtility::readLines(lines, path, false, false);
    return lines;
}

QString glslType(int type)
{
    // An enumeration is typed int, so it is declared int. A colour becomes a vec4, and anything
    // else, double included, becomes float.
    switch (type) {
    case QMetaType::Bool:
        return QStringLiteral("bool");
    case QMetaType::Int:
        return QStringLiteral("int");
    case QMetaType::QColor:
        return QStringLiteral("vec4");
    default:
        return QStringLiteral("float");
    }
}
} // namespace

MShader::MShader(QObject *parent)
    : QObject(parent)
{
    reset();
    defaultPreview();
}

MShader::~MShader()
{
    clearParams();
}

QImage MShader::defaultPreview()
{
    QImage &image = sharedPreview();
    if (image.isNull())
        image.load(kDefaultPreview);
    return image;
}

void MShader::reset()
{
    m_id = MParamList::newItemId();
    m_group.clear();
    m_description.clear();
    m_source.clear();
    m_isValid = false;
    m_type = EffectShader;
    m_parsed = false;
    m_texturesModified = true;
    m_preview = QImage();
    m_minFilter = filterToGl(kMinFilterIndex);
    m_magFilter = filterToGl(kMagFilterIndex);
    m_wrapS = wrapModeToGl(kWrapIndex);
    m_wrapT = wrapModeToGl(kWrapIndex);
    // clearParams frees the fields and textures. Setting the source after clearing it always
    // counts as a change, so sourceChanged is emitted and the parse is marked stale.
    clearParams();
    set_source(kEmptySource);
}

void MShader::copy(const MShader *other)
{
    if (!other || other == this)
        return;
    set_group(other->group());
    set_description(other->description());
    set_source(other->source());
    // Validity is copied after the source, since a changed source clears it.
    setIsValid(other->isValid());
    set_type(other->type());
    set_minFilter(other->minFilter());
    set_magFilter(other->magFilter());
    set_wrapS(other->wrapS());
    set_wrapT(other->wrapT());
    set_preview(other->m_preview);
    QList<MField *> params;
    // Each field is copied into a new MField owned by this shader before the old ones are freed.
    for (const MField *field : other->m_params)
        params.append(new MField(*field));
    clearParams();
    setParams(params);
    // Compiled again on first use, which rebuilds the user textures.
    m_parsed = false;
    m_texturesModified = true;
}

void MShader::clearParams()
{
    qDeleteAll(m_params);
    m_params.clear();
    qDeleteAll(m_textures);
    m_textures.clear();
    // The index and the positions refer to the freed objects, so they are cleared with them.
    m_paramIndex.clear();
    m_declarations.clear();
}

void MShader::setParams(const QList<MField *> &params)
{
    m_params = params;
    // Takes ownership of the fields. insert replaces an existing entry, so when two fields share a
    // name, param() finds the later one.
    for (MField *field : params)
        m_paramIndex.insert(field->name(), field);
}

// ---------------------------------------------------------------- files

void MShader::setLibrary(const MShaderList *library)
{
    m_library = library;
}

QString MShader::fileName() const
{
    // Ids that are not file ids have no file. Otherwise, when no library gives the name, the file
    // is the trimmed, lowercased id with .kxs in the user shader folder.
    if (!MParamList::isFileId(m_id))
        return QString();
    // The library's own user folder, which removing the effect empties.
    if (m_library)
        return m_library->userItemFileName(m_id);
    return MFolders::shadersDirectory(MFolders::UserPath) + m_id.trimmed().toLower() + QStringLiteral(".kxs");
}

bool MShader::load(const QString &fileName)
{
    // An empty name means the shader's own file.
    return MShaderStream(this).loadFromJsonFile(fileName.isEmpty() ? this->fileName() : fileName);
}

bool MShader::save()
{
    return MShaderStream(this).saveToJsonFile(fileName());
}

// ---------------------------------------------------------------- sections

namespace {
// The sections the languages read, in the order a source usually gives them.
const QStringList kSections{QStringLiteral("params"), QStringLiteral("options"), QStringLiteral("functions"),
                            QStringLiteral("main")};

QString rightTrimmed(const QString &line)
{
    int end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

// The column of the line's first non-blank character, from 1.
int firstColumn(const QString &line)
{
    // E.g. "  x" gives 3, and a blank line gives one past its length.
    int column = 0;
    while (column < line.size() && line.at(column).isSpace())
        ++column;
    return column + 1;
}

// A number's default outside its range held to it, as its editor holds it;
// what was done, in words, or empty when it was in range.
QString holdToRange(MField *field)
{
    // Numbers only, and not an enumeration's: its items are its range.
    const bool isInt = field->type() == QMetaType::Int;
    if ((!isInt && field->type() != QMetaType::Double) || !field->enumName().isEmpty() || !field->value().isValid())
        return QString();
    // An int editor's bounds are whole numbers.
    const double minimum = isInt ? double(int(field->minimum())) : field->minimum();
    const double maximum = isInt ? double(int(field->maximum())) : field->maximum();
    const double value = field->value().toDouble();
    // E.g. an int with range 0.5 to 10.7 is held to 0..10, so a default of 20 becomes 10 and the
    // message names 0 to 10.
    const double held = qBound(minimum, value, maximum);
    if (held == value)
        return QString();
    const QVariant used = isInt ? QVariant(int(held)) : QVariant(held);
    field->setValue(used);
    return QCoreApplication::translate("MShader", "the default %1 of \"%2\" is outside its range %3 to %4: %5 is "
                                                  "used")
        .arg(QString::number(value), QString::fromUtf8(field->name()), QString::number(minimum),
             QString::number(maximum), used.toString());
}
} // namespace

QVector<MShader::SourceLine> MShader::sourceLayout() const
{
    QVector<SourceLine> layout;
    SourceLine::Kind kind = SourceLine::Outside;
    QString section;
    // Each line is classed by what precedes it. Lines before any @ mark are Outside, and a trimmed
    // line starting with @ is a Mark naming a section. Every line after a mark is Inside that
    // section, stored under its lowercased name.
    const QStringList sourceLines = m_source.split(QLatin1Char('\n'));
    for (const QString &sourceLine : sourceLines) {
        const QString line = sourceLine.trimmed();
        if (line.startsWith(QLatin1Char('@'))) {
            section = line.mid(1).toLower();
            layout.append({SourceLine::Mark, line.mid(1), sourceLine});
            kind = SourceLine::Inside;
        } else {
            layout.append({kind, section, sourceLine});
        }
    }
    return layout;
}

QStringList MShader::sectionLines(const QString &name) const
{
    const QString wanted = name.trimmed().toLower();
    QStringList lines;
    for (const SourceLine &line : sourceLayout())
        if (line.kind == SourceLine::Inside && line.section == wanted)
            lines.append(line.text.trimmed());
    return lines;
}

QString MShader::sectionText(const QString &name) const
{
    QStringList lines;
    int count = 0;
    for (const SourceLine &line : sourceLayout()) {
        const bool inside = line.kind == SourceLine::Inside && line.section == name;
        // Lines outside the section become empty rather than being dropped, so line N of the text
        // is line N of the source and parser errors give source lines; the tail after the
        // section's last line is cut. E.g. "@params\nint a;\n@main\nx" gives "\nint a;" for
        // params. The name is compared as given against the lowercased section names.
        lines.append(inside ? rightTrimmed(line.text) : QString());
        if (inside)
            count = lines.size();
    }
    return lines.mid(0, count).join(QLatin1Char('\n'));
}

bool MShader::checkSections()
{
    QStringList errors;
    QString outside;
    int outsideLine = 0;
    bool hasBody = false;
    const QVector<SourceLine> layout = sourceLayout();
    for (int i = 0; i < layout.size(); ++i) {
        const SourceLine &line = layout.at(i);
        // Marks are checked against the four known sections regardless of case. Each unknown one
        // is its own error, with the source line counted from 1.
        if (line.kind == SourceLine::Mark && !kSections.contains(line.section.toLower()))
            errors << tr("-- line %1 col %2: unknown section \"@%3\" (the sections are @params, @options, "
                         "@functions and @main)")
                          .arg(i + 1)
                          .arg(firstColumn(line.text))
                          .arg(line.section);
        else if (line.kind == SourceLine::Outside && outsideLine == 0 && !line.text.trimmed().isEmpty())
            outsideLine = i + 1;
        else if (line.kind == SourceLine::Inside && line.section == QLatin1String("main") && !line.text.trimmed().isEmpty())
            hasBody = true;
    }
    if (outsideLine > 0) {
        const QString text = layout.at(outsideLine - 1).text;
        outside = tr("-- line %1 col %2: text outside every section is read by nothing: \"%3\"")
                      .arg(outsideLine)
                      .arg(firstColumn(text))
                      .arg(text.trimmed());
        // Without a body of its own the effect would run the default one
        // in place of what the painter wrote.
        if (!hasBody)
            errors.prepend(outside);
    }
    // True only when no non-blank line lies outside the sections.
    m_everyLineRead = outsideLine == 0;
    if (!errors.isEmpty()) {
        setErrors(tr("Errors in the sections of the source:"), errors);
        return false;
    }
    if (outsideLine > 0)
        m_errorText = tr("Warning: ") + outside.mid(3);
    return true;
}

void MShader::setErrors(const QString &heading, const QStringList &errors, int first)
{
    m_errorText = heading + QLatin1Char('\n') + errors.join(QLatin1Char('\n'));
    QString shown = errors.value(first);
    static const QRegularExpression named(QStringLiteral("^-- line ([0-9]+)"));
    const QRegularExpressionMatch match = named.match(shown);
    m_firstErrorLine = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (shown.startsWith(QLatin1String("-- ")))
        shown.remove(0, 3);
    m_firstError = shown;
}

bool MShader::parseParams()
{
    // Cached until set_source or copy clears m_parsed. A failed parse leaves it false, so the next
    // call tries again.
    if (m_parsed)
        return true;
    m_errorText.clear();
    m_firstError.clear();
    m_firstErrorLine = 0;
    if (!checkSections())
        return false;
    // Each warning on a line of its own, the sections' first.
    QStringList warnings;
    if (!m_errorText.isEmpty())
        warnings << m_errorText;

    params::Scanner paramScanner(sectionText(QStringLiteral("params")));
    params::Parser paramParser(&paramScanner);
    paramParser.parse();
    // On errors, the fields and textures of the last successful parse stay in place, and whatever
    // this parser made is freed along with it.
    if (paramParser.errors().count() > 0) {
        setErrors(tr("Errors during parameters compilation:"), paramParser.errors().lines());
        return false;
    }
    clearParams();
    m_declarations = paramParser.declarations();
    setParams(paramParser.takeParams());
    // The values used are the values the settings show.
    for (int i = 0; i < m_params.size(); ++i) {
        const QString held = holdToRange(m_params.at(i));
        if (!held.isEmpty())
            warnings << tr("Warning: line %1 col %2: %3")
                            .arg(m_declarations.value(i).y())
                            .arg(m_declarations.value(i).x())
                            .arg(held);
    }
    // Stays false only when the section declares no texture. Every declared texture is kept, even
    // when its file is missing, with a warning.
    m_texturesModified = false;
    const QList<MTexture *> textures = paramParser.takeTextures();
    for (MTexture *texture : textures) {
        const QString path = MPathVarList::expand(texture->fileName());
        const QFileInfo file(path);
        if (!file.exists() || file.isDir())
            warnings << tr("Warning: texture file doesn't exist: ") + path;
        else if (!file.isFile())
            warnings << tr("Warning: texture file cannot be read: %1: %2").arg(path, MRegularFile::refusal(path));
        m_textures.append(texture);
        m_texturesModified = true;
    }

    options::Scanner optionScanner(sectionText(QStringLiteral("options")));
    options::Parser optionParser(&optionScanner);
    optionParser.parse();
    // A failure here comes after the fields were already replaced. m_parsed stays false, so the
    // next call parses everything again.
    if (optionParser.errors().count() > 0) {
        setErrors(tr("Errors during options compilation:"), optionParser.errors().lines());
        return false;
    }
    m_minFilter = filterToGl(optionParser.minFilter());
    m_magFilter = filterToGl(optionParser.magFilter());
    m_wrapS = wrapModeToGl(optionParser.wrapS());
    m_wrapT = wrapModeToGl(optionParser.wrapT());
    // Replaces the sections' warning with the joined list, which still begins with it.
    m_errorText = warnings.join(QLatin1Char('\n'));
    m_parsed = true;
    return true;
}

QString MShader::buildFragmentSource(bool *ok) const
{
    // The compiled sections are a cache of the source text.
    if (!const_cast<MShader *>(this)->parseParams()) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    return assembleFragment(nullptr, nullptr);
}

QVector<int> MShader::fragmentSourceLines() const
{
    QVector<int> sourceLines;
    // Empty when the sections do not parse.
    if (const_cast<MShader *>(this)->parseParams())
        assembleFragment(&sourceLines, nullptr);
    return sourceLines;
}

QString MShader::assembleFragment(QVector<int> *sourceLines, QVector<int> *columnShifts) const
{
    const bool effect = m_type == EffectShader;
    // The type picks the resource pair, and %1 becomes header or footer.
    const QString frame = effect ? QStringLiteral(":/shaders/std_effect_%1_frag.glsl")
                                 : QStringLiteral(":/shaders/std_brush_%1_frag.glsl");
    QVector<int> origins;
    QStringList lines = resourceLines(frame.arg(QStringLiteral("header")));
    lines.append(QString());
    QStringList uniforms;
    for (const MField *field : m_params)
        uniforms.append(QStringLiteral("uniform %1 %2;").arg(glslType(field->type()), QString::fromUtf8(field->name())));
    for (const MTexture *texture : m_textures)
        uniforms.append(QStringLiteral("uniform sampler2D %1;").arg(QString::fromUtf8(texture->name())));
    // A uniform's error is the declaration's: its line, its name's column.
    QVector<int> uniformLines;
    QVector<int> uniformShifts;
    for (int i = 0; i < uniforms.size(); ++i) {
        const QPoint declared = m_declarations.value(i);
        // The 1-based column of the name in the uniform line. E.g. "uniform float gain;" has its
        // last space at index 13, so the name sits at column 15. A name declared at column 5 then
        // gets a shift of -10, mapping compiler column 15 back to 5. Uniforms are built params
        // first, then textures, which is the order of m_declarations.
        const int nameColumn = uniforms.at(i).lastIndexOf(QLatin1Char(' ')) + 2;
        uniformLines.append(declared.y());
        uniformShifts.append(declared.y() > 0 ? declared.x() - nameColumn : 0);
    }
    // The painter's lines, with the line of the source each one is.
    QStringList functions;
    QStringList body;
    QVector<int> functionLines;
    QVector<int> bodyLines;
    // What to add to a column of the fragment's line for the source's: the
    // line lost its indentation, and a body line gained a tab.
    QVector<int> functionShifts;
    QVector<int> bodyShifts;
    const QVector<SourceLine> layout = sourceLayout();
    for (int i = 0; i < layout.size(); ++i) {
        const SourceLine &line = layout.at(i);
        if (line.kind != SourceLine::Inside)
            continue;
        if (line.section == QLatin1String("functions")) {
            functions.append(line.text.trimmed());
            functionLines.append(i + 1);
            // E.g. a functions line indented by four spaces starts at column 5, so 4 is added to
            // the compiler's column.
            functionShifts.append(firstColumn(line.text) - 1);
        } else if (line.section == QLatin1String("main")) {
            body.append(QLatin1Char('\t') + line.text.trimmed());
            bodyLines.append(i + 1);
            // The added tab takes one column. A main line starting at column 3 gets a shift of 1,
            // so its first character, at column 2 of the fragment line, maps back to 3.
            bodyShifts.append(firstColumn(line.text) - 2);
        }
    }
    // The header and its blank line come from no source line, so their origin and shift are 0.
    // From here on, origins and shifts grow in step with lines.
    origins.fill(0, lines.size());
    QVector<int> shifts(lines.size(), 0);
    lines.append(uniforms);
    origins.append(uniformLines);
    shifts.append(uniformShifts);
    lines.append(functions);
    origins.append(functionLines);
    shifts.append(functionShifts);
    lines << QString() << QStringLiteral("void main(void)") << QStringLiteral("{");
    // Only a @main with no lines at all gets the default body; a body made only of blank lines
    // still counts here. An effect then samples the current layer multiplied by f_opacity, and a
    // brush uses v_color.
    if (body.isEmpty()) {
        body.append(effect ? QStringLiteral("\tf_color = texture(f_currentLayerTexture, v_texCoords0.st) * f_opacity;")
                           : QStringLiteral("\tf_color = v_color;"));
        bodyLines.append(0);
        bodyShifts.append(0);
    }
    origins.append(QVector<int>(3, 0));
    shifts.append(QVector<int>(3, 0));
    lines.append(body);
    origins.append(bodyLines);
    shifts.append(bodyShifts);
    lines.append(QString());
    lines.append(resourceLines(frame.arg(QStringLiteral("footer"))));
    lines << QString() << QStringLiteral("}");
    // The footer and the closing lines were never given origins. Resizing pads them with 0, so
    // messages on those lines quote the generated text.
    if (sourceLines) {
        origins.resize(lines.size());
        *sourceLines = origins;
    }
    if (columnShifts) {
        shifts.resize(lines.size());
        *columnShifts = shifts;
    }
    return lines.join(QLatin1Char('\n'));
}

void MShader::setCompilerLog(const QString &log)
{
    setIsValid(false);
    QVector<int> sourceLines;
    QVector<int> shifts;
    QStringList fragment;
    if (parseParams())
        fragment = assembleFragment(&sourceLines, &shifts).split(QLatin1Char('\n'));
    QStringList errors;
    for (const MCompilerLog::Message &message : MCompilerLog::messages(log)) {
        // Compiler lines count from 1. A line beyond the fragment maps to 0 through value.
        const int line = message.line > 0 ? sourceLines.value(message.line - 1) : 0;
        QString position;
        if (line > 0)
            position = tr("line %1").arg(line);
        else if (message.line > 0)
            position = tr("generated line \"%1\"").arg(fragment.value(message.line - 1).trimmed());
        // E.g. a message at column 15 on a uniform line whose shift is -10 is reported at column
        // 5.
        if (!position.isEmpty() && message.column > 0)
            position += tr(" col %1").arg(message.column + shifts.value(message.line - 1));
        errors << (position.isEmpty() ? message.text : QStringLiteral("-- %1: %2").arg(position, message.text));
    }
    if (errors.isEmpty())
        errors << tr("the GLSL compiler refused the program without saying why");
    // The first error is the one worth showing, whatever warnings come before it.
    int first = 0;
    // Shows the first entry that mentions "error" in any case. When none does, the loop stops at
    // the last entry; e.g. with only two warnings, first is 1.
    while (first < errors.size() - 1 && !errors.at(first).contains(QLatin1String("error"), Qt::CaseInsensitive))
        ++first;
    setErrors(tr("Errors during GLSL compilation:"), errors, first);
}

int MShader::paramCount() const
{
    return m_params.size();
}

MField *MShader::paramAt(int index) const
{
    // value gives null for an index out of range, as texture() does.
    return m_params.value(index);
}

MField *MShader::param(const QByteArray &name) const
{
    // Null when no parameter has the name.
    return m_paramIndex.value(name);
}

int MShader::textureCount() const
{
    return m_textures.size();
}

MTexture *MShader::texture(int index) const
{
    return m_textures.value(index);
}

QImage MShader::preview() const
{
    // A shader without its own preview shows the shared default.
    return m_preview.isNull() ? defaultPreview() : m_preview;
}

// ---------------------------------------------------------------- properties

void MShader::set_minFilter(int value)
{
    // Each of these setters emits only on a real change.
    if (m_minFilter == value)
        return;
    m_minFilter = value;
    emit minFilterChanged(value);
}

void MShader::set_magFilter(int value)
{
    if (m_magFilter == value)
        return;
    m_magFilter = value;
    emit magFilterChanged(value);
}

void MShader::set_wrapS(int value)
{
    if (m_wrapS == value)
        return;
    m_wrapS = value;
    emit wrapSChanged(value);
}

void MShader::set_wrapT(int value)
{
    if (m_wrapT == value)
        return;
    m_wrapT = value;
    emit wrapTChanged(value);
}

void MShader::set_id(const QString &value)
{
    if (m_id == value)
        return;
    m_id = value;
    emit idChanged(value);
}

void MShader::set_group(const QString &value)
{
    if (m_group == value)
        return;
    m_group = value;
    emit groupChanged(value);
}

void MShader::set_description(const QString &value)
{
    if (m_description == value)
        return;
    m_description = value;
    emit descriptionChanged(value);
}

void MShader::set_source(const QString &value)
{
    if (m_source == value)
        return;
    m_source = value;
    // A new text invalidates the parse cache and the compiled state, so parseParams reads it again
    // on next use.
    m_parsed = false;
    m_isValid = false;
    emit sourceChanged(value);
}

void MShader::setIsValid(bool value)
{
    if (m_isValid == value)
        return;
    m_isValid = value;
    emit isValidChanged(value);
}

void MShader::set_type(int value)
{
    if (m_type == value)
        return;
    m_type = value;
    emit typeChanged(value);
}

void MShader::set_preview(const QImage &value)
{
    // Emits on every call, with no comparison.
    m_preview = value;
    emit previewChanged(value);
}
