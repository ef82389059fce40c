/*
 * Checks MShader: its defaults, how a source splits into sections marked by "@name" lines, and
 * what parseParams compiles from those sections (parameters, options, user textures, errors and
 * warnings). It also checks the fragment built from that state against golden files, and covers
 * signals, reset, copy and file naming. parseParams keeps its compiled state for as long as the
 * source text stays the same, so repeated calls hand back the same MField objects. set_source with
 * different text drops that state and the valid flag. Golden files hold frame marks in place of
 * the standard header and footer, and the marks are expanded here before comparing.
 */
#include "mfield.h"
#include "mfolders.h"
#include "mparamlist.h"
#include "mshader.h"
#include "mtesteffectsources.h"
#include "mtestfolder.h"
#include "mtexture.h"
#include "mutility.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// Frames of the fragment, standing for the lines of the header and footer
// resources in the expected files.
const QString kHeaderMark = QStringLiteral("#frame header");
// Each mark is matched against a whole golden line, so an indented mark or one with trailing
// blanks stays as plain text.
const QString kFooterMark = QStringLiteral("#frame footer");

// The lines of a frame resource, whatever its line ends.
QStringList frameLines(const QString &path)
{
    QFile file(path);
    // A resource that can't be opened becomes a single line that names it, so the comparison fails
    // and shows the path rather than quietly dropping the frame.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("missing frame ") + path};
    // Splitting on CRLF or LF lets a resource with either kind of line end match golden text that
    // uses '\n'.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\\r\\n|\\n")));
    // A resource ending in a line break splits into a trailing empty entry; for example "a\nb\n"
    // gives ["a","b",""]. Dropping that entry puts the golden's next line straight after the
    // frame. split always returns at least one entry, so last() is never called on an empty list.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The expected fragment: the golden file with its frame marks replaced by
// the frame of the shader's type.
QString expectedFragment(const QString &name, int type)
{
    QString golden;
    // Like frameLines, a missing file becomes text that names the path, so the mismatch says what
    // is missing.
    if (!MUtility::readTextFile(golden, MTestEffectSources::goldenPath(name, type)))
        return QStringLiteral("missing golden file ") + MTestEffectSources::goldenPath(name, type);
    // Every type other than EffectShader takes the brush frames.
    const QString kind = type == MShader::EffectShader ? QStringLiteral("effect") : QStringLiteral("brush");
    QStringList lines;
    for (const QString &line : golden.split(QLatin1Char('\n'))) {
        if (line == kHeaderMark)
            lines << frameLines(QStringLiteral(":/shaders/std_%1_header_frag.glsl").arg(kind));
        else if (line == kFooterMark)
            lines << frameLines(QStringLiteral(":/shaders/std_%1_footer_frag.glsl").arg(kind));
        else
            lines << line;
    }
    // The lines are joined without a final line break, the same shape goodFragments requires of
    // the built fragment.
    return lines.join(QLatin1Char('\n'));
}

QString describe(const MField *field)
{
    // Produces "name:type=value" using QMetaType's name for the type, so a float parameter shows
    // up as, for example, "radius:double=4".
    return QStringLiteral("%1:%2=%3").arg(QString::fromUtf8(field->name()), QString::fromLatin1(QMetaType::typeName(field->type())),
                                          field->value().toString());
}

QStringList describeParams(const MShader &shader)
{
    QStringList list;
    for (int i = 0; i < shader.paramCount(); ++i)
        list << describe(shader.paramAt(i));
    return list;
}

QStringList textureNames(const MShader &shader)
{
    QStringList names;
    for (int i = 0; i < shader.textureCount(); ++i)
        names << QString::fromUtf8(shader.texture(i)->name());
    return names;
}

} // namespace

class TestMShader : public QObject
{
    Q_OBJECT

private slots:
    void newShader()
    {
        MShader shader;
        // A fresh id passes the library's id check, is already upper case, and differs from
        // another new shader's id.
        QVERIFY(MParamList::isItemId(shader.id()));
        QCOMPARE(shader.id(), shader.id().toUpper());
        QVERIFY(shader.id() != MShader().id());
        QCOMPARE(shader.source(), QStringLiteral("@main"));
        QCOMPARE(shader.type(), int(MShader::EffectShader));
        QCOMPARE(shader.minFilter(), 0x2703); // GL_LINEAR_MIPMAP_LINEAR
        QCOMPARE(shader.magFilter(), 0x2601); // GL_LINEAR
        QCOMPARE(shader.wrapS(), 0x812F);     // GL_CLAMP_TO_EDGE
        QCOMPARE(shader.wrapT(), 0x812F);
        QVERIFY(!shader.isValid());
        // A new shader starts with the textures flagged as modified, so whoever loads textures
        // handles them on first use.
        QVERIFY(shader.texturesModified());
        // Without an image of its own it shows the shared one.
        QCOMPARE(shader.preview().size(), QSize(64, 64));
        // The shared preview is 64x64 and is returned until an image of the shader's own is set.
        QCOMPARE(shader.preview(), MShader::defaultPreview());
        QImage own(8, 8, QImage::Format_ARGB32);
        own.fill(Qt::red);
        shader.set_preview(own);
        QCOMPARE(shader.preview(), own);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one section") << "@main\nf_color = v_color;" << "main" << QStringList{"f_color = v_color;"};
        // Lines that come before any mark are not part of any section.
        QTest::newRow("text before the first section belongs to none") << "a;\n@params\nb;" << "params" << QStringList{"b;"};
        QTest::newRow("a section ends at the next") << "@main\na;\n@functions\nb;" << "main" << QStringList{"a;"};
        QTest::newRow("names in any case") << "@MAIN\na;\n@Main\nb;" << "main" << QStringList{"a;", "b;"};
        QTest::newRow("requested name trimmed, any case") << "@main\na;" << " MAIN " << QStringList{"a;"};
        QTest::newRow("a repeated section is joined in order") << "@main\na;\n@params\nx;\n@main\nb;" << "main"
                                                               << QStringList{"a;", "b;"};
        QTest::newRow("an indented mark opens a section") << "  \t@main  \na;" << "main" << QStringList{"a;"};
        QTest::newRow("lines lose their indentation") << "@main\n    a;\n\tb;  " << "main" << QStringList{"a;", "b;"};
        // The split keeps empty lines, including the trailing ones.
        QTest::newRow("empty lines are kept") << "@main\n\na;\n\n" << "main" << QStringList{"", "a;", "", ""};
        QTest::newRow("a final line break is an empty line") << "@main\n" << "main" << QStringList{""};
        QTest::newRow("a mark with nothing after it") << "@main" << "main" << QStringList();
        // '\r' is stripped together with the other trailing blanks, so a CRLF source yields the
        // same lines as an LF one.
        QTest::newRow("carriage returns go with the blanks") << "@main\r\na;\r\n\r\nb;" << "main"
                                                             << QStringList{"a;", "", "b;"};
        // A mark opens a section only when "@" is followed directly by the whole name and nothing
        // else but blanks; these three rows each break that rule.
        QTest::newRow("something after the name") << "@main // body\na;" << "main" << QStringList();
        QTest::newRow("a blank before the name") << "@ main\na;" << "main" << QStringList();
        QTest::newRow("a longer name") << "@mainly\na;" << "main" << QStringList();
        QTest::newRow("a lone @ closes the section") << "@main\na;\n@\nb;" << "main" << QStringList{"a;"};
        // A lone "@" opens the section whose name is empty, which also closes the one before it.
        QTest::newRow("a lone @ opens the nameless section") << "@main\na;\n@\nb;" << "" << QStringList{"b;"};
        QTest::newRow("no such section") << "@main\na;" << "params" << QStringList();
    }

    void sections()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        MShader shader;
        shader.set_source(source);
        QCOMPARE(shader.sectionLines(name), lines);
    }

    void compiledOncePerSource()
    {
        MShader shader;
        shader.set_source(QStringLiteral("@params\nfloat radius = 2;\n@main\n"));
        // Parsing twice and getting the same MField pointer shows the first compilation was kept
        // rather than redone.
        QVERIFY(shader.parseParams());
        MField *radius = shader.paramAt(0);
        QVERIFY(radius);
        QCOMPARE(shader.param("radius"), radius);
        // Compiled state is kept: the same objects, even through building.
        QVERIFY(shader.parseParams());
        bool ok = false;
        QVERIFY(!shader.buildFragmentSource(&ok).isEmpty());
        QVERIFY(ok);
        QCOMPARE(shader.paramAt(0), radius);
        // Setting the same text changes nothing.
        shader.set_source(shader.source());
        QVERIFY(shader.parseParams());
        QCOMPARE(shader.paramAt(0), radius);
        // Another text is compiled again.
        shader.set_source(QStringLiteral("@params\nfloat width = 3 max = 10;\nfloat radius = 4 max = 10;"));
        QVERIFY(shader.parseParams());
        QCOMPARE(describeParams(shader), (QStringList{"width:double=3", "radius:double=4"}));
        QCOMPARE(shader.param("radius"), shader.paramAt(1));
        // Names are looked up case-sensitively, and indexes outside 0..paramCount-1 give null.
        QVERIFY(!shader.param("Radius"));
        QVERIFY(!shader.paramAt(2));
        QVERIFY(!shader.paramAt(-1));
    }

    void failedCompilationsKeepTheParameters_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QStringList>("params"); // after the failure
        // A parameter error leaves the previously compiled "old" parameter in place.
        QTest::newRow("parameter error") << "@params\nfloat x = ;" << "Errors during parameters compilation:\n"
                                         << QStringList{"old:double=1"};
        QTest::newRow("parameter error on a later line") << "@params\nint a;\n\nfloat b\nfloat c;"
                                                         << "Errors during parameters compilation:\n"
                                                         << QStringList{"old:double=1"};
        // When the parameters compile but the options fail, the new parameters are already in
        // place.
        QTest::newRow("option error: the new parameters stay")
            << "@params\nint a = 2 max = 5;\n@options\nmin filter = repeat;" << "Errors during options compilation:\n"
            << QStringList{"a:int=2"};
        // The failed compile's text holds only errors; the warning about the missing texture file
        // is not included.
        QTest::newRow("option error replaces texture warnings")
            << "@params\ntexture t '/no/such/file.png';\n@options\nwraps = nearest;"
            << "Errors during options compilation:\n" << QStringList();
    }

    void failedCompilationsKeepTheParameters()
    {
        QFETCH(QString, source);
        QFETCH(QString, errorText);
        QFETCH(QStringList, params);
        MShader shader;
        // Compiling a known source first makes it visible which parameters survive the failure.
        shader.set_source(QStringLiteral("@params\nfloat old = 1;"));
        QVERIFY(shader.parseParams());
        shader.set_source(source);
        QVERIFY(!shader.parseParams());
        QVERIFY2(shader.errorText().startsWith(errorText), qPrintable(shader.errorText()));
        QVERIFY(shader.errorText().contains(QLatin1String("\n-- line ")));
        QVERIFY(!shader.errorText().contains(QLatin1String("Warning")));
        QCOMPARE(describeParams(shader), params);
        bool ok = true;
        // After a failure, building returns an empty string and reports false through ok.
        QCOMPARE(shader.buildFragmentSource(&ok), QString());
        QVERIFY(!ok);
        // Still not compiled: every attempt compiles again, until the source is mended.
        QVERIFY(!shader.parseParams());
        shader.set_source(QStringLiteral("@params\nfloat mended = 2 max = 3;"));
        QVERIFY(shader.parseParams());
        QCOMPARE(shader.errorText(), QString());
        QCOMPARE(describeParams(shader), QStringList{"mended:double=2"});
    }

    void errorLines()
    {
        MShader shader;
        shader.set_source(QStringLiteral("@params\nint a\nfloat b;"));
        QVERIFY(!shader.parseParams());
        QCOMPARE(shader.errorText(), QStringLiteral("Errors during parameters compilation:\n-- line 3 col 1: \";\" expected"));
        // firstError is the first message without its "-- " prefix, and firstErrorLine is the line
        // number read from it.
        QCOMPARE(shader.firstError(), QStringLiteral("line 3 col 1: \";\" expected"));
        QCOMPARE(shader.firstErrorLine(), 3);
        shader.set_source(QStringLiteral("@options\nmin filter = linear"));
        QVERIFY(!shader.parseParams());
        // "min filter = linear" is 19 characters long, so the missing ";" is reported at column
        // 20, just past the end of the line.
        QCOMPARE(shader.errorText(), QStringLiteral("Errors during options compilation:\n-- line 2 col 20: \";\" expected"));
        QCOMPARE(shader.firstErrorLine(), 2);
    }

    // Every line of a source is read by a section's reader, or said.
    void unreadText_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("everyLineRead");
        const QString sections = "Errors in the sections of the source:\n";
        const QString known = " (the sections are @params, @options, @functions and @main)";
        // A source with no marks at all fails, with its first line quoted and everyLineRead false.
        QTest::newRow("no section at all") << "hello world this is not glsl {{{ ;;; )))" << false
                                           << sections + "-- line 1 col 1: text outside every section is read by "
                                                         "nothing: \"hello world this is not glsl {{{ ;;; )))\""
                                           << false;
        QTest::newRow("misspelled main") << "@params\nint levels = 2;\n@mainf_color = vec4(1.0);" << false
                                         << sections + "-- line 3 col 1: unknown section \"@mainf_color = vec4(1.0);\"" + known
                                         << true;
        // The column counts the two leading blanks, so the mark sits at column 3.
        QTest::newRow("misspelled params, indented") << "  @paramsint levels = 'abc';\n@main\nf_color = vec4(1.0);"
                                                     << false
                                                     << sections + "-- line 1 col 3: unknown section \"@paramsint levels "
                                                                   "= 'abc';\"" + known
                                                     << true;
        QTest::newRow("a lone @") << "@main\nf_color = vec4(1.0);\n@\nx;" << false
                                  << sections + "-- line 3 col 1: unknown section \"@\"" + known << true;
        QTest::newRow("every unknown name") << "@ main\n@main // body" << false
                                            << sections + "-- line 1 col 1: unknown section \"@ main\"" + known
                                                   + "\n-- line 2 col 1: unknown section \"@main // body\"" + known
                                            << true;
        QTest::newRow("text first, no body") << "\n  tint\nmore\n@params\nfloat a;\n@main\n\n" << false
                                             << sections + "-- line 2 col 3: text outside every section is read by "
                                                           "nothing: \"tint\""
                                             << false;
        // Once a body exists, stray text is only a warning: parsing succeeds but not every line is
        // read.
        QTest::newRow("text first, with a body: a warning")
            << "// tint\n@main\nf_color = vec4(1.0);" << true
            << "Warning: line 1 col 1: text outside every section is read by nothing: \"// tint\"" << false;
        // Several warnings are joined with '\n', in the order they were found.
        QTest::newRow("warnings on lines of their own")
            << "// x\n@params\ntexture t '/no/such/file.png';\n@main\nf_color = vec4(1.0);" << true
            << "Warning: line 1 col 1: text outside every section is read by nothing: \"// x\"\n"
               "Warning: texture file doesn't exist: /no/such/file.png"
            << false;
        // Blank lines before the first mark are not unread text, and the order of sections doesn't
        // matter.
        QTest::newRow("names in any case, blank lines first") << "\n \t\n@MAIN\nf_color = vec4(1.0);\n@Params\n" << true
                                                              << "" << true;
        QTest::newRow("no body, nothing outside") << "@params\nfloat a;" << true << "" << true;
    }

    void unreadText()
    {
        QFETCH(QString, source);
        QFETCH(bool, parses);
        MShader shader;
        shader.set_source(source);
        QCOMPARE(shader.parseParams(), parses);
        QTEST(shader.errorText(), "errorText");
        QTEST(shader.everyLineRead(), "everyLineRead");
        // built starts out opposite to the expected value, which proves buildFragmentSource writes
        // the flag.
        bool built = !parses;
        shader.buildFragmentSource(&built);
        QCOMPARE(built, parses);
    }

    void userTextures()
    {
        MTestFolder folder;
        const QString present = folder.writeFile(QStringLiteral("wood.png"), "png");
        // A directory named like an image should count as a missing file, as the warnings below
        // show.
        QDir().mkpath(folder.filePath(QStringLiteral("folder.png")));
        MShader shader;
        shader.set_source(QStringLiteral("@params\n"
                                         "texture a '%1';\n"
                                         "texture b '$INSTALLATIONPATH$/missing one.png' mag filter = nearest;\n"
                                         "texture c '%2';\n"
                                         "texture d '%3';\n")
                              .arg(present, folder.filePath(QStringLiteral("gone.png")),
                                   folder.filePath(QStringLiteral("folder.png"))));
        QVERIFY(shader.parseParams());
        QCOMPARE(textureNames(shader), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(!shader.texture(4));
        QVERIFY(!shader.texture(-1));
        // The filter option written on texture b's line lands on that texture.
        QCOMPARE(shader.texture(1)->magFilter(), 0);
        // Names stay as written, path variables and all; only the warnings expand them.
        QCOMPARE(shader.texture(1)->fileName(), QStringLiteral("$INSTALLATIONPATH$/missing one.png"));
        const QString warning = QStringLiteral("Warning: texture file doesn't exist: ");
        // One warning per missing file, in declaration order. $INSTALLATIONPATH$ is expanded to
        // the application directory only in the warning text, and the existing file a gives no
        // warning.
        QCOMPARE(shader.errorText(), warning + QCoreApplication::applicationDirPath() + QStringLiteral("/missing one.png")
                                         + QLatin1Char('\n') + warning + folder.filePath(QStringLiteral("gone.png"))
                                         + QLatin1Char('\n') + warning + folder.filePath(QStringLiteral("folder.png")));
        QVERIFY(shader.texturesModified());

        // The engine clears the flag once it has loaded the images; a source
        // without textures compiles with the flag down.
        shader.setTexturesModified(false);
        // Compiling the same source again after the flag was cleared does not raise it again.
        QVERIFY(shader.parseParams());
        QVERIFY(!shader.texturesModified());
        shader.set_source(QStringLiteral("@params\nfloat x;"));
        QVERIFY(shader.parseParams());
        QCOMPARE(shader.textureCount(), 0);
        QVERIFY(!shader.texturesModified());
        QCOMPARE(shader.errorText(), QString());
    }

    void options_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QVector<int>>("values"); // min, mag, wrap s, wrap t
        // With no options, the values are the defaults checked in newShader.
        QTest::newRow("none") << "" << QVector<int>{0x2703, 0x2601, 0x812F, 0x812F};
        QTest::newRow("nearest") << "min filter = nearest; mag filter = nearest;"
                                 << QVector<int>{0x2600, 0x2600, 0x812F, 0x812F};
        QTest::newRow("wraps") << "wraps = repeat; wrapt = mirroredrepeat;" << QVector<int>{0x2703, 0x2601, 0x2901, 0x8370};
        // Option names and values are accepted in any case. The mirror clamp wrap leaves wrap t at
        // 0x812F, the same value as the default.
        QTest::newRow("border and the wrap OpenGL 3.3 lacks") << "WRAPS = CLAMPTOBORDER; wrapt = mirrorclamptoedge;"
                                                              << QVector<int>{0x2703, 0x2601, 0x812D, 0x812F};
        QTest::newRow("the later option wins") << "min filter = nearestmipmapnearest; min filter = linearmipmapnearest;"
                                               << QVector<int>{0x2701, 0x2601, 0x812F, 0x812F};
    }

    void options()
    {
        QFETCH(QString, options);
        QFETCH(QVector<int>, values);
        MShader shader;
        // Zeroing all four first shows that compiling writes every one of them, with defaults
        // where an option is absent, as the "none" row confirms.
        shader.set_minFilter(0);
        shader.set_magFilter(0);
        shader.set_wrapS(0);
        shader.set_wrapT(0);
        // The spies count change signals, and compiling must set the filters and wraps without
        // emitting any.
        QSignalSpy minSpy(&shader, &MShader::minFilterChanged);
        QSignalSpy wrapSpy(&shader, &MShader::wrapSChanged);
        shader.set_source(QStringLiteral("@options\n") + options);
        QVERIFY(shader.parseParams());
        QCOMPARE((QVector<int>{shader.minFilter(), shader.magFilter(), shader.wrapS(), shader.wrapT()}), values);
        // Compiling is no edit of the properties.
        QCOMPARE(minSpy.count(), 0);
        QCOMPARE(wrapSpy.count(), 0);
    }

    void sourceEditsNeedANewCompilation()
    {
        MShader shader;
        // New text clears the valid flag without emitting isValidChanged; the same text keeps it
        // set and emits no sourceChanged.
        shader.setIsValid(true);
        QSignalSpy validSpy(&shader, &MShader::isValidChanged);
        QSignalSpy sourceSpy(&shader, &MShader::sourceChanged);
        shader.set_source(QStringLiteral("@main\nf_color = vec4(1.0);"));
        QVERIFY(!shader.isValid());
        QCOMPARE(validSpy.count(), 0);
        QCOMPARE(sourceSpy.count(), 1);
        shader.setIsValid(true);
        shader.set_source(shader.source());
        QVERIFY(shader.isValid());
        QCOMPARE(sourceSpy.count(), 1);
    }

    void resetStartsAfresh()
    {
        MShader shader;
        shader.set_source(QStringLiteral("@params\nfloat x;\ntexture t 'none';\n@options\nmin filter = nearest;"));
        QVERIFY(shader.parseParams());
        shader.set_group(QStringLiteral("g"));
        shader.set_description(QStringLiteral("d"));
        shader.set_type(MShader::BrushShader);
        shader.set_preview(QImage(4, 4, QImage::Format_ARGB32));
        shader.setIsValid(true);
        shader.setTexturesModified(false);
        const QString id = shader.id();
        QSignalSpy sourceSpy(&shader, &MShader::sourceChanged);
        QSignalSpy groupSpy(&shader, &MShader::groupChanged);
        QSignalSpy idSpy(&shader, &MShader::idChanged);
        QSignalSpy validSpy(&shader, &MShader::isValidChanged);

        // reset gives a new id and default values but emits only sourceChanged, even though the
        // group, id and valid flag all change.
        shader.reset();
        QVERIFY(shader.id() != id);
        QVERIFY(MParamList::isItemId(shader.id()));
        QCOMPARE(shader.group(), QString());
        QCOMPARE(shader.description(), QString());
        QCOMPARE(shader.type(), int(MShader::EffectShader));
        QCOMPARE(shader.source(), QStringLiteral("@main"));
        QCOMPARE(shader.minFilter(), 0x2703);
        QCOMPARE(shader.paramCount(), 0);
        QCOMPARE(shader.textureCount(), 0);
        QVERIFY(!shader.isValid());
        QVERIFY(shader.texturesModified());
        QCOMPARE(shader.preview(), MShader::defaultPreview());
        QCOMPARE(sourceSpy.count(), 1);
        QCOMPARE(groupSpy.count() + idSpy.count() + validSpy.count(), 0);

        // A reset shader that already had the source "@main" still announces it.
        shader.reset();
        QCOMPARE(sourceSpy.count(), 2);
    }

    // copy takes over the original's properties, preview and validity but keeps its own id. It
    // gets its own MField objects with equal values, and the textures are rebuilt only when the
    // copy first builds.
    void copyTakesAllButTheId()
    {
        MShader original;
        original.set_group(QStringLiteral("color"));
        original.set_description(QStringLiteral("tint"));
        original.set_type(MShader::BrushShader);
        original.set_source(MTestEffectSources::source(QStringLiteral("everything")));
        QVERIFY(original.parseParams());
        original.setIsValid(true);
        QImage preview(4, 4, QImage::Format_ARGB32);
        preview.fill(Qt::green);
        original.set_preview(preview);

        MShader copy;
        copy.set_source(QStringLiteral("@params\ntexture old 'x';"));
        // The copy is compiled first with a texture of its own, so it can be checked that copy()
        // discards it.
        QVERIFY(copy.parseParams());
        const QString id = copy.id();
        copy.copy(&original);
        QCOMPARE(copy.id(), id);
        QCOMPARE(copy.group(), original.group());
        QCOMPARE(copy.description(), original.description());
        QCOMPARE(copy.type(), original.type());
        QCOMPARE(copy.source(), original.source());
        QCOMPARE(copy.magFilter(), original.magFilter());
        QCOMPARE(copy.preview(), preview);
        QVERIFY(copy.isValid());
        QCOMPARE(describeParams(copy), describeParams(original));
        for (int i = 0; i < copy.paramCount(); ++i)
            QVERIFY(copy.paramAt(i) != original.paramAt(i));
        QCOMPARE(copy.param("tint")->value().value<QColor>(), QColor(255, 128, 0));
        QCOMPARE(copy.param("mode")->label(), QStringLiteral("Mode"));
        // Its textures come back with the first use, as the original's.
        QCOMPARE(copy.textureCount(), 0);
        bool ok = false;
        // The original is built with a null ok pointer, which buildFragmentSource accepts.
        QCOMPARE(copy.buildFragmentSource(&ok), original.buildFragmentSource(nullptr));
        QVERIFY(ok);
        QCOMPARE(textureNames(copy), textureNames(original));
        QVERIFY(copy.texturesModified());
    }

    void uniformTypes_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("uniform");
        QTest::newRow("float") << "float x = 1;" << "uniform float x;";
        QTest::newRow("float with a bool value") << "float x = true;" << "uniform float x;";
        QTest::newRow("int") << "int x = 1;" << "uniform int x;";
        QTest::newRow("bool") << "bool x = false;" << "uniform bool x;";
        QTest::newRow("color") << "color x = rgb(1, 2, 3);" << "uniform vec4 x;";
        QTest::newRow("enum") << "enum x enum values = 0 'a';" << "uniform int x;";
        QTest::newRow("keyword in capitals, name as written") << "FLOAT Radius;" << "uniform float Radius;";
        QTest::newRow("texture") << "texture Paper 'none';" << "uniform sampler2D Paper;";
    }

    void uniformTypes()
    {
        QFETCH(QString, declaration);
        QFETCH(QString, uniform);
        MShader shader;
        shader.set_source(QStringLiteral("@params\n") + declaration);
        bool ok = false;
        const QStringList lines = shader.buildFragmentSource(&ok).split(QLatin1Char('\n'));
        QVERIFY(ok);
        // Only the one declaration: the frames use none of these names.
        const QRegularExpression declared(QStringLiteral("^uniform \\S+ (x|Radius|Paper);$"));
        QCOMPARE(lines.filter(declared), QStringList{uniform});
    }

    void goldenFragments_data()
    {
        // Among them: a new source, one using every parameter type and as many
        // user textures as allowed, an empty main (the default body) and a
        // main of one empty line (a lone tab).
        MTestEffectSources::addRows();
    }

    void goldenFragments()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, source);
        MShader shader;
        shader.set_type(type);
        shader.set_source(source);
        bool ok = false;
        const QString fragment = shader.buildFragmentSource(&ok);
        QVERIFY(ok);
        const QString expected = expectedFragment(name, type);
        if (fragment != expected) {
            const QStringList actualLines = fragment.split(QLatin1Char('\n'));
            const QStringList expectedLines = expected.split(QLatin1Char('\n'));
            for (int i = 0; i < qMax(actualLines.size(), expectedLines.size()); ++i)
                QCOMPARE(actualLines.value(i, QStringLiteral("<none>")), expectedLines.value(i, QStringLiteral("<none>")));
        }
        QCOMPARE(fragment, expected);
        // The fragment must not end with a line break.
        QVERIFY(!fragment.endsWith(QLatin1Char('\n')));
    }

    void fileNameFollowsTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name"); // empty: no file
        // A braced id gives a lower-case file name ending in ".kxs" inside the user shaders
        // directory.
        QTest::newRow("braced id") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << "{6f9619ff-8b86-d011-b42d-00c04fc964ff}.kxs";
        // An id shaped like a path, or an empty id, gives no file name, and both save and load
        // fail.
        QTest::newRow("climbing out") << "../../x" << "";
        QTest::newRow("absolute") << "/tmp/x" << "";
        QTest::newRow("empty") << "" << "";
    }

    void fileNameFollowsTheId()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        MShader shader;
        shader.set_id(id);
        QCOMPARE(shader.fileName(), name.isEmpty() ? QString() : MFolders::shadersDirectory(MFolders::UserPath) + name);
        if (name.isEmpty()) {
            QVERIFY(!shader.save());
            QVERIFY(!shader.load());
        }
    }
};

QTEST_GUILESS_MAIN(TestMShader)
#include "tst_mshader.moc"
