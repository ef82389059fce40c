/*
 * Checks that the enumerations in MEnum's meta-object keep fixed keys, values and declaration
 * order. It also checks that MUtility's key and value lookups and translated display names agree
 * with those enumerations, and that unknown names resolve to -1 or to empty strings. Two further
 * tests compare MEnum's folder numbers with the MFolders helpers and check that
 * MWidgetUtility::fillEnumCombo fills a combo box from an enumeration. The keysAndValues and
 * unknownNamesResolveToNothing tests take their rows from their matching _data methods, following
 * the Qt Test convention.
 */
#include "menum.h"
#include "mfolders.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QComboBox>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>

class TestMEnum : public QObject
{
    Q_OBJECT

private slots:
    // Each row is named after the enumeration it checks and lists "key value" pairs in declaration
    // order. For example, the CapStyle row expects FlatCap with value 0 at position 0 and
    // SquareCap with value 16 at position 1.
    void keysAndValues_data()
    {
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<QString>("keys");
        // The row name is also the enumeration name that keysAndValues looks up, so a misspelled
        // row name fails as an invalid enumerator.
        auto row = [](const char *name, const char *keys) { QTest::newRow(name) << QByteArray(name) << QString::fromLatin1(keys); };
        row("BrushInput", "biPressure 0, biTangentialPressure 1, biXTilt 2, biYTilt 3, biPositionX 4, biPositionY 5, "
                          "biDirectionX 6, biDirectionY 7, biSpeed 8, biTimeToPrevious 9, biTotalTime 10, "
                          "biDistanceToPrevious 11, biTotalDistance 12, biRandom 13, biCount 14");
        row("BrushShape", "EllipseShape 0, RectangleShape 1");
        row("AngleType", "ConstantAngle 0, FollowDirectionAngle 1");
        row("SpacingType", "AutoSpacing 0, RatioSpacing 1, ConstantSpacing 2");
        row("AntialiasingType", "Antialiasing 0, NoAntialiasing 1, Smoothing 2");
        row("BrushSetting", "bsRadius 0, bsSpacing 1, bsSpacingType 2, bsFlow 3, bsOpacity 4, bsHardness 5, "
                            "bsCompositionMode 6, bsAntialiasing 7, bsRatio 8, bsAngle 9, bsAngleType 10, bsMinDistance 11, "
                            "bsSmoothing 12, bsShape 13, bsOffsetX 14, bsOffsetY 15, bsNoise 16, bsDensity 17, "
                            "bsAccumulatorDistance 18, bsEraser 19, bsInheritAlphaUnder 20, bsInheritAlphaCurrent 21, "
                            "bsSourceRgbBlendMode 22, bsSourceAlphaBlendMode 23, bsDestinationRgbBlendMode 24, "
                            "bsDestinationAlphaBlendMode 25, bsRgbBlendEquation 26, bsAlphaBlendEquation 27, "
                            "bsColorAbsorbtionRate 28, bsColorFlowingRate 29, bsPreserveTextureColor 30, bsFactor 31, "
                            "bsUseBorderColor 32, bsBrushColorHue 33, bsBrushColorSaturation 34, bsBrushColorValue 35, "
                            "bsBorderColorHue 36, bsBorderColorSaturation 37, bsBorderColorValue 38, bsCount 39");
        row("TextureColor", "BrushTextureColor 0, TextureTextureColor 1, MixedTextureColor 2");
        row("PaperType", "Transparent 0, Colored 1, Paper 2");
        row("ResolutionUnit", "PixelsPerInch 0, PixelsPerCentimeter 1");
        row("ColorGenerator", "RandomOffsetGenerator 0, AnalogousGenerator 1, ComplementaryGenerator 2, "
                              "SplitComplementaryGenerator 3, TriadicGenerator 4, TetradicGenerator 5, MonochromeGenerator 6");
        // The values here are not consecutive, so the test checks key position and value
        // separately rather than assuming that the value equals the index.
        row("CapStyle", "FlatCap 0, SquareCap 16, RoundCap 32");
        row("JoinStyle", "MiterJoin 0, BevelJoin 64, RoundJoin 128");
        row("PathType", "SystemPath 0, UserPath 1");
        row("Directory", "BrushDir 0, CacheDir 1, ModelDir 2, PaperDir 3, ShaderDir 4, ShapeDir 5, SnippetDir 6, "
                         "SwatchDir 7, TemplateDir 8, TextureDir 9");
        row("LightType", "AmbientLight 0, DirectionalLight 1, PointLight 2, SpotLight 3");
        row("UpdateType", "InteractiveUpdate 0, TransactionalUpdate 1");
        // The listed order is the declaration order and not numeric order: glDstColor 774 comes
        // before glSrcAlpha 770. Sorting this list would fail the position checks.
        row("OpenGLFactor", "glZero 0, glOne 1, glSrcColor 768, glOneMinusSrcColor 769, glDstColor 774, "
                            "glOneMinusDstColor 775, glSrcAlpha 770, glOneMinusSrcAlpha 771, glDstAlpha 772, "
                            "glOneMinusDstAlpha 773, glConstantColor 32769, glOneMinusConstantColor 32770, "
                            "glConstantAlpha 32771, glOneMinusConstantAlpha 32772, glSrcAlphaSaturate 776");
        row("OpenGLEquation", "glAdd 32774, glSubtract 32778, glReverseSubtract 32779, glMin 32775, glMax 32776");
        row("Edge", "LeftEdge 0, TopEdge 1, RightEdge 2, BottomEdge 3");
        row("UndoType", "MixedUndo 0, MemoryOnlyUndo 1, FileOnlyUndo 2");
    }

    // Keys are stored in files and settings: every key, value and position counts.
    void keysAndValues()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(QString, keys);
        const QMetaObject &meta = MEnum::staticMetaObject;
        // indexOfEnumerator returns -1 for an unknown name, and enumerator(-1) yields an invalid
        // QMetaEnum, which the next line rejects.
        const QMetaEnum enumerator = meta.enumerator(meta.indexOfEnumerator(enumName.constData()));
        QVERIFY(enumerator.isValid());
        // The split depends on exactly ", " between pairs. The count comparison then catches any
        // key that is added to or removed from the enumeration.
        const QStringList pairs = keys.split(QStringLiteral(", "));
        QCOMPARE(enumerator.keyCount(), pairs.size());
        for (int i = 0; i < pairs.size(); ++i) {
            // A pair such as "bsFlow 3" splits into the key "bsFlow" and the value 3.
            const QStringList pair = pairs.at(i).split(QLatin1Char(' '));
            const QByteArray key = pair.at(0).toLatin1();
            const int value = pair.at(1).toInt();
            // The key is compared by position i, so reordering the enumeration fails here even if
            // every key keeps its value.
            QCOMPARE(QByteArray(enumerator.key(i)), key);
            QCOMPARE(enumerator.value(i), value);
            QCOMPARE(MUtility::enumValueToKey(meta, enumName, value), key);
            QCOMPARE(MUtility::enumKeyToValue(meta, enumName, key), value);
            // Shown as words, never as the stored key.
            const QString shown = MUtility::translatedEnumKey(meta, enumName, value);
            // A lowercase letter followed by an uppercase one marks a raw camel-case key, such as
            // the "sR" in "bsRadius", so the shown text must not be the stored key.
            QVERIFY2(!shown.isEmpty() && !shown.contains(QRegularExpression(QStringLiteral("[a-z][A-Z]"))),
                     qPrintable(shown));
        }
    }

    void folderNumbersMatchTheFolderHelpers()
    {
        // Each comparison resolves the same folder in two ways, once through the generic
        // number-based lookup and once through the dedicated helper, so MEnum's folder numbers
        // must stay aligned with MFolders'.
        QCOMPARE(MUtility::dataDirectory(MEnum::UserPath, MEnum::CacheDir), MUtility::cacheDirectory());
        QCOMPARE(MFolders::dataDirectory(MEnum::SystemPath, MEnum::BrushDir), MFolders::brushesDirectory(MFolders::SystemPath));
        QCOMPARE(MFolders::directoryName(MEnum::TextureDir), MFolders::directoryName(MFolders::TextureDir));
    }

    void unknownNamesResolveToNothing_data()
    {
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("value");
        // BrushShape only has the values 0 and 1, so 7 and -3 have no key. The third row uses 0,
        // which is a valid value, but under an enumeration name that does not exist.
        QTest::newRow("unknown key") << QByteArray("BrushShape") << QByteArray("TriangleShape") << 7;
        QTest::newRow("key of another enumeration") << QByteArray("BrushShape") << QByteArray("glOne") << -3;
        QTest::newRow("unknown enumeration") << QByteArray("NoSuchEnum") << QByteArray("EllipseShape") << 0;
    }

    void unknownNamesResolveToNothing()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(QByteArray, key);
        QFETCH(int, value);
        // -1 is the not-found result of a key lookup, while a value lookup and a translated name
        // give empty strings.
        QCOMPARE(MUtility::enumKeyToValue(MEnum::staticMetaObject, enumName, key), -1);
        QVERIFY(MUtility::enumValueToKey(MEnum::staticMetaObject, enumName, value).isEmpty());
        QVERIFY(MUtility::translatedEnumKey(MEnum::staticMetaObject, enumName, value).isEmpty());
    }

    void fillEnumCombo()
    {
        QComboBox combo;
        // The stale item checks that filling replaces the existing items: the count must be 3, not
        // 4.
        combo.addItem(QStringLiteral("stale"));
        QPixmap red(4, 4);
        red.fill(Qt::red);
        // The value 2 selects ConstantSpacing at index 2. The single icon applies only to the
        // first item, so item 1 has no icon.
        MWidgetUtility::fillEnumCombo(MEnum::staticMetaObject, "SpacingType", &combo, 2, {QIcon(red)});
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(1), QStringLiteral("Ratio"));
        QCOMPARE(combo.itemData(2), QVariant(2));
        QVERIFY(!combo.itemIcon(0).isNull());
        QVERIFY(combo.itemIcon(1).isNull());
        QCOMPARE(combo.currentIndex(), 2);

        // 9 is not a value of OpenGLEquation, so the current index falls back to 0. Item 3 is
        // glMin, whose data holds its value 32775 and not its position.
        MWidgetUtility::fillEnumCombo(MEnum::staticMetaObject, "OpenGLEquation", &combo, 9);
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.itemData(3), QVariant(32775));
        QCOMPARE(combo.currentIndex(), 0);
        // A null combo box must be accepted without a crash.
        MWidgetUtility::fillEnumCombo(MEnum::staticMetaObject, "OpenGLEquation", nullptr, 0);
    }
};

// The moc include is required because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMEnum)
#include "tst_menum.moc"
