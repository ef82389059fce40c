/*
 * Parses the @params section by recursive descent. Params reads declarations, each ended by ';',
 * until one starts with neither texture nor a type word. A variable becomes an MField filled by
 * its type, its default value and a trailing label, bounds, step and enum choices; a texture
 * becomes an MTexture with a file name and sampling options. The parser owns every object it
 * creates and deletes whatever is still in its lists when destroyed, so the take functions must be
 * called to keep them. The recorded name positions follow the same order as the objects.
 */
#include "mparamslanguage.h"

#include "mfield.h"
#include "mtexture.h"

#include <QColor>

namespace params {

namespace {
bool isVarType(int kind)
{
    // Relies on int, bool, float, color and enum being consecutive kinds.
    return kind >= IntKind && kind <= EnumKind;
}

bool isInfo(int kind)
{
    return kind == StringKind || kind == MinKind || kind == MaxKind || kind == IncrementKind || kind == EnumKind;
}

// A string token's text without its quotes.
QString unquoted(const Token &token)
{
    return token.kind == StringKind ? token.val.mid(1, token.val.size() - 2) : QString();
}
} // namespace

const QVector<QByteArray> &spelling()
{
    // Built on the first call and shared after that. The assertion holds the table to one spelling
    // per kind, up to and including InvalidKind.
    static const QVector<QByteArray> words = mlang::spelling(
        {";", "texture"},
        {"int", "bool", "float", "color", "enum", "true", "false", "rgb", "(", ",", ")", "max", "increment", "values"});
    Q_ASSERT(words.size() == InvalidKind + 1);
    return words;
}

Parser::Parser(Scanner *scanner)
    : mlang::Parser(scanner, spelling())
    , m_invalidExpression(addAlternative(QStringLiteral("invalid Expression")))
{
}

Parser::~Parser()
{
    // Deletes only what was not taken: the take functions swap the lists out and leave them empty.
    qDeleteAll(m_params);
    qDeleteAll(m_textures);
}

QList<MField *> Parser::takeParams()
{
    QList<MField *> taken;
    taken.swap(m_params);
    return taken;
}

QList<MTexture *> Parser::takeTextures()
{
    QList<MTexture *> taken;
    taken.swap(m_textures);
    return taken;
}

void Parser::Params()
{
    while (la.kind == TextureKind || isVarType(la.kind)) {
        if (la.kind == TextureKind)
            TextureDecl();
        else
            VarDecl();
        expect(SemicolonKind);
    }
}

void Parser::VarDecl()
{
    auto *field = new MField();
    // Appended before parsing, so a declaration that fails halfway is still owned and freed. The
    // name position is appended even when the identifier is missing, which keeps one position per
    // field, in the same order.
    m_params.append(field);
    VarType(field);
    expect(IdentKind);
    m_paramNames.append(QPoint(t.col, t.line));
    if (t.kind == IdentKind)
        field->setName(t.val.toUtf8());
    if (la.kind == EqualKind) {
        get();
        Value(field);
    }
    Bounds bounds;
    while (isInfo(la.kind))
        Info(field, &bounds);
    // Both bounds at once: one after the other, a minimum above the default
    // maximum would be swapped with it and lost.
    if (bounds.hasMinimum && bounds.hasMaximum)
        field->setRange(bounds.minimum, bounds.maximum);
    else if (bounds.hasMinimum)
        field->setMinimum(bounds.minimum);
    else if (bounds.hasMaximum)
        field->setMaximum(bounds.maximum);
}

void Parser::VarType(MField *field)
{
    get();
    switch (t.kind) {
    case IntKind:
        field->setType(QMetaType::Int);
        break;
    case BoolKind:
        field->setType(QMetaType::Bool);
        break;
    case FloatKind:
        field->setType(QMetaType::Double);
        break;
    case ColorKind:
        field->setType(QMetaType::QColor);
        break;
    default:
        field->setType(QMetaType::Int);
        field->setEnumName(QByteArrayLiteral("enum"));
        break;
    }
}

void Parser::Value(MField *field)
{
    switch (la.kind) {
    case NumberKind:
        get();
        // An enum's field is typed int, so its default is read as an int. A number given to a bool
        // or float field is read as a float.
        if (field->type() == QMetaType::Int)
            field->setValue(intValue());
        else
            field->setValue(floatValue());
        break;
    case TrueKind:
    case FalseKind:
        get();
        field->setValue(t.kind == TrueKind);
        break;
    case RgbKind: {
        get();
        // A missing component keeps its initial value: 0 for red, green and blue, and 255 for
        // alpha. So rgb(10, 20, 30) is opaque.
        int rgba[4] = {0, 0, 0, 255};
        expect(LeftParenKind);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                expect(CommaKind);
            if (expect(NumberKind))
                rgba[i] = intValue();
        }
        if (la.kind == CommaKind) {
            get();
            if (expect(NumberKind))
                rgba[3] = intValue();
        }
        expect(RightParenKind);
        // A component outside 0..255 makes an invalid colour, as QColor has it.
        QColor color;
        if (rgba[0] >= 0 && rgba[0] <= 255 && rgba[1] >= 0 && rgba[1] <= 255 && rgba[2] >= 0 && rgba[2] <= 255
            && rgba[3] >= 0 && rgba[3] <= 255)
            color.setRgb(rgba[0], rgba[1], rgba[2], rgba[3]);
        field->setValue(color);
        break;
    }
    default:
        synErr(m_invalidExpression);
        break;
    }
}

void Parser::Info(MField *field, Bounds *bounds)
{
    switch (la.kind) {
    case StringKind:
        get();
        field->setLabel(unquoted(t));
        break;
    case MinKind:
    case MaxKind:
    case IncrementKind: {
        get();
        const int which = t.kind;
        expect(EqualKind);
        if (!expect(NumberKind))
            break;
        const double number = numberValue();
        if (which == MinKind) {
            bounds->hasMinimum = true;
            bounds->minimum = number;
        } else if (which == MaxKind) {
            bounds->hasMaximum = true;
            bounds->maximum = number;
        } else {
            // The step applies at once; only the bounds wait for the end of the declaration.
            field->setSingleStep(number);
        }
        break;
    }
    // The EnumKind case reads the word enum, then "values =", then at least one number-label pair,
    // with more pairs read while a number comes next. E.g. enum values = 0 "Off" 1 "On".
    default: // enum values
        get();
        expect(ValuesKind);
        expect(EqualKind);
        EnumValue(field);
        while (la.kind == NumberKind)
            EnumValue(field);
        break;
    }
}

void Parser::EnumValue(MField *field)
{
    // A missing number gives 0, and a missing label gives an empty one, since unquoted returns
    // nothing for a non-string token. The item is added either way.
    const int value = expect(NumberKind) ? intValue() : 0;
    expect(StringKind);
    field->addPickItem(unquoted(t), value);
}

void Parser::TextureDecl()
{
    get();
    expect(IdentKind);
    const QByteArray name = t.kind == IdentKind ? t.val.toUtf8() : QByteArray();
    MTexture *texture = nullptr;
    // Past maxTextures a semantic error is reported, but the declaration is still read to its end
    // so parsing can go on. Its position is not recorded, which keeps m_textureNames in step with
    // m_textures.
    if (m_textureCount >= maxTextures) {
        semErr(QStringLiteral("You can use 4 user textures max."));
    } else {
        texture = new MTexture();
        texture->setName(name);
        m_textures.append(texture);
        m_textureNames.append(QPoint(t.col, t.line));
        ++m_textureCount;
    }
    expect(StringKind);
    if (texture)
        texture->setFileName(unquoted(t));
    // Options of a texture over the limit are parsed into this one and dropped.
    MTexture dropped;
    while (isSamplingOption(la.kind))
        TextureOption(texture ? texture : &dropped);
}

void Parser::TextureOption(MTexture *texture)
{
    Sampling sampling;
    // Starts from the texture's current values, so any setting the option leaves alone keeps what
    // earlier options gave it.
    sampling.minFilter = texture->minFilter();
    sampling.magFilter = texture->magFilter();
    sampling.wrapS = texture->wrapS();
    sampling.wrapT = texture->wrapT();
    SamplingOption(&sampling);
    texture->setMinFilter(sampling.minFilter);
    texture->setMagFilter(sampling.magFilter);
    texture->setWrapS(sampling.wrapS);
    texture->setWrapT(sampling.wrapT);
}

} // namespace params
