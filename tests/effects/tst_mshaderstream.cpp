/*
 * Round-trips MShader through MShaderStream's JSON files and checks what reading does with good,
 * partial, malformed and unreadable input. Each test builds its files in a fresh MTestFolder, then
 * writes or loads through MShaderStream or MShader::load. It then compares the shader's fields,
 * its change signals, or the messages caught by MTestLogWatch. Each data-driven test pairs with a
 * `_data` table of the same name, so it runs once per row with that row's columns. The helpers in
 * the anonymous namespace parse written bytes and flatten a shader's fields into one comparable
 * string.
 */
#include "mshader.h"
#include "mshaderstream.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestpng.h"
#include "mutility.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// Braced id in upper case; writtenFile stores a lower-cased, space-padded copy and expects exactly
// this form in the file, so the writer is expected to trim and upper-case ids.
const QString kId = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// Invalid JSON or a non-object top level yields an empty QJsonObject, so later key checks fail
// cleanly instead of reading garbage.
QJsonObject readJson(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// The shader's stored state, to tell whether a read changed it.
QString state(const MShader &shader)
{
    // The preview is compared by its cacheKey, so replacing the image shows up without comparing
    // pixels; joining with '|' makes two states equal only when every listed field matches.
    return QStringList{shader.id(), shader.group(), shader.description(), shader.source(), QString::number(shader.type()),
                       QString::number(shader.preview().cacheKey())}
        .join(QLatin1Char('|'));
}
} // namespace

// QTest runs each private slot, and a slot X that has an X_data slot runs once per row of that
// table.
class TestMShaderStream : public QObject
{
    Q_OBJECT

private slots:
    void writeThenRead_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("type");
        QTest::newRow("new source") << "@main" << 0;
        QTest::newRow("brush engine") << "@main\nf_color = v_color;\n" << 1;
        // An empty source must come back empty, not as the "@main" a new shader starts with.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("non-ASCII text")
            << QStringLiteral("@params\nfloat r = 1 'Größe ½ — 半径 🖌';\n@main\n// crème brûlée, Ωμέγα\n") << 0;
        // CR LF, lone CR, blank lines, tabs and surrounding spaces must all survive unchanged, so
        // neither writer nor reader may normalise line ends or trim the source.
        QTest::newRow("CRLF line ends") << "@params\r\nfloat x;\r\n@main\r\n\tf_color = v_color;\r\n\r\n" << 1;
        QTest::newRow("lone carriage returns and blanks") << "  @main \r\r  x;  \n\n\n" << 0;
        // The explicit length 8 covers the whole literal and the NUL is appended as QChar(0);
        // unlike checkedReading, the default unchecked stream must keep control characters and
        // NUL.
        QTest::newRow("control characters and NUL") << QString(QString::fromUtf8("@main\n\x01\x7f", 8) + QChar(0) + QStringLiteral("end")) << 0;
    }

    void writeThenRead()
    {
        QFETCH(QString, source);
        QFETCH(int, type);
        MTestFolder folder;
        MShader written;
        written.set_id(kId);
        written.set_group(QStringLiteral("color"));
        written.set_description(QStringLiteral("tint"));
        written.set_source(source);
        written.set_type(type);
        // One differing pixel on a solid fill, so a lossy or resampled preview fails the
        // comparison below.
        QImage preview(16, 16, QImage::Format_ARGB32);
        preview.fill(QColor(10, 200, 30, 255));
        preview.setPixel(3, 4, qRgba(1, 2, 3, 255));
        written.set_preview(preview);
        const QString path = folder.filePath(QStringLiteral("shader.kxs"));
        QVERIFY(MShaderStream(&written).saveToJsonFile(path));

        MShader read;
        QVERIFY(MShaderStream(&read).loadFromJsonFile(path));
        QCOMPARE(read.source(), source);
        QCOMPARE(read.source().toUtf8(), source.toUtf8());
        QCOMPARE(read.id(), kId);
        QCOMPARE(read.group(), QStringLiteral("color"));
        QCOMPARE(read.description(), QStringLiteral("tint"));
        QCOMPARE(read.type(), type);
        // The read image may come back in another format, so it is converted before comparing with
        // the ARGB32 original.
        QCOMPARE(read.preview().convertToFormat(QImage::Format_ARGB32), preview);
        // Parameters come from the source alone.
        QCOMPARE(read.buildFragmentSource(nullptr), written.buildFragmentSource(nullptr));
    }

    // Checks the bytes on disk: trimmed names, normalised id, Base64 source, indentation and key
    // order, and a stored preview even when none was set.
    void writtenFile()
    {
        MTestFolder folder;
        MShader shader;
        shader.set_id(QStringLiteral(" ") + kId.toLower() + QStringLiteral(" "));
        shader.set_group(QStringLiteral("  Color "));
        shader.set_description(QStringLiteral(" My Tint\t"));
        shader.set_source(QStringLiteral("@main\né"));
        const QString path = folder.filePath(QStringLiteral("shader.kxs"));
        QVERIFY(MShaderStream(&shader).saveToJsonFile(path));
        const QByteArray bytes = folder.readFile(QStringLiteral("shader.kxs"));
        // Indented, keys in order.
        QVERIFY(bytes.startsWith("{\n    \"description\": \"My Tint\",\n    \"group\": \"Color\",\n    \"id\": \""));
        const QJsonObject json = readJson(bytes);
        // QJsonObject::keys is sorted, so this checks the exact key set; the order in the file is
        // checked by the startsWith above.
        QCOMPARE(json.keys(), (QStringList{"description", "group", "id", "preview", "source", "type"}));
        // The padding spaces are trimmed and the lower-cased id is written back upper case.
        QCOMPARE(json.value(QStringLiteral("id")).toString(), kId);
        // The source is stored as Base64 of its UTF-8 bytes, not as raw JSON text.
        QCOMPARE(json.value(QStringLiteral("source")).toString(), QStringLiteral("QG1haW4Kw6k="));
        // The -1 fallback makes a missing or non-integer type fail instead of passing as 0.
        QCOMPARE(json.value(QStringLiteral("type")).toInt(-1), 0);
        // A shader without its own preview is stored with the shared one.
        QCOMPARE(MUtility::imageFromJson(json.value(QStringLiteral("preview"))).convertToFormat(QImage::Format_RGB32),
                 MShader::defaultPreview().convertToFormat(QImage::Format_RGB32));

        // Read back, library names come in lower case.
        MShader read;
        QVERIFY(read.load(path));
        // Written as "Color" and "My Tint", the names load lower-cased; the tab was already
        // trimmed on write.
        QCOMPARE(read.group(), QStringLiteral("color"));
        QCOMPARE(read.description(), QStringLiteral("my tint"));
    }

    // Each row is a hand-written file and the fields expected after MShader::load, joined with '|'
    // in the order given by the column comment.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // id|group|description|source|type

        QTest::newRow("everything") << QByteArray("{\"id\":\"{6f9619ff-8b86-d011-b42d-00c04fc964ff}\",\"group\":\"Filters\","
                                                  "\"description\":\"BLUR\",\"source\":\"QG1haW4=\",\"type\":1}")
                                    << kId + "|filters|blur|@main|1";
        // An empty object still loads: group and description fall back to "basics" and "brush
        // shader", type to 0, and id and source come out empty.
        QTest::newRow("nothing but an object") << QByteArray("{}") << "|basics|brush shader||0";
        // Blank names are not replaced by defaults: " " stays, and " A " is only lower-cased, so
        // trimming happens on write, not on read.
        QTest::newRow("blank names are kept as read") << QByteArray("{\"group\":\" \",\"description\":\" A \"}")
                                                      << "| | a ||0";
        // A type that is fractional, text, or beyond int range (this row and the next two) is
        // ignored and 0 is kept.
        QTest::newRow("type not a whole number") << QByteArray("{\"type\":1.5}") << "|basics|brush shader||0";
        QTest::newRow("type as text") << QByteArray("{\"type\":\"1\"}") << "|basics|brush shader||0";
        QTest::newRow("type too large") << QByteArray("{\"type\":1e300}") << "|basics|brush shader||0";
        // Only whole-number form is checked, not sign: -2 is kept as read.
        QTest::newRow("type negative") << QByteArray("{\"type\":-2}") << "|basics|brush shader||-2";
        // An unreadable or non-string source gives an empty source on this unchecked path, not a
        // failed load.
        QTest::newRow("source not Base64") << QByteArray("{\"source\":\"@@@\"}") << "|basics|brush shader||0";
        QTest::newRow("source not text") << QByteArray("{\"source\":12}") << "|basics|brush shader||0";
        QTest::newRow("other keys ignored") << QByteArray("{\"version\":3,\"params\":[1]}") << "|basics|brush shader||0";
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        MTestFolder folder;
        const QString path = folder.writeFile(QStringLiteral("x.kxs"), json);
        MShader shader;
        // A non-default preview, so the test can tell whether load replaced it.
        QImage own(2, 2, QImage::Format_ARGB32);
        own.fill(Qt::blue);
        shader.set_preview(own);
        QSignalSpy sourceSpy(&shader, &MShader::sourceChanged);
        QVERIFY(shader.load(path));
        QCOMPARE(QStringList({shader.id(), shader.group(), shader.description(), shader.source(),
                              QString::number(shader.type())})
                     .join(QLatin1Char('|')),
                 expected);
        // No usable preview in the file: the shader keeps its own.
        QCOMPARE(shader.preview(), own);
        // sourceChanged fires only when the loaded source differs from the starting "@main": never
        // for the "everything" row, once for every row ending with an empty source.
        QCOMPARE(sourceSpy.count(), shader.source() == QLatin1String("@main") ? 0 : 1);
    }

    // A file from elsewhere is read whole or refused, with the reason.
    void checkedReading_data()
    {
        QTest::addColumn<QByteArray>("source"); // the "source" value as written in the file
        QTest::addColumn<QString>("error");     // empty: read
        QTest::newRow("text") << QByteArray("\"QG1haW4Kw6k=\"") << "";
        // An empty column leaves the "source" key out of the file entirely.
        QTest::newRow("no source") << QByteArray() << "it has no source";
        QTest::newRow("not Base64") << QByteArray("\"!!!notbase64\"") << "its source is not valid Base64";
        // One stray character inside otherwise valid Base64 refuses the whole value, so decoding
        // is strict.
        QTest::newRow("Base64 with a stray character") << QByteArray("\"QG1h*aW4=\"") << "its source is not valid Base64";
        QTest::newRow("not UTF-8") << "\"" + QByteArray("@main\n\xff\xfe\x80").toBase64() + "\"" << "its source is not text";
        // Control bytes and a NUL (next row) make the decoded text count as not text in checked
        // mode, though writeThenRead shows the default mode keeps them.
        QTest::newRow("control bytes") << "\"" + QByteArray("@main\n\x01\x02", 8).toBase64() + "\""
                                       << "its source is not text";
        QTest::newRow("a NUL") << "\"" + QByteArray("@main\0x", 7).toBase64() + "\"" << "its source is not text";
        // A JSON number is reported as not text rather than as not Base64.
        QTest::newRow("a number") << QByteArray("12") << "its source is not text";
    }

    void checkedReading()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        MTestFolder folder;
        // Built without the closing brace so the optional source member can be appended before it.
        QByteArray json = "{\"group\":\"basics\",\"description\":\"bad\",\"type\":0";
        if (!source.isEmpty())
            json += ",\"source\":" + source;
        const QString path = folder.writeFile(QStringLiteral("x.kxs"), json + "}");
        MShader shader;
        // A value the file would overwrite, so a refused file can be seen to leave the shader
        // untouched.
        shader.set_description(QStringLiteral("unchanged"));
        MShaderStream stream(&shader);
        stream.setChecked(true);
        // Return value, errorString and shader state must agree: success means an empty error and
        // the file's description taken.
        QCOMPARE(stream.loadFromJsonFile(path), error.isEmpty());
        QCOMPARE(stream.errorString(), error);
        QCOMPARE(shader.description(), error.isEmpty() ? QStringLiteral("bad") : QStringLiteral("unchanged"));
        // On refusal the source stays the "@main" a new shader starts with.
        if (!error.isEmpty())
            QCOMPARE(shader.source(), QStringLiteral("@main"));
    }

    void previewsThatAreNoPng_data()
    {
        QTest::addColumn<QByteArray>("preview");
        // Each row is the raw JSON value written after "preview":.
        QTest::newRow("not Base64") << QByteArray("\"%%%\"");
        QTest::newRow("Base64 of no image") << QByteArray("\"aGVsbG8=\"");
        QTest::newRow("empty") << QByteArray("\"\"");
        QTest::newRow("a number") << QByteArray("5");
        // Past the one image limit, refused from the header before decoding.
        QTest::newRow("16384 x 16384") << "\"" + MTestPng::claiming(16384, 16384).toBase64() + "\"";
        // A single-row image is still refused, so the limit applies to one side, not only to the
        // area.
        QTest::newRow("4097 x 1") << "\"" + MTestPng::claiming(4097, 1).toBase64() + "\"";
    }

    void previewsThatAreNoPng()
    {
        QFETCH(QByteArray, preview);
        MTestFolder folder;
        // A file with only a preview member, so all other fields load as defaults.
        const QString path = folder.writeFile(QStringLiteral("x.kxs"), "{\"preview\":" + preview + "}");
        MShader shader;
        QSignalSpy previewSpy(&shader, &MShader::previewChanged);
        QVERIFY(shader.load(path));
        // No previewChanged at all: a refused preview is never set rather than set and then
        // reverted.
        QCOMPARE(previewSpy.count(), 0);
        // A fresh shader's preview is the shared default, and it stays that.
        QCOMPARE(shader.preview(), MShader::defaultPreview());
    }

    void unreadableFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing file") << QByteArray() << "System error: Unable to open";
        QTest::newRow("not JSON") << QByteArray("{ \"id\": ") << "System error: Not an effect file";
        // A lone space parses as no JSON and is reported like any other non-object content.
        QTest::newRow("empty file") << QByteArray(" ") << "System error: Not an effect file";
        // Valid JSON whose top level is not an object is refused, even when it holds an object.
        QTest::newRow("an array") << QByteArray("[{\"id\":\"x\"}]") << "System error: Not an effect file";
        QTest::newRow("a string") << QByteArray("\"text\"") << "System error: Not an effect file";
    }

    void unreadableFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);
        MTestFolder folder;
        // An empty row names a file that is never created.
        const QString path = content.isEmpty() ? folder.filePath(QStringLiteral("none.kxs"))
                                               : folder.writeFile(QStringLiteral("bad.kxs"), content);
        MShader shader;
        shader.set_source(QStringLiteral("@main\nkeep;"));
        shader.set_description(QStringLiteral("kept"));
        // Snapshot before the load; state() includes the preview's cache key.
        const QString before = state(shader);
        const MTestLogWatch log;
        QVERIFY(!MShaderStream(&shader).loadFromJsonFile(path));
        QCOMPARE(state(shader), before);
        // Exactly one message per failure, so a failure is neither silent nor logged twice.
        QCOMPARE(log.count(logged), 1);
    }

    void failedWritesAreReported()
    {
        MTestFolder folder;
        MShader shader;
        // A folder where the file should be: no file can replace it.
        const QString path = folder.filePath(QStringLiteral("taken"));
        // mkpath creates both "taken" and "taken/inside", so the target path is a non-empty
        // directory.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        const MTestLogWatch log;
        QVERIFY(!MShaderStream(&shader).saveToJsonFile(path));
        QCOMPARE(log.count(QStringLiteral("System error: Unable to write ") + path), 1);
        // The failed save must leave the directory and its content in place.
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        // An empty path and a null shader both fail; the last check confirms the null-shader call
        // created no file.
        QVERIFY(!MShaderStream(&shader).saveToJsonFile(QString()));
        QVERIFY(!MShaderStream(nullptr).saveToJsonFile(folder.filePath(QStringLiteral("x.kxs"))));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("x.kxs"))));
    }

    void textInBase64()
    {
        // CR LF plus characters of two, three and four UTF-8 bytes.
        const QString text = QStringLiteral("a\r\nß€😀");
        const QJsonValue value = MShaderStream::textToBase64(text);
        // Plain Base64 of the UTF-8 bytes; Latin-1 is enough to read it because Base64 output is
        // ASCII.
        QCOMPARE(value.toString(), QString::fromLatin1(text.toUtf8().toBase64()));
        QCOMPARE(MShaderStream::textFromBase64(value), text);
        // A null QJsonValue decodes to a null QString rather than failing.
        QCOMPARE(MShaderStream::textFromBase64(QJsonValue()), QString());
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication; these tests need no widgets.
QTEST_GUILESS_MAIN(TestMShaderStream)
#include "tst_mshaderstream.moc"
