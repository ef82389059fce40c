/*
 * Checks MTextureUnitBinder, which binds textures with given filter and wrap settings to texture
 * units starting at unit 1, can point a program's sampler uniform at the unit, and clears the
 * units it used on unbindAll. All tests share one rig (context and draw target) and one program
 * whose fragment shader adds its two samplers. The tests cover the unit limit and show that unit 0
 * and the caller's active unit are left alone. They also check that drawing samples the right
 * textures, and that the binder's mipmap flag decides whether a mipmap minification filter is
 * kept.
 */
#include "mlogger.h"
#include "mopengl.h"
#include "mtestglrig.h"
#include "mtestpixels.h"
#include "mtexture.h"
#include "mtexturelayer.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mtextureunitbinder.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QTest>

#include <memory>
#include <vector>

class TestMTextureUnitBinder : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MTestGLRig> rig;
    QOpenGLFunctions *f = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;

    // Reads one integer state value from the current context.
    GLint integer(GLenum name) const
    {
        GLint value = 0;
        f->glGetIntegerv(name, &value);
        return value;
    }

    // What unit `unit` holds (texture or sampler object), or a parameter it
    // samples with: its sampler's when one is bound, else its texture's. The
    // active unit is kept.
    GLint onUnit(int unit, GLenum name = GL_TEXTURE_BINDING_2D) const
    {
        const GLint active = integer(GL_ACTIVE_TEXTURE);
        f->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint value = 0;
        const GLint sampler = integer(GL_SAMPLER_BINDING);
        // Bindings are read directly. Other parameters come from the sampler object when one is
        // bound, because its parameters then override the texture's.
        if (name == GL_TEXTURE_BINDING_2D || name == GL_SAMPLER_BINDING)
            f->glGetIntegerv(name, &value);
        else if (sampler)
            QOpenGLContext::currentContext()->extraFunctions()->glGetSamplerParameteriv(GLuint(sampler), name, &value);
        else
            f->glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        // Restores the caller's active unit, so reading a unit does not change the state under
        // check.
        f->glActiveTexture(GLenum(active));
        return value;
    }

    // Returns the unit number that the named sampler uniform of the program is set to.
    GLint samplerUnit(const char *name) const
    {
        GLint unit = -1;
        f->glGetUniformiv(program->programId(), program->uniformLocation(name), &unit);
        return unit;
    }

    std::vector<GLuint> newTextures(int count)
    {
        // These are names only; each one becomes a texture when it is first bound.
        std::vector<GLuint> ids(size_t(count), 0);
        f->glGenTextures(count, ids.data());
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MOpenGL::instance()->initialize());
        rig.reset(new MTestGLRig(8, 8));
        QVERIFY(rig->isValid());
        f = rig->gl().context()->functions();
        // Two samplers added together, sampled with the implicit level of detail.
        program.reset(new QOpenGLShaderProgram());
        QVERIFY(program->addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/shaders/basic_vert.glsl")));
        QVERIFY(program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                                 "#version 330 core\n"
                                                 "in vec2 v_texCoords0;\n"
                                                 "out vec4 f_color;\n"
                                                 "uniform sampler2D first;\n"
                                                 "uniform sampler2D second;\n"
                                                 "void main(void)\n"
                                                 "{\n"
                                                 "    f_color = texture(first, v_texCoords0) + texture(second, v_texCoords0);\n"
                                                 "}\n"));
        QVERIFY(program->link());
    }

    void init()
    {
        // Making the holder's figures leaves no context current.
        QVERIFY(MOpenGL::instance()->initialize());
        // One row of bindsUpToTheLimit destroys the holder, so every test initializes it again and
        // then makes the rig's context current.
        QVERIFY(rig->gl().makeCurrent());
    }

    void cleanup() { QVERIFY_GL_CLEAN(); }

    void cleanupTestCase()
    {
        // Made current so that the program's GL objects are deleted in this context.
        rig->gl().makeCurrent();
        program.reset();
        rig.reset();
    }

    void bindsUpToTheLimit_data()
    {
        // The false row runs with a destroyed holder, so the binder must take its unit limit from
        // the context itself.
        QTest::addColumn<bool>("holderReady");
        QTest::newRow("limit from the OpenGL holder") << true;
        QTest::newRow("holder not initialised: limit from the context") << false;
    }
    void bindsUpToTheLimit()
    {
        QFETCH(bool, holderReady);
        const int limit = integer(GL_MAX_TEXTURE_IMAGE_UNITS);
        // OpenGL 3.3 guarantees at least 16 texture image units for the fragment stage.
        QVERIFY(limit >= 16);
        if (!holderReady)
            MOpenGL::destroyInstance();
        QCOMPARE(MOpenGL::instance()->isInitialized(), holderReady);

        // There are limit + 1 textures: ids[0] is the caller's, ids[1] to ids[limit - 1] fill the
        // binder's units, and ids[limit] is the one that no longer fits.
        std::vector<GLuint> ids = newTextures(limit + 1);
        // The caller's own state: a texture on unit 0, unit 3 active.
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, ids[0]);
        f->glActiveTexture(GL_TEXTURE3);

        // With the flag true, mipmap minification filters are applied as given, and the per-unit
        // checks below rely on that.
        MTextureUnitBinder binder(f, true);
        for (int unit = 1; unit < limit; ++unit) {
            // Settings vary with the unit so that a mix-up between units shows. Unit 5, for
            // example, gets min filterToGl(5), mag filterToGl(1), wrap S wrapModeToGl(1) and wrap
            // T wrapModeToGl(2).
            QVERIFY2(binder.bind(ids[size_t(unit)], nullptr, "none", filterToGl(unit % 6), filterToGl(unit % 2),
                                 wrapModeToGl(unit % 4), wrapModeToGl((unit + 1) % 4)),
                     qPrintable(QStringLiteral("unit %1").arg(unit)));
            // Each bind must put the caller's active unit back.
            QCOMPARE(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        }
        // Units 1 to limit - 1 are taken after limit - 1 binds, so the next free unit equals the
        // limit.
        QCOMPARE(binder.nextUnit(), limit);
        // A bind past the limit fails and does not move the counter.
        QVERIFY(!binder.bind(ids[size_t(limit)], nullptr, "none", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT));
        QCOMPARE(binder.nextUnit(), limit);

        // Unit 0 still holds the caller's texture, because the binder starts at unit 1.
        QCOMPARE(onUnit(0), GLint(ids[0]));
        for (int unit = 1; unit < limit; ++unit) {
            QCOMPARE(onUnit(unit), GLint(ids[size_t(unit)]));
            QCOMPARE(onUnit(unit, GL_TEXTURE_MIN_FILTER), filterToGl(unit % 6));
            QCOMPARE(onUnit(unit, GL_TEXTURE_MAG_FILTER), filterToGl(unit % 2));
            QCOMPARE(onUnit(unit, GL_TEXTURE_WRAP_S), wrapModeToGl(unit % 4));
            QCOMPARE(onUnit(unit, GL_TEXTURE_WRAP_T), wrapModeToGl((unit + 1) % 4));
        }

        binder.unbindAll();
        QCOMPARE(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        QCOMPARE(onUnit(0), GLint(ids[0]));
        for (int unit = 1; unit < limit; ++unit) {
            QCOMPARE(onUnit(unit), 0);
            // Sampler objects are unbound too, so their parameters no longer override the
            // textures'.
            QCOMPARE(onUnit(unit, GL_SAMPLER_BINDING), 0);
        }

        // Starts again at unit 1, with every unit free again.
        QCOMPARE(binder.nextUnit(), 1);
        QVERIFY(binder.bind(ids[size_t(limit)], nullptr, "none", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT));
        QCOMPARE(onUnit(1), GLint(ids[size_t(limit)]));
        QCOMPARE(binder.nextUnit(), 2);
        binder.unbindAll();
        QCOMPARE(onUnit(1), 0);

        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        // Unit 0 is cleared before deleting, so no deleted texture stays bound.
        f->glDeleteTextures(int(ids.size()), ids.data());
    }

    void samplersDrawFromTheirUnits()
    {
        QOpenGLTexture *red = rig->texture(MTestPixels::filled(2, 2, qRgba(255, 0, 0, 255)));
        QOpenGLTexture *blue = rig->texture(MTestPixels::filled(2, 2, qRgba(0, 0, 255, 255)));
        QVERIFY(rig->use(program.get()));
        MTextureUnitBinder binder(f, true);
        // Red goes to unit 1 and blue to unit 2, the first two units the binder hands out.
        QVERIFY(binder.bind(red->textureId(), program.get(), "first", GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE));
        QVERIFY(binder.bind(blue->textureId(), program.get(), "second", GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE));
        QCOMPARE(samplerUnit("first"), 1);
        QCOMPARE(samplerUnit("second"), 2);
        // Drawn before unbindAll, while the units still hold the textures.
        const QImage drawn = rig->draw();
        binder.unbindAll();
        QString message;
        // Red plus blue gives magenta on every pixel, with zero tolerance.
        QVERIFY2(MTestGLContext::compareImages(drawn, MTestPixels::filled(8, 8, qRgba(255, 0, 255, 255)), 0, &message),
                 qPrintable(message));
    }

    // A tile painted red, then green, sampled through a mipmap filter at 1/64
    // of its size: the levels that were not made again still hold the red.
    void tilesWithoutMipmaps_data()
    {
        QTest::addColumn<bool>("generateMipmaps");
        QTest::addColumn<int>("minFilter");
        QTest::newRow("mipmaps generated") << true << GL_LINEAR_MIPMAP_LINEAR;
        QTest::newRow("no mipmaps") << false << GL_LINEAR;
    }
    void tilesWithoutMipmaps()
    {
        QFETCH(bool, generateMipmaps);
        QFETCH(int, minFilter);
        QImage red(512, 512, QImage::Format_RGBA8888_Premultiplied);
        red.fill(qRgba(255, 0, 0, 255));
        QImage green(512, 512, QImage::Format_RGBA8888_Premultiplied);
        green.fill(qRgba(0, 200, 0, 255));
        MTextureLayer layer;
        auto *tile = layer.addTile(QPointF(10, 10));
        QVERIFY(tile->ensureTexture());
        QVERIFY(tile->setImage(red));
        // The context of a document that keeps the smaller levels or not.
        MTexturePool pool(rig->gl().context());
        pool.setMipmaps(generateMipmaps);
        // Level 0 is overwritten with green; whether the smaller levels are made again is left to
        // updateMipmaps below.
        QVERIFY(tile->setData(green.constBits()));
        // What a pass that samples the smaller levels asks first.
        tile->updateMipmaps();
        // A transparent black texture for the second sampler, so the sum is the tile's colour
        // alone.
        QOpenGLTexture *nothing = rig->texture(MTestPixels::filled(1, 1, qRgba(0, 0, 0, 0)));

        QVERIFY(rig->use(program.get()));
        // The binder gets the document's mipmap flag. When the flag is false, it replaces the
        // requested GL_LINEAR_MIPMAP_LINEAR with GL_LINEAR, as the check below expects, so only
        // the green level 0 is sampled.
        MTextureUnitBinder binder(f, generateMipmaps);
        QVERIFY(binder.bind(tile->textureId(), program.get(), "first", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                            GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
        QVERIFY(binder.bind(nothing->textureId(), program.get(), "second", GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE));
        QCOMPARE(onUnit(1, GL_TEXTURE_MIN_FILTER), minFilter);
        const QImage drawn = rig->draw();
        binder.unbindAll();
        layer.clear();
        QString message;
        // Both rows must draw green, within 1 per channel. With mipmaps the smaller levels were
        // made again from green; without them only level 0 is read.
        QVERIFY2(MTestGLContext::compareImages(drawn, MTestPixels::filled(8, 8, qRgba(0, 200, 0, 255)), 1, &message),
                 qPrintable(message));
    }
};

QTEST_MAIN(TestMTextureUnitBinder)
#include "tst_mtextureunitbinder.moc"
