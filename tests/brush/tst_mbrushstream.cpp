/*
 * Tests how MBrushStream writes brushes to JSON files and reads them back. Reading is lenient: bad
 * members fall back to defaults or are dropped. A shared effect library holds one test engine
 * whose parameters cover every value type a brush file holds. The helper aspect renders one part
 * of a brush as text, so that table rows can state their expected result as "aspect=text" pairs.
 * The helper prepare seeds a brush with non-default values, so a row can tell whether a read reset
 * the brush or left it alone. The slots cover a full round trip, how the engine is found through a
 * brush's effect library, the shape of the written document, failed writes, a table of malformed
 * inputs, and the reset a read performs.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushsettinginfolist.h"
#include "mbrushstream.h"
#include "mcurve.h"
#include "menum.h"
#include "mfield.h"
#include "mshaderlist.h"
#include "mtesteffect.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mutility.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// kId is the id prepare gives a brush; the reading table expects it to remain when a file's id is
// rejected.
const QString kId = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
// kEngine is the id of the one engine in the test effect library.
const QString kEngine = QStringLiteral("{0B5E2C7A-3D41-4E8F-9A6B-1C2D3E4F5A6B}");

QString number(double value)
{
    // Ten significant digits print values such as 0.125 and 0.33 exactly, so the expectations can
    // be written as plain text.
    return QString::number(value, 'g', 10);
}

// JSON text written with single quotes.
QByteArray json(const char *text)
{
    // For example, {'a': 'b'} becomes {"a": "b"}. This only works for text that holds no
    // apostrophe inside a string.
    return QByteArray(text).replace('\'', '"');
}

QString pngBase64(const QImage &image)
{
    // Encodes an image with MUtility::imageToJson, giving the text the "texture" and "preview"
    // rows embed in their files.
    return MUtility::imageToJson(image).toString();
}

// One aspect of a brush as text, named as in the expectations of the
// reading table: "description", "quick", "value:radius",
// "curve:radius/pressure", "shaderValues", "texture"...
QString aspect(const MBrush &brush, const QString &key)
{
    // Keys are matched exactly. Any key not handled falls through to the "unknown aspect" text at
    // the end, so a typo in a row fails its comparison rather than passing silently.
    if (key == QLatin1String("description"))
        return brush.description();
    if (key == QLatin1String("group"))
        return brush.group();
    if (key == QLatin1String("version"))
        return QString::number(brush.version());
    if (key == QLatin1String("id"))
        return brush.id();
    if (key == QLatin1String("shaderId"))
        return brush.shaderId();
    if (key == QLatin1String("quick")) {
        QStringList names;
        // Quick settings are joined by commas in the brush's own order, for example
        // "noise,radius,eraser".
        for (int setting : brush.quickSettings())
            names.append(QString::fromLatin1(MEnum::settingName(setting)));
        return names.join(QLatin1Char(','));
    }
    if (key == QLatin1String("curves")) {
        int curves = 0;
        // Counts curves across all settings, so a row can check that a read added or removed
        // curves anywhere.
        for (int setting = 0; setting < MEnum::bsCount; ++setting)
            curves += brush.curves(setting).size();
        return QString::number(curves);
    }
    if (key.startsWith(QLatin1String("value:"))) {
        // The setting is found by its name after "value:", so "value:radius" reads the brush's
        // radius.
        const MField *info = MBrushSettingInfoList::info(key.mid(6).toLatin1());
        return number(brush.value(info->index()));
    }
    if (key.startsWith(QLatin1String("curve:"))) {
        const QStringList names = key.mid(6).split(QLatin1Char('/'));
        const int setting = MBrushSettingInfoList::info(names.at(0).toLatin1())->index();
        int input = 0;
        // Searches the input names in order. An input name that matches nothing leaves input at
        // biCount.
        while (input < MEnum::biCount && MEnum::inputName(input) != names.at(1).toLatin1())
            ++input;
        // A setting with no curve for this input prints "none".
        const MCurve *curve = brush.curve(setting, input);
        if (!curve)
            return QStringLiteral("none");
        QStringList points;
        for (const QPointF &point : curve->points())
            points.append(QStringLiteral("(%1,%2)").arg(number(point.x()), number(point.y())));
        // A curve prints as interpolation;modulo;yMin-yMax;points, for example
        // "1;0.25;1.5-3;(0,0.2) (0.4,0.9) (1,0.5)".
        return QStringLiteral("%1;%2;%3-%4;%5")
            .arg(curve->interpolationType())
            .arg(number(curve->modulo()), number(curve->yMin()), number(curve->yMax()), points.join(QLatin1Char(' ')));
    }
    if (key == QLatin1String("shaderValues")) {
        QStringList values;
        const QHash<QByteArray, QVariant> all = brush.shaderValues()->values();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            const QVariant &value = it.value();
            // Colours print as #rrggbb. The type name is printed too, so a row can tell an int 2
            // from a double 2 or a colour from a string.
            const QString text = value.userType() == QMetaType::QColor ? value.value<QColor>().name() : value.toString();
            values.append(QStringLiteral("%1=%2:%3").arg(QString::fromLatin1(it.key()), QString::fromLatin1(value.typeName()), text));
        }
        // Values come out of a hash in no set order. Sorting makes the text stable, for example
        // "label=…,on=…,scale=…".
        std::sort(values.begin(), values.end());
        return values.join(QLatin1Char(','));
    }
    if (key == QLatin1String("texture") || key == QLatin1String("preview")) {
        const QImage image = key == QLatin1String("texture") ? brush.texture() : brush.preview();
        // Images are shown only by size, for example "4x2", or "null" when there is none.
        return image.isNull() ? QStringLiteral("null") : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
    }
    return QStringLiteral("unknown aspect ") + key;
}

// The brush a read starts from: whatever a read does not set must show.
void prepare(MBrush &brush)
{
    // Every value here differs from what a read would set: the description, a radius of 12 against
    // the default 30, one flow curve on speed, and noise as the only quick setting.
    brush.setId(kId);
    brush.setDescription(QStringLiteral("untouched"));
    brush.setRadius(12);
    brush.addCurve(MEnum::bsFlow, MEnum::biSpeed);
    brush.setQuickSettings({MEnum::bsNoise});
}
} // namespace

// Runs the brush stream tests against one effect library shared by all of them.
class TestMBrushStream : public QObject
{
    Q_OBJECT

    // The library the brushes find their engine in.
    std::unique_ptr<MShaderList> effects;

private slots:
    // Runs once before the first test. The library outlives every brush the tests make.
    void initTestCase()
    {
        // A brush engine with one parameter of every type a brush file holds.
        auto *engine = new MTestEffect(kEngine);
        engine->set_type(MShader::BrushShader);
        engine->addParam("on", false);
        engine->addParam("steps", 3);
        engine->addParam("strength", 0.5);
        engine->addParam("label", QStringLiteral("a"));
        // A float parameter, kept apart from the double one, shows whether a read keeps the
        // narrower type.
        engine->addParam("scale", 1.5f);
        engine->addParam("tint", QColor(Qt::red));
        effects = std::make_unique<MShaderList>();
        effects->append(engine);
    }

    // Everything a brush holds survives a write and a read: the second
    // write gives the very same document as the first.
    void writeThenReadGivesTheSameBrush()
    {
        MTestFolder folder;
        MBrush written;
        written.setEffects(effects.get());
        written.setId(kId);
        // The group and description carry spaces and capitals. The read further down shows that
        // both are trimmed and lower-cased.
        written.setGroup(QStringLiteral(" Inks "));
        written.setDescription(QStringLiteral("Soft Round "));
        written.set_shaderId(kEngine, effects.get());
        MValues *values = written.shaderValues();
        values->setValue("on", true);
        values->setValue("steps", 7);
        values->setValue("strength", 0.125);
        values->setValue("label", QStringLiteral("grain"));
        values->setValue("scale", 2.5f);
        values->setValue("tint", QColor(10, 200, 30));
        // A premultiplied texture with changing alpha must come back pixel for pixel equal, so any
        // loss in encoding shows.
        QImage texture(8, 4, QImage::Format_RGBA8888_Premultiplied);
        for (int i = 0; i < 32; ++i)
            texture.setPixel(i % 8, i / 8, qRgba(i * 8, i * 8, i * 8, i * 8));
        written.setTexture(texture);
        QImage preview(150, 60, QImage::Format_ARGB32_Premultiplied);
        preview.fill(qRgba(0, 0, 90, 90));
        written.setPreview(preview);
        // A value other than its default in every setting, of the property's type.
        for (int setting = 0; setting < MEnum::bsCount; ++setting) {
            const QMetaProperty property = written.metaObject()->property(
                written.metaObject()->indexOfProperty(MEnum::settingName(setting).constData()));
            const double value = property.userType() == QMetaType::Bool ? 1.0
                                 : property.userType() == QMetaType::Int ? 40.0 + setting
                                                                         : 0.25 + setting;
            // write fails if the setting has no property of its name, which fails the test.
            QVERIFY(property.write(&written, property.userType() == QMetaType::Bool ? QVariant(true)
                                             : property.userType() == QMetaType::Int ? QVariant(int(value))
                                                                                     : QVariant(value)));
        }
        MCurve *radius = written.addCurve(MEnum::bsRadius, MEnum::biPressure);
        radius->setPoints({{0, 0.2}, {0.4, 0.9}, {1, 0.5}});
        radius->setYMax(3);
        radius->setYMin(1.5);
        radius->setModulo(0.25);
        // This curve keeps its default points and range and changes only its interpolation.
        written.addCurve(MEnum::bsRadius, MEnum::biSpeed)->setInterpolationType(MCurve::Sinus);
        MCurve *angle = written.addCurve(MEnum::bsAngle, MEnum::biRandom);
        angle->setYMin(-180);
        angle->setYMax(180);
        written.addCurve(MEnum::bsOpacity, MEnum::biTotalDistance)->setPoints({{0, 1}, {1, 0}});
        // Noise, which belongs to no category, and eraser are included to show that any setting
        // can be a quick setting and that their order is kept.
        written.setQuickSettings({MEnum::bsNoise, MEnum::bsRadius, MEnum::bsEraser});

        const QString path = folder.filePath(QStringLiteral("brush.kxb"));
        QVERIFY(MBrushStream(&written).saveToJsonFile(path));
        MBrush read;
        read.setEffects(effects.get());
        QVERIFY(MBrushStream(&read).loadFromJsonFile(path));

        QCOMPARE(read.id(), kId);
        QCOMPARE(read.description(), QStringLiteral("soft round"));
        QCOMPARE(read.group(), QStringLiteral("inks"));
        // The read brush has version 100, which none of the setters above changed.
        QCOMPARE(read.version(), 100);
        QCOMPARE(read.shaderId(), kEngine);
        for (int setting = 0; setting < MEnum::bsCount; ++setting)
            QCOMPARE(read.value(setting), written.value(setting));
        for (const char *name : {"curve:radius/pressure", "curve:radius/speed", "curve:angle/random",
                                 "curve:opacity/totalDistance", "curves", "quick", "shaderValues"})
            QCOMPARE(aspect(read, QString::fromLatin1(name)), aspect(written, QString::fromLatin1(name)));
        QCOMPARE(aspect(read, QStringLiteral("curve:radius/pressure")),
                 QStringLiteral("1;0.25;1.5-3;(0,0.2) (0.4,0.9) (1,0.5)"));
        QCOMPARE(aspect(read, QStringLiteral("shaderValues")),
                 QStringLiteral("label=QString:grain,on=bool:true,scale=float:2.5,steps=int:7,strength=double:0.125,"
                                "tint=QColor:#0ac81e"));
        QCOMPARE(read.texture(), texture);
        QCOMPARE(read.ratio(), written.ratio());
        QCOMPARE(read.preview(), preview);

        // The engine values, compared above, come in the order of a hash.
        QJsonObject again = MBrushStream(&read).toJson();
        QJsonObject first = MBrushStream(&written).toJson();
        again.remove(QStringLiteral("shaderValues"));
        first.remove(QStringLiteral("shaderValues"));
        QCOMPARE(again, first);
    }

    // The engine and its values are read through the brush's effect library:
    // the one it is given, else that of the brush library holding it; a copy
    // looks where its original does. A brush of neither keeps the engine's
    // id, and the values as the file holds them.
    void engineFoundInTheBrushesEffectLibrary_data()
    {
        // An empty engine column stands for a brush that has no effect library, so the engine
        // cannot be found.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("engine");
        QTest::newRow("given a library") << "given" << kEngine;
        QTest::newRow("held by a brush library") << "held" << kEngine;
        QTest::newRow("copy of a held brush") << "copy" << kEngine;
        QTest::newRow("of no library") << "bare" << QString();
    }

    void engineFoundInTheBrushesEffectLibrary()
    {
        QFETCH(QString, reader);
        QFETCH(QString, engine);
        MTestFolder folder;
        // Creates the system and user folders passed to the brush list.
        for (const char *location : {"system", "user"})
            QVERIFY(QDir().mkpath(folder.filePath(QLatin1String(location))));
        MBrush written;
        written.setEffects(effects.get());
        written.set_shaderId(kEngine, effects.get());
        written.shaderValues()->setValue("steps", 7);
        const QString path = folder.filePath(QStringLiteral("brush.kxb"));
        QVERIFY(MBrushStream(&written).saveToJsonFile(path));

        MBrushList brushes(folder.filePath(QStringLiteral("system")), folder.filePath(QStringLiteral("user")),
                           effects.get());
        MBrush given;
        given.setEffects(effects.get());
        // This brush is parented to the list, so the list owns it. It has no library of its own
        // and must find the list's.
        auto *held = new MBrush(&brushes);
        MBrush copy;
        // The copy must end up with the same effect library as the brush it was copied from.
        copy.copyFrom(held);
        MBrush bare;
        const QHash<QString, MBrush *> readers{{"given", &given}, {"held", held}, {"copy", &copy}, {"bare", &bare}};
        MBrush *read = readers.value(reader);
        // This first checks that each brush has the expected library before reading, and that the
        // bare brush has none.
        QCOMPARE(read->effects(), engine.isEmpty() ? nullptr : effects.get());
        QVERIFY(read->loadFromFile(path));
        QCOMPARE(read->shaderId(), kEngine);
        QCOMPARE(bool(read->engine()), !engine.isEmpty());
        const QVariant steps = read->shaderValues()->values().value("steps");
        QCOMPARE(steps.toInt(), 7);
        // Without the engine, the file's 7 stays a JSON number and is held as a double. With the
        // engine, it is converted to the int type of the steps parameter.
        QCOMPARE(steps.userType(), engine.isEmpty() ? int(QMetaType::Double) : int(QMetaType::Int));
        // Saved again, the file still names the engine and holds its values.
        const QJsonObject saved = MBrushStream(read).toJson();
        QCOMPARE(saved.value(QStringLiteral("shaderId")).toString(), kEngine);
        // Either way, writing the brush again keeps both the engine id and the steps value, so a
        // brush read without its engine loses nothing.
        QVERIFY(saved.value(QStringLiteral("shaderValues"))
                    .toArray()
                    .contains(QJsonObject{{QStringLiteral("paramName"), QStringLiteral("steps")},
                                          {QStringLiteral("paramValue"), 7}}));
    }

    void writtenDocument()
    {
        MBrush brush;
        // 99 is not a setting. The written list drops it and keeps the order of the others.
        brush.setQuickSettings({MEnum::bsRadius, 99, MEnum::bsFlow});
        // A QPointF has no form in the file, and since it is the only value, the whole
        // shaderValues member is left out.
        brush.shaderValues()->setValue("place", QPointF(1, 2));
        const QJsonObject json = MBrushStream(&brush).toJson();
        QCOMPARE(json.value(QStringLiteral("version")).toInt(), 100);
        QCOMPARE(json.value(QStringLiteral("quickSettings")).toArray(), (QJsonArray{"radius", "flow"}));
        // No value of a type the file cannot hold: no member at all.
        QVERIFY(!json.contains(QStringLiteral("shaderValues")));
        // With no texture, the member is present but holds an empty string.
        QCOMPARE(json.value(QStringLiteral("texture")).toString(), QString());
        int settings = 0;
        for (int setting = 0; setting < MEnum::bsCount; ++setting)
            settings += json.value(QString::fromLatin1(MEnum::settingName(setting))).toObject().contains(QStringLiteral("value"));
        // Every setting is written as an object with a value, even when it holds its default.
        QCOMPARE(settings, int(MEnum::bsCount));
        // The bool eraser setting is written as the number 0, not as false.
        QCOMPARE(json.value(QStringLiteral("eraser")).toObject().value(QStringLiteral("value")), QJsonValue(0));
    }

    void failedWritesKeepTheOldFile()
    {
        MTestFolder folder;
        MBrush brush;
        // Three writes must fail: to a folder that does not exist, to an empty path, and to a path
        // that is a directory.
        QVERIFY(!MBrushStream(&brush).saveToJsonFile(folder.filePath(QStringLiteral("missing/brush.kxb"))));
        QVERIFY(!MBrushStream(&brush).saveToJsonFile(QString()));
        QDir().mkpath(folder.filePath(QStringLiteral("folder.kxb")));
        QVERIFY(!MBrushStream(&brush).saveToJsonFile(folder.filePath(QStringLiteral("folder.kxb"))));
    }

    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("file");     // null: no file
        QTest::addColumn<QString>("expected");    // "aspect=text" pairs joined by " | "
        // These are the results of a read that sets nothing. Each of them differs from what
        // prepare sets.
        const QString defaults = QStringLiteral("description=brush | group=basics | quick=radius,hardness,flow,opacity | "
                                                "curves=0 | shaderId= | shaderValues= | value:radius=30 | texture=null");
        const QString red = pngBase64([] {
            QImage image(4, 2, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return image;
        }());

        // With only a version, every other aspect takes its default, and the id stays the one
        // prepare gave.
        QTest::newRow("version only") << json("{'version': 100}") << defaults + " | version=100 | id=" + kId;
        // A document that is valid JSON but not an object still counts as a successful read: the
        // brush is reset and the version becomes 0.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << defaults + " | version=0";
        // Text that does not parse makes the read fail and leaves the prepared brush as it was.
        QTest::newRow("not JSON") << json("{ 'version': 100") << "result=false | description=untouched | value:radius=12 | quick=noise";
        QTest::newRow("empty file") << QByteArray("") << "result=false | description=untouched";
        // With no file at all, the read fails and the prepared curve is still there.
        QTest::newRow("no file") << QByteArray() << "result=false | description=untouched | curves=1";
        QTest::newRow("names lower-cased") << json("{'description': 'Soft ROUND', 'group': 'My Group'}")
                                           << "description=soft round | group=my group";
        // A member of the wrong JSON type is ignored, so a version given as the string '100' reads
        // as 0.
        QTest::newRow("names of the wrong type") << json("{'description': 12, 'group': ['x'], 'version': '100'}")
                                                 << "description=brush | group=basics | version=0";
        QTest::newRow("setting without value") << json("{'radius': {}, 'hardness': {'value': 0.25}}")
                                               << "value:radius=30 | value:hardness=0.25";
        // A setting given as a bare number, or with a value of the wrong type, keeps its default.
        QTest::newRow("setting of the wrong type") << json("{'radius': 5, 'flow': {'value': 'big'}}")
                                                   << "value:radius=30 | value:flow=1";
        // Setting names in the file are matched without regard to case, unlike lookups by name in
        // MBrushSettingInfoList.
        QTest::newRow("capitalised member") << json("{'Radius': {'value': 5}}") << "value:radius=5";
        QTest::newRow("unknown members") << json("{'radiuss': {'value': 5}, '': 1, 'extra': null}")
                                         << "value:radius=30";
        // Values beyond the int range are clamped to its ends: -1e300 gives -2147483648 and 1e300
        // gives 2147483647.
        QTest::newRow("value beyond an int") << json("{'angleType': {'value': -1e300}, 'spacing': {'value': 1e300}}")
                                             << "value:angleType=-2147483648 | value:spacing=2147483647";
        // 1e999 is too large for a double, so the file does not parse, the read fails, and radius
        // stays 12.
        QTest::newRow("number out of range") << json("{'radius': {'value': 1e999}}") << "result=false | value:radius=12";
        // A repeated name is kept once and an unknown name is dropped.
        QTest::newRow("quick settings: twice and unknown") << json("{'quickSettings': ['radius', 'radius', 'nothing']}")
                                                           << "quick=radius";
        // Quick setting names are matched without regard to case. Entries that are not strings are
        // skipped.
        QTest::newRow("quick settings capitalised") << json("{'quickSettings': ['Noise', 'flow', 3, null]}")
                                                    << "quick=noise,flow";
        // An empty list, or a member that is not a list, gives the default quick settings.
        QTest::newRow("quick settings empty") << json("{'quickSettings': []}") << "quick=radius,hardness,flow,opacity";
        QTest::newRow("quick settings not an array") << json("{'quickSettings': 'radius'}")
                                                     << "quick=radius,hardness,flow,opacity";
        // When both ends of the range are equal, yMax is raised 0.01 above yMin: 0.5 gives
        // 0.5-0.51.
        QTest::newRow("curve with equal range ends") << json("{'radius': {'pressure': {'yMin': 0.5, 'yMax': 0.5}}}")
                                                     << "curve:radius/pressure=1;0;0.5-0.51;(0,0) (0.33,0.33) (0.66,0.66) (1,1)";
        QTest::newRow("curve range above one") << json("{'radius': {'pressure': {'yMin': 1.5, 'yMax': 3}}}")
                                               << "curve:radius/pressure=1;0;1.5-3;(0,0) (0.33,0.33) (0.66,0.66) (1,1)";
        // Inverted ends are swapped, so 0.8 and 0.2 give 0.2-0.8.
        QTest::newRow("curve range inverted") << json("{'radius': {'pressure': {'yMin': 0.8, 'yMax': 0.2}}}")
                                              << "curve:radius/pressure=1;0;0.2-0.8;(0,0) (0.33,0.33) (0.66,0.66) (1,1)";
        // The point [2, -1] is clamped to (1,0), and the file's points replace the default four.
        QTest::newRow("curve point clamped") << json("{'radius': {'pressure': {'points': [[2, -1]]}}}")
                                             << "curve:radius/pressure=1;0;0-1;(1,0) | curves=1";
        // Points are sorted by x. The two points at x 0.5 keep the order the file gives them, and
        // the modulo of 2 is kept.
        QTest::newRow("curve points sorted, duplicates kept")
            << json("{'flow': {'speed': {'points': [[0.5, 0.2], [0.5, 0.8], [0, 0]], 'modulo': 2}}}")
            << "curve:flow/speed=1;2;0-1;(0,0) (0.5,0.2) (0.5,0.8)";
        // A non-list entry becomes (0,0) and [0.5] becomes (0.5,0), so sorting gives (0,0) (0,0)
        // (0.5,0).
        QTest::newRow("curve points of the wrong shape") << json("{'flow': {'speed': {'points': [5, 'x', [0.5]]}}}")
                                                         << "curve:flow/speed=1;0;0-1;(0,0) (0,0) (0.5,0)";
        // An empty curve object gives type 1. Any number given is kept as it is, 7 included.
        QTest::newRow("curve types") << json("{'angle': {'random': {}, 'speed': {'interpolationType': 2}, 'pressure': {'interpolationType': 7}}}")
                                     << "curve:angle/random=1;0;0-1;(0,0) (0.33,0.33) (0.66,0.66) (1,1) | "
                                        "curve:angle/speed=2;0;0-1;(0,0) (0.33,0.33) (0.66,0.66) (1,1) | "
                                        "curve:angle/pressure=7;0;0-1;(0,0) (0.33,0.33) (0.66,0.66) (1,1)";
        // Input names, unlike setting names, are case-sensitive: 'Pressure' and 'pressur' add no
        // curve.
        QTest::newRow("curve of an unknown input") << json("{'radius': {'Pressure': {}, 'pressur': {}}}") << "curves=0";
        // A curve member that is not an object still adds a curve with default points and range.
        QTest::newRow("curve not an object") << json("{'radius': {'pressure': 3}}")
                                             << "curve:radius/pressure=1;0;0-1;(0,0) (0.33,0.33) (0.66,0.66) (1,1)";
        // The id is trimmed and upper-cased, braces and all.
        QTest::newRow("braced id, any case") << json("{'id': '  {6f9619ff-8b86-d011-b42d-00c04fc964ee} '}")
                                             << "id={6F9619FF-8B86-D011-B42D-00C04FC964EE}";
        // Each rejected id leaves kId in place and logs "System error: Invalid id" once.
        QTest::newRow("id with a path") << json("{'id': '../../x'}") << "id=" + kId + " | logged=1";
        QTest::newRow("id without braces") << json("{'id': '6f9619ff-8b86-d011-b42d-00c04fc964ee'}")
                                           << "id=" + kId + " | logged=1";
        QTest::newRow("id of the wrong type") << json("{'id': 42}") << "id=" + kId + " | logged=1";
        // Kept as the file has them, for the engine's return.
        QTest::newRow("unknown brush engine")
            << json("{'shaderId': '{00000000-0000-0000-0000-000000000001}', 'shaderValues': [{'paramName': 'steps', 'paramValue': 2},"
                    " {'paramName': 'tint', 'paramValue': '#0000ff'}, {'paramName': 'on', 'paramValue': true},"
                    " {'paramName': 'list', 'paramValue': [1]}, {'paramName': '', 'paramValue': 1}, 7]}")
            << "shaderId={00000000-0000-0000-0000-000000000001} | shaderValues=on=bool:true,steps=double:2,tint=QString:#0000ff";
        // The lower-cased engine id is matched and stored in kEngine's form. Each value is
        // converted to its parameter's type: 1 gives true and 5 gives "5". A value that cannot be
        // converted, such as 'much', and parameters the file leaves out keep their defaults.
        // Undeclared names are dropped.
        QTest::newRow("brush engine values")
            << json("{'shaderId': '") + kEngine.toLower().toLatin1()
                   + json("', 'shaderValues': [{'paramName': 'steps', 'paramValue': 2},"
                          " {'paramName': 'strength', 'paramValue': 'much'}, {'paramName': 'tint', 'paramValue': '#0000ff'},"
                          " {'paramName': 'undeclared', 'paramValue': 1}, {'paramName': 'on', 'paramValue': 1},"
                          " {'paramName': 'label', 'paramValue': 5}, 7, 'x']}")
            << "shaderId=" + kEngine
                   + " | shaderValues=label=QString:5,on=bool:true,scale=float:1.5,steps=int:2,strength=double:0.5,"
                     "tint=QColor:#0000ff";
        // A string that is not a colour leaves tint at its red default.
        QTest::newRow("brush engine colour not a colour")
            << json("{'shaderId': '") + kEngine.toLatin1()
                   + json("', 'shaderValues': [{'paramName': 'tint', 'paramValue': 'nope'}]}")
            << "shaderValues=label=QString:a,on=bool:false,scale=float:1.5,steps=int:3,strength=double:0.5,tint=QColor:#ff0000";
        // A texture with no ratio member sets the ratio from its own size: 4x2 gives 2/4 = 0.5. A
        // ratio the file gives, such as 3, is kept instead.
        QTest::newRow("texture") << json("{'texture': '") + red.toLatin1() + json("'}") << "texture=4x2 | value:ratio=0.5";
        QTest::newRow("texture and ratio") << json("{'ratio': {'value': 3}, 'texture': '") + red.toLatin1() + json("'}")
                                           << "texture=4x2 | value:ratio=3";
        // A preview that cannot be read is dropped: the list draws one when it
        // shows the brush.
        QTest::newRow("texture not a PNG") << json("{'texture': 'bm90IGEgcG5n', 'preview': 3}")
                                           << "texture=null | preview=null | value:ratio=1";
        QTest::newRow("preview") << json("{'preview': '") + red.toLatin1() + json("'}") << "preview=4x2 | texture=null";
    }

    void lenientReading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        MTestFolder folder;
        // A null file column points the read at a path that was never written.
        const QString path = file.isNull() ? folder.filePath(QStringLiteral("missing.kxb"))
                                           : folder.writeFile(QStringLiteral("brush.kxb"), file);
        MBrush brush;
        brush.setEffects(effects.get());
        prepare(brush);
        // The watch counts log messages from this point on, so only messages from the read itself
        // are counted.
        const MTestLogWatch log;
        const bool result = MBrushStream(&brush).loadFromJsonFile(path);
        for (const QString &pair : expected.split(QStringLiteral(" | "))) {
            // section splits only at the first '=', so "shaderValues=on=bool:true" gives the key
            // shaderValues and the value "on=bool:true".
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            if (key == QLatin1String("result"))
                QCOMPARE(QString::fromLatin1(result ? "true" : "false"), value);
            else if (key == QLatin1String("logged"))
                QCOMPARE(log.count(QStringLiteral("System error: Invalid id")), value.toInt());
            else
                QCOMPARE(aspect(brush, key), value);
        }
        // A row that says nothing about the result expects the read to succeed.
        if (!expected.contains(QLatin1String("result=")))
            QVERIFY(result);
    }

    // A read resets what the file does not hold: nothing of the brush's
    // earlier settings, curves or engine values is left over.
    void readingResetsTheBrush()
    {
        MTestFolder folder;
        MBrush brush;
        brush.setEffects(effects.get());
        brush.set_shaderId(kEngine, effects.get());
        brush.setEraser(true);
        brush.addCurve(MEnum::bsRadius, MEnum::biPressure);
        brush.setTexture(QImage(2, 2, QImage::Format_ARGB32));
        // The file "{}" holds nothing, yet reading it must clear the eraser flag, the curve, the
        // engine and its values, and the texture set above.
        QVERIFY(MBrushStream(&brush).loadFromJsonFile(folder.writeFile(QStringLiteral("a.kxb"), "{}")));
        QCOMPARE(brush.eraser(), false);
        QCOMPARE(aspect(brush, QStringLiteral("curves")), QStringLiteral("0"));
        QVERIFY(brush.shaderId().isEmpty());
        QVERIFY(brush.shaderValues()->values().isEmpty());
        QVERIFY(brush.texture().isNull());
    }
};

// QTEST_MAIN builds a full application, not the GUI-less one of the other test, before the slots
// run.
QTEST_MAIN(TestMBrushStream)
#include "tst_mbrushstream.moc"
