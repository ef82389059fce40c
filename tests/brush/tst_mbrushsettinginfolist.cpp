/*
 * Checks the brush setting table, expanded from M_BRUSH_SETTINGS, against what the rest of the
 * program builds from it: the MEnum key and name, the MField that MBrushSettingInfoList serves,
 * the MBrush property of the same name, and the uniform declared in the brush shader header. Qt
 * Test feeds each `_data` function's rows into the test slot of the same name, where QFETCH reads
 * the columns back. Further slots pin down the table size, the fallback field that unknown ids and
 * names get, how settings are grouped into categories, and setSettingId.
 */
#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "menum.h"

#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Each private slot is one test. A slot ending in `_data` only builds the rows for its partner
// slot.
class TestMBrushSettingInfoList : public QObject
{
    Q_OBJECT

private slots:
    // Each row of the setting table, as written there, against the field the
    // list makes of it, the brush property of its name and the stamping
    // program's uniform.
    void everySettingRow_data()
    {
        // QTest matches streamed values to columns by position, so these columns must stay in the
        // order TEST_ROW streams its values.
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("defaultValue");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QByteArray>("flags");
#define TEST_ROW(Id, Key, name, Type, label, description, enumName, minimum, defaultValue, maximum, step, unit, flags) \
    QTest::newRow(#name) << int(MEnum::bs##Key) << QByteArray("bs" #Key) << QByteArray(#name) << qMetaTypeId<Type>()    \
                         << QString::fromLatin1(label) << QString::fromLatin1(description) << QByteArray(enumName)     \
                         << double(minimum) << double(defaultValue) << double(maximum) << double(step)                \
                         << QString::fromLatin1(unit) << QByteArray(flags);
        // M_BRUSH_SETTINGS calls TEST_ROW once for each setting, and each row is named after the
        // setting. The key is pasted from "bs" and Key, so a Key of X gives both MEnum::bsX and
        // the text "bsX".
        M_BRUSH_SETTINGS(TEST_ROW)
#undef TEST_ROW
    }

    void everySettingRow()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QString, label);
        QFETCH(QString, description);
        QFETCH(QByteArray, enumName);
        QFETCH(double, minimum);
        QFETCH(double, defaultValue);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(QString, unit);
        QFETCH(QByteArray, flags);
        // Files and editors know a setting by the name of its key.
        QCOMPARE(QByteArray(QMetaEnum::fromType<MEnum::BrushSetting>().valueToKey(id)), key);
        QCOMPARE(MEnum::settingName(id), name);
        const MField *field = MBrushSettingInfoList::info(id);
        QCOMPARE(field->index(), id);
        QCOMPARE(field->name(), name);
        QCOMPARE(MBrushSettingInfoList::name(id), name);
        // Looking a field up by name must give the very same object as looking it up by id, not an
        // equal copy.
        QCOMPARE(MBrushSettingInfoList::info(name), field);
        QCOMPARE(field->label(), label);
        QCOMPARE(field->description(), description);
        QCOMPARE(field->type(), type);
        QCOMPARE(field->enumName(), enumName);
        QCOMPARE(field->minimum(), minimum);
        QCOMPARE(field->maximum(), maximum);
        QCOMPARE(field->singleStep(), step);
        QCOMPARE(field->suffix(), unit);
        // Each letter in the row's flags string switches on one check: l logarithmic, p
        // percentage, d dynamic, v visible, u passed to the shader as a uniform.
        QCOMPARE(field->isLogarithmic(), flags.contains('l'));
        QCOMPARE(field->isPercentage(), flags.contains('p'));
        QCOMPARE(field->isDynamic(), flags.contains('d'));
        QCOMPARE(field->isVisible(), flags.contains('v'));
        QCOMPARE(MBrushSettingInfoList::uniformSettings().contains(id), flags.contains('u'));
        QVERIFY(!field->hasNoIndex());
        // The default is kept in the setting's type and must survive it: a
        // fraction in an int row or a 2 in a bool row would be lost.
        QCOMPARE(field->value().userType(), type);
        QCOMPARE(field->value().toDouble(), defaultValue);
        // Only rows without an enum are held to the minimum and maximum. The default is printed
        // when the check fails.
        if (enumName.isEmpty())
            QVERIFY2(minimum <= defaultValue && defaultValue <= maximum, qPrintable(QString::number(defaultValue)));

        // The brush's property of the name: of the row's type, starting at the default.
        const QMetaObject &meta = MBrush::staticMetaObject;
        // indexOfProperty gives -1 for an unknown name, and property(-1) is invalid, which the
        // next check catches.
        const QMetaProperty property = meta.property(meta.indexOfProperty(name.constData()));
        QVERIFY(property.isValid());
        QCOMPARE(property.userType(), type);
        MBrush brush;
        // A freshly built brush must already hold the table's default in this property.
        QCOMPARE(property.read(&brush).toDouble(), defaultValue);

        // The stamping program declares each uniform it is handed, of a type
        // the value fits.
        static const QString header = [] {
            // The static lambda reads the header from the Qt resource once and shares the text
            // with every row. An unreadable resource leaves the text empty, and the next check
            // catches that.
            QFile file(QStringLiteral(":/shaders/std_brush_header_frag.glsl"));
            file.open(QIODevice::ReadOnly);
            return QString::fromUtf8(file.readAll());
        }();
        QVERIFY(!header.isEmpty());
        // For a setting named radius this matches "uniform float f_radius". The trailing \b stops
        // a longer name such as f_radiusX from matching.
        const QRegularExpression declared(QStringLiteral("uniform\\s+(\\w+)\\s+f_%1\\b").arg(QString::fromLatin1(name)));
        const QRegularExpressionMatch match = declared.match(header);
        // A uniform is only required for settings flagged u. Declarations for other settings are
        // not checked.
        if (flags.contains('u')) {
            QVERIFY2(match.hasMatch(), name.constData());
            // Double settings map to GLSL float, bool to bool, and every other type, int and enum
            // alike, to int.
            const QString glslType = type == QMetaType::Double ? QStringLiteral("float")
                                     : type == QMetaType::Bool ? QStringLiteral("bool")
                                                               : QStringLiteral("int");
            QCOMPARE(match.captured(1), glslType);
        }
    }

    void tableHoldsThirtyNineSettings()
    {
        QCOMPARE(MBrushSettingInfoList::count(), 39);
        QCOMPARE(int(MEnum::bsCount), 39);
    }

    void unknownSettingsGiveTheFallback_data()
    {
        QTest::addColumn<int>("id");
        // bsCount is one past the last setting, so it is the first id with no row, just like -1
        // and 1000.
        QTest::newRow("count marker") << int(MEnum::bsCount);
        QTest::newRow("negative") << -1;
        QTest::newRow("far out") << 1000;
    }

    void unknownSettingsGiveTheFallback()
    {
        QFETCH(int, id);
        const MField *field = MBrushSettingInfoList::info(id);
        QVERIFY(field);
        // The fallback field has index -1, type Double and maximum 1.
        QCOMPARE(field->index(), -1);
        QCOMPARE(field->type(), int(QMetaType::Double));
        QCOMPARE(field->maximum(), 1.0);
        QVERIFY(MBrushSettingInfoList::name(id).isEmpty());
        // An unknown name gives the same fallback object as an unknown id.
        QCOMPARE(MBrushSettingInfoList::info(QByteArray("noSuchSetting")), field);
        // Lookup by name is case-sensitive: "Radius" does not match the setting radius.
        QCOMPARE(MBrushSettingInfoList::info(QByteArray("Radius")), field);
    }

    void categories_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QVector<int>>("settings");
        // Settings are listed in display order, not id order. Here 11 and 18 come before 14.
        QTest::newRow("size") << 0 << "Size" << QVector<int>{0, 1, 2, 11, 18, 14, 15};
        QTest::newRow("opacity") << 1 << "Opacity" << QVector<int>{3, 4, 5, 17, 7, 19};
        QTest::newRow("shape") << 2 << "Shape" << QVector<int>{13, 8, 9, 10};
        QTest::newRow("color") << 3 << "Color" << QVector<int>{28, 29, 30, 32, 33, 34, 35, 36, 37, 38};
        QTest::newRow("composition") << 4 << "Composition" << QVector<int>{6, 21, 20, 22, 23, 24, 25, 26, 27, 31};
    }

    void categories()
    {
        QFETCH(int, index);
        QFETCH(QString, description);
        QFETCH(QVector<int>, settings);
        // Exactly five categories exist; categorySettings must give their fields in the same order
        // as the category's ids.
        QCOMPARE(MBrushSettingInfoList::categories().size(), 5);
        const MBrushSettingInfoList::Category category = MBrushSettingInfoList::categories().at(index);
        QCOMPARE(category.description, description);
        QCOMPARE(category.settings, settings);
        const QVector<MField *> fields = MBrushSettingInfoList::categorySettings(index);
        QCOMPARE(fields.size(), settings.size());
        for (int i = 0; i < settings.size(); ++i)
            QCOMPARE(fields.at(i)->index(), settings.at(i));
    }

    void settingsOutsideEveryCategory()
    {
        QVector<int> listed;
        for (const MBrushSettingInfoList::Category &category : MBrushSettingInfoList::categories())
            listed += category.settings;
        for (int id = 0; id < MEnum::bsCount; ++id)
            QCOMPARE(listed.count(id), (id == MEnum::bsSmoothing || id == MEnum::bsNoise) ? 0 : 1);
        // Category indices outside 0..4 give an empty list rather than failing.
        QVERIFY(MBrushSettingInfoList::categorySettings(5).isEmpty());
        QVERIFY(MBrushSettingInfoList::categorySettings(-1).isEmpty());
    }

    void setSettingIdNamesARecord()
    {
        MField record;
        MBrushSettingInfoList::setSettingId(&record, MEnum::bsMinDistance);
        QCOMPARE(record.index(), int(MEnum::bsMinDistance));
        QCOMPARE(record.name(), QByteArray("minDistance"));
        // setSettingId keeps an id with no row as its index, but gives the record an empty name.
        MBrushSettingInfoList::setSettingId(&record, MEnum::bsCount);
        QCOMPARE(record.index(), int(MEnum::bsCount));
        QVERIFY(record.name().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// meta-object for the class defined in this file.
QTEST_GUILESS_MAIN(TestMBrushSettingInfoList)
#include "tst_mbrushsettinginfolist.moc"
