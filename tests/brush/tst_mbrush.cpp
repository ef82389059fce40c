/*
 * Checks MBrush against its setting table: defaults, each setting exposed as a notifying Qt
 * property, how setters store and signal, how base values and applySetting differ, texture ratio,
 * curves, quick settings, reset and copying. Two helpers drive most checks through the
 * meta-object. settingProperty maps a setting index to the property named in the setting table.
 * SignalCounter spies on every signal the brush's class declares, so a test can prove that exactly
 * the expected notifications fired. Each slot builds its own brushes, so no state passes from one
 * test to the next.
 */
#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "mcurve.h"
#include "menum.h"
#include "mfield.h"
#include "mvalues.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestMBrush : public QObject
{
    Q_OBJECT

private:
    // Takes the property name from MBrushSettingInfoList, so table and class must agree; an
    // unknown name gives index -1 and so an invalid QMetaProperty, which callers check with
    // isValid.
    static QMetaProperty settingProperty(int setting)
    {
        const QByteArray name = MBrushSettingInfoList::name(setting);
        return MBrush::staticMetaObject.property(MBrush::staticMetaObject.indexOfProperty(name.constData()));
    }

    // Every signal of the brush, counted by name.
    struct SignalCounter
    {
        explicit SignalCounter(MBrush *brush)
        {
            const QMetaObject *meta = brush->metaObject();
            // Starting at methodOffset leaves out inherited QObject signals such as destroyed, so
            // only the brush class's own announcements are counted.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                // The leading "2" is the prefix the SIGNAL() macro adds, which QSignalSpy's string
                // constructor requires before it accepts a signature.
                if (method.methodType() == QMetaMethod::Signal)
                    spies.append(new QSignalSpy(brush, QByteArray("2" + method.methodSignature()).constData()));
            }
        }
        // The spies are created with new and owned here, so counting stops when the counter leaves
        // scope.
        ~SignalCounter() { qDeleteAll(spies); }
        // Sums the emissions of every spy since construction; a setter that fires only its own
        // notify signal once gives 1.
        int total() const
        {
            int n = 0;
            for (QSignalSpy *spy : spies)
                n += spy->count();
            return n;
        }
        QList<QSignalSpy *> spies;
    };

private slots:
    // A new brush must have a braced, upper-case GUID id, fixed metadata, the default quick
    // settings, no texture or shader, and each setting at its table value with no curve.
    void defaults()
    {
        MBrush brush;
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(brush.id()).hasMatch());
        // A second brush gets a different id, so ids are made per construction rather than shared.
        QVERIFY(MBrush().id() != brush.id());
        QCOMPARE(brush.description(), QStringLiteral("New brush"));
        QCOMPARE(brush.group(), QStringLiteral("system"));
        QCOMPARE(brush.version(), 1);
        QCOMPARE(brush.borderColor(), QColor(Qt::white));
        QCOMPARE(brush.quickSettings(), (QVector<int>{MEnum::bsRadius, MEnum::bsHardness, MEnum::bsFlow, MEnum::bsOpacity}));
        QVERIFY(brush.texture().isNull());
        QVERIFY(brush.shaderId().isEmpty());
        // Compares against each row's MField value, so a default changed in the table must also be
        // the brush's starting value.
        for (int setting = 0; setting < MEnum::bsCount; ++setting) {
            QVERIFY(!brush.settingHasCurve(setting));
            const MField *info = MBrushSettingInfoList::info(setting);
            QCOMPARE(brush.value(setting), info->value().toDouble());
        }
        QCOMPARE(brush.radius(), 30.0);
        QCOMPARE(brush.spacing(), 7.0);
        QCOMPARE(brush.hardness(), 0.8);
        QCOMPARE(brush.sourceAlphaBlendMode(), 771);
        QCOMPARE(brush.rgbBlendEquation(), 32774);
    }

    // Panels bind to settings by name: each setting is a property of its
    // name, of its declared type, with a change signal, in the setting order.
    void everySettingIsAProperty_data()
    {
        // One row per setting, tagged with the setting's name, so a failure names the setting at
        // fault.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("type");
        // The type each setting's row in the setting table gives.
        for (int setting = 0; setting < MEnum::bsCount; ++setting) {
            const int type = MBrushSettingInfoList::info(setting)->type();
            QTest::newRow(MBrushSettingInfoList::name(setting).constData()) << setting << type;
        }
    }

    // The property must exist, carry the metatype id the table declares, be writable and notify
    // through "<name>Changed"; for "radius" that is radiusChanged.
    void everySettingIsAProperty()
    {
        QFETCH(int, setting);
        QFETCH(int, type);
        const QMetaProperty property = settingProperty(setting);
        QVERIFY(property.isValid());
        QCOMPARE(property.userType(), type);
        QVERIFY(property.isWritable());
        QVERIFY(property.hasNotifySignal());
        QCOMPARE(property.notifySignal().name(), property.name() + QByteArray("Changed"));
    }

    // Names are collected from propertyOffset on, so QObject's own properties do not shift the
    // positions checked below.
    void propertyOrder()
    {
        const QMetaObject &meta = MBrush::staticMetaObject;
        QStringList names;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names << QString::fromLatin1(meta.property(i).name());
        // The first six properties are brush metadata; 45 properties in all.
        QCOMPARE(names.mid(0, 6), QStringList({"borderColor", "preview", "id", "group", "description", "version"}));
        QCOMPARE(names.size(), 45);
        const int radius = names.indexOf(QStringLiteral("radius"));
        // The four blend-mode properties sit 22 places after radius: if radius is at index k they
        // fill k+22 to k+25.
        QCOMPARE(names.mid(radius + 22, 4), QStringList({"sourceRgbBlendMode", "destinationRgbBlendMode",
                                                          "sourceAlphaBlendMode", "destinationAlphaBlendMode"}));
        QCOMPARE(names.last(), QStringLiteral("borderColorValue"));
    }

    // One row per kind of value a property can hold; the variant's type also names the notify
    // signal's argument below.
    void settersStoreAndSignalOnce_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("double") << QByteArray("radius") << QVariant(12.5);
        QTest::newRow("int") << QByteArray("shape") << QVariant(1);
        QTest::newRow("bool") << QByteArray("eraser") << QVariant(true);
        // Settings of more than two values or of a rate must not pass through a bool.
        QTest::newRow("three-value") << QByteArray("antialiasing") << QVariant(int(MEnum::Smoothing));
        QTest::newRow("rate") << QByteArray("smoothing") << QVariant(0.35);
        QTest::newRow("colour") << QByteArray("borderColor") << QVariant(QColor(Qt::red));
        QTest::newRow("text") << QByteArray("description") << QVariant(QStringLiteral("Chalk"));
        QTest::newRow("version") << QByteArray("version") << QVariant(7);
    }

    // Writes the same value twice through QObject::setProperty; only the first write may signal,
    // so setters must compare before they store and announce.
    void settersStoreAndSignalOnce()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        MBrush brush;
        SignalCounter signals_(&brush);
        // Builds, for the radius row, "2radiusChanged(double)" from the property name and the
        // variant's type name, so a notify signal whose argument type differs from the stored type
        // makes the spy invalid at the next check.
        QSignalSpy changed(&brush, QByteArray("2" + property + "Changed(" + QByteArray(value.typeName()) + ")").constData());
        QVERIFY(changed.isValid());
        QVERIFY(brush.setProperty(property.constData(), value));
        QCOMPARE(brush.property(property.constData()), value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first(), value);
        // The second write holds an equal value, so the count must stay at 1.
        QVERIFY(brush.setProperty(property.constData(), value));
        QCOMPARE(changed.count(), 1);
        // Nothing else announced, but the value map's own change.
        QCOMPARE(signals_.total(), 1);
    }

    // The value map holds each setting as its property's C++ type.
    void storedTypeFollowsTheProperty()
    {
        MBrush brush;
        brush.setShape(1);
        QCOMPARE(brush.settingValues()->value("shape").userType(), int(QMetaType::Int));
        brush.setEraser(true);
        QCOMPARE(brush.settingValues()->value("eraser").userType(), int(QMetaType::Bool));
        // The int literal 4 reaches the map as a double through the setter's parameter.
        brush.setRadius(4);
        QCOMPARE(brush.settingValues()->value("radius").userType(), int(QMetaType::Double));
    }

    // The map holds 1.0 for eraser; a bool setter treats any nonzero as true, so setEraser(true)
    // finds no change, fires nothing and leaves the stored 1.0 as it is.
    void boolSetterComparesByTruth()
    {
        MBrush brush;
        brush.settingValues()->setValue("eraser", 1.0);
        QSignalSpy changed(&brush, &MBrush::eraserChanged);
        brush.setEraser(true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(brush.value(MEnum::bsEraser), 1.0);
        brush.setEraser(false);
        QCOMPARE(changed.count(), 1);
    }

    // setBaseValue stores a double whatever the property type; the int property angleType still
    // reads 1 from 1.0, and an equal second write signals nothing.
    void baseValuesAreDoubles()
    {
        MBrush brush;
        QSignalSpy changed(&brush, &MBrush::angleTypeChanged);
        brush.setBaseValue(MEnum::bsAngleType, 1.0);
        QCOMPARE(brush.settingValues()->value("angleType").userType(), int(QMetaType::Double));
        QCOMPARE(brush.angleType(), 1);
        QCOMPARE(brush.value(MEnum::bsAngleType), 1.0);
        QCOMPARE(changed.count(), 1);
        brush.setBaseValue(MEnum::bsAngleType, 1.0);
        QCOMPARE(changed.count(), 1);
        // Radius takes fractional base values unchanged, 0.25 in, 0.25 out.
        brush.setBaseValue(MEnum::bsRadius, 0.25);
        QCOMPARE(brush.value(MEnum::bsRadius), 0.25);
    }

    // A brush keeps its settings under their names, whatever their type in a
    // file: each reads back as its property's type.
    void settingValuesGoByName_data()
    {
        // stored is written straight into the value map by name, property is what the meta
        // property must then read back, and value is what value(setting) must return.
        QTest::addColumn<int>("setting");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("property");
        QTest::addColumn<double>("value");
        QTest::newRow("double") << int(MEnum::bsRadius) << QByteArray("radius") << QVariant(12.75) << QVariant(12.75) << 12.75;
        QTest::newRow("int") << int(MEnum::bsSpacingType) << QByteArray("spacingType") << QVariant(2) << QVariant(2) << 2.0;
        QTest::newRow("bool") << int(MEnum::bsEraser) << QByteArray("eraser") << QVariant(true) << QVariant(true) << 1.0;
        QTest::newRow("zero") << int(MEnum::bsMinDistance) << QByteArray("minDistance") << QVariant(0.0) << QVariant(0.0) << 0.0;
        // A string that is no number reads as 0.0 both through the property and through value(),
        // not as an error.
        QTest::newRow("not a number") << int(MEnum::bsAngle) << QByteArray("angle") << QVariant(QStringLiteral("wide"))
                                      << QVariant(0.0) << 0.0;
    }

    // Bypasses every setter by writing into MValues, so only the read side's conversion is tested.
    void settingValuesGoByName()
    {
        QFETCH(int, setting);
        QFETCH(QByteArray, name);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, property);
        QFETCH(double, value);
        MBrush brush;
        brush.settingValues()->setValue(name, stored);
        QCOMPARE(settingProperty(setting).read(&brush), property);
        QCOMPARE(brush.value(setting), value);
    }

    // Both out-of-range sides, bsCount and -1, are tried: setBaseValue must store nothing and
    // value() must give 0.0.
    void unknownSettingsStoreNothingAndReadAsZero()
    {
        MBrush brush;
        const auto before = brush.settingValues()->values();
        for (int setting : {int(MEnum::bsCount), -1}) {
            brush.setBaseValue(setting, 5.0);
            QCOMPARE(brush.value(setting), 0.0);
        }
        QCOMPARE(brush.settingValues()->values(), before);
    }

    // Each row gives the value passed and what the notify signal must carry after conversion to
    // the property type: 1.9 becomes int 1, -1.7 becomes -1 since truncation is toward zero, 0.5
    // becomes true, 0.0 false, and a double passes as it is.
    void applySettingAnnouncesOnly_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("announced");
        QTest::newRow("int truncated") << int(MEnum::bsAngleType) << 1.9 << QVariant(1);
        QTest::newRow("int negative truncated toward zero") << int(MEnum::bsShape) << -1.7 << QVariant(-1);
        QTest::newRow("bool from a fraction") << int(MEnum::bsEraser) << 0.5 << QVariant(true);
        QTest::newRow("bool from zero") << int(MEnum::bsSmoothing) << 0.0 << QVariant(false);
        QTest::newRow("double") << int(MEnum::bsRadius) << 3.25 << QVariant(3.25);
    }

    // applySetting only announces: its notify signal fires once with the converted value, while
    // value(setting) stays at what it was before.
    void applySettingAnnouncesOnly()
    {
        QFETCH(int, setting);
        QFETCH(double, value);
        QFETCH(QVariant, announced);
        MBrush brush;
        const QMetaProperty property = settingProperty(setting);
        QSignalSpy changed(&brush, QByteArray("2" + property.notifySignal().methodSignature()).constData());
        const double before = brush.value(setting);
        brush.applySetting(setting, value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first(), announced);
        QCOMPARE(brush.value(setting), before);
    }

    // A 200 by 100 texture gives a ratio of 0.5, height over width, and one ratioChanged; the
    // image is stored as premultiplied RGBA8888.
    void textureSetsTheRatio()
    {
        MBrush brush;
        QSignalSpy ratio(&brush, &MBrush::ratioChanged);
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 255));
        brush.setTexture(image);
        QCOMPARE(brush.ratio(), 0.5);
        QCOMPARE(ratio.count(), 1);
        QCOMPARE(brush.texture().format(), QImage::Format_RGBA8888_Premultiplied);
        // Alpha is 255, so premultiplying leaves the channels as given and the colour reads back
        // exactly.
        QCOMPARE(brush.texture().pixelColor(5, 5), QColor(10, 20, 30));
        // A null image clears the texture but keeps the last ratio and fires no ratio signal.
        brush.setTexture(QImage());
        QVERIFY(brush.texture().isNull());
        QCOMPARE(brush.ratio(), 0.5);
        QCOMPARE(ratio.count(), 1);
    }

    // Curves are keyed by setting and input pair: asking for an existing pair returns the same
    // curve, new curves use Add interpolation and get no QObject parent.
    void curves()
    {
        MBrush brush;
        MCurve *curve = brush.addCurve(MEnum::bsAngle, MEnum::biPressure);
        QVERIFY(curve);
        QCOMPARE(brush.addCurve(MEnum::bsAngle, MEnum::biPressure), curve);
        QCOMPARE(curve->interpolationType(), int(MCurve::Add));
        QCOMPARE(curve->parent(), nullptr);
        MCurve *second = brush.addCurve(MEnum::bsAngle, MEnum::biSpeed);
        brush.addCurve(MEnum::bsRadius, MEnum::biPressure);
        QCOMPARE(brush.curve(MEnum::bsAngle, MEnum::biSpeed), second);
        QCOMPARE(brush.curve(MEnum::bsFlow, MEnum::biSpeed), nullptr);
        QVERIFY(brush.hasCurve(MEnum::bsRadius, MEnum::biPressure));
        QVERIFY(brush.settingHasCurve(MEnum::bsAngle));
        QVERIFY(!brush.settingHasCurve(MEnum::bsFlow));
        QCOMPARE(brush.curves(MEnum::bsAngle).size(), 2);
        QVERIFY(brush.curves(MEnum::bsAngle).contains(curve));
        // Removal succeeds once; a second removal of the same pair finds nothing and returns
        // false.
        QVERIFY(brush.removeCurve(MEnum::bsAngle, MEnum::biPressure));
        QVERIFY(!brush.removeCurve(MEnum::bsAngle, MEnum::biPressure));
        QCOMPARE(brush.curves(MEnum::bsAngle), QList<MCurve *>{second});
    }

    // The auto-spacing curve multiplies, has six points and axis maxima of 500 and 50, and
    // resetValues leaves it at six points.
    void autoSpacingCurve()
    {
        MBrush brush;
        MCurve *curve = brush.autoSpacingCurve();
        QCOMPARE(curve->interpolationType(), int(MCurve::Multiply));
        QCOMPARE(curve->pointCount(), 6);
        QCOMPARE(curve->xMax(), 500.0);
        QCOMPARE(curve->yMax(), 50.0);
        // Points are kept divided by the axis maxima, so the point at x 2, y 1.5 is stored as
        // (2/500, 1.5/50).
        QCOMPARE(curve->point(2), QPointF(2.0 / 500.0, 1.5 / 50.0));
        // mappedValue takes and returns values in axis units: an input of 30 maps to 3.0, and 500
        // maps to the y maximum 50.
        QVERIFY(qAbs(curve->mappedValue(30) - 3.0) < 1e-6);
        QVERIFY(qAbs(curve->mappedValue(500) - 50.0) < 1e-6);
        brush.resetValues();
        QCOMPARE(brush.autoSpacingCurve()->pointCount(), 6);
    }

    // Adding bsFlow, already among the defaults, changes nothing, while a new setting is appended;
    // setQuickSettings keeps duplicates as given.
    void quickSettings()
    {
        MBrush brush;
        brush.addQuickSetting(MEnum::bsFlow);
        QCOMPARE(brush.quickSettings(), MBrush::defaultQuickSettings());
        brush.addQuickSetting(MEnum::bsAngle);
        QCOMPARE(brush.quickSettings().last(), int(MEnum::bsAngle));
        brush.setQuickSettings({MEnum::bsAngle, MEnum::bsAngle, MEnum::bsNoise});
        QCOMPARE(brush.quickSettings(), (QVector<int>{MEnum::bsAngle, MEnum::bsAngle, MEnum::bsNoise}));
        brush.clearQuickSettings();
        QVERIFY(brush.quickSettings().isEmpty());
        brush.resetQuickSettings();
        QCOMPARE(brush.quickSettings(), MBrush::defaultQuickSettings());
    }

    // Resetting must restore default values and drop curves without any brush signal; only the
    // value map reports changes, two here, as two settings differ from their defaults.
    void resetValuesRestoresDefaultsSilently()
    {
        MBrush brush;
        brush.setRadius(3);
        brush.setEraser(true);
        brush.addCurve(MEnum::bsRadius, MEnum::biPressure);
        // Created after the setup, so the setters' own signals above are not counted.
        SignalCounter signals_(&brush);
        QSignalSpy values(brush.settingValues(), &MValues::valueChanged);
        brush.resetValues();
        QCOMPARE(signals_.total(), 0);
        QCOMPARE(values.count(), 2);
        QCOMPARE(brush.radius(), 30.0);
        QVERIFY(!brush.eraser());
        QVERIFY(!brush.settingHasCurve(MEnum::bsRadius));
    }

    // copyFrom copies metadata, quick settings, values, texture, the stored ratio and the curves,
    // keeps the target's id and fires no brush signal.
    void copyFrom()
    {
        MBrush source;
        source.setDescription(QStringLiteral("Ink"));
        source.setGroup(QStringLiteral("pens"));
        source.setVersion(4);
        source.set_borderColor(Qt::blue);
        source.setQuickSettings({MEnum::bsNoise});
        source.setRadius(9);
        source.setShape(1);
        source.setTexture(QImage(40, 10, QImage::Format_ARGB32));
        source.setRatio(3.0); // not recomputed by the copy
        MCurve *curve = source.addCurve(MEnum::bsFlow, MEnum::biSpeed);
        curve->setPoint(1, QPointF(0.5, 0.9), true);

        MBrush target;
        const QString targetId = target.id();
        target.addCurve(MEnum::bsHardness, MEnum::biPressure);
        // Created after the target's own setup, so only signals sent during copyFrom are counted.
        SignalCounter signals_(&target);
        target.copyFrom(&source);
        QCOMPARE(signals_.total(), 0);
        QCOMPARE(target.id(), targetId);
        QCOMPARE(target.description(), QStringLiteral("Ink"));
        QCOMPARE(target.group(), QStringLiteral("pens"));
        QCOMPARE(target.version(), 4);
        QCOMPARE(target.borderColor(), QColor(Qt::blue));
        QCOMPARE(target.quickSettings(), QVector<int>{MEnum::bsNoise});
        QCOMPARE(target.radius(), 9.0);
        QCOMPARE(target.shape(), 1);
        // setTexture on the 40 by 10 image alone would give 0.25, height over width; the copy
        // keeps the 3.0 set afterwards.
        QCOMPARE(target.ratio(), 3.0);
        QCOMPARE(target.texture().size(), QSize(40, 10));
        // The target's own curve is gone, so copying replaces the curve set rather than merging
        // into it.
        QVERIFY(!target.hasCurve(MEnum::bsHardness, MEnum::biPressure));
        MCurve *copied = target.curve(MEnum::bsFlow, MEnum::biSpeed);
        // A curve of the same pair exists but is a distinct object with equal points.
        QVERIFY(copied && copied != curve);
        QCOMPARE(copied->points(), curve->points());
        // The copy is deep: changing the source later leaves it alone.
        source.setRadius(1);
        // Changing the source's curve after the copy must not reach the copy's point.
        curve->setPoint(1, QPointF(0.5, 0.1), true);
        QCOMPARE(target.radius(), 9.0);
        QCOMPARE(copied->point(1), QPointF(0.5, 0.9));
    }
};

QTEST_GUILESS_MAIN(TestMBrush)
#include "tst_mbrush.moc"
