/*
 * Per-test fixture steps for window tests: shared GL contexts before the application exists,
 * OpenGL checked once, settings cleared before each test, and the window dropped after it.
 */
#include "mtestwindowrig.h"

#include "mopengl.h"
#include "msettings.h"
#include "mtestglcontext.h"

#include <QTest>

void MTestWindowRig::initMain()
{
    // QTEST_MAIN calls initMain before it creates the application, which is when context sharing
    // has to be set up.
    MTestGLContext::prepareSharedContexts();
}

void MTestWindowRig::initTestCase()
{
    QVERIFY(MOpenGL::instance()->initialize());
}

void MTestWindowRig::init()
{
    MSettings::instance()->clear();
    // The duration is set after clear, so that clearing does not bring back the default duration.
    MSettings::instance()->set_textDuration(0);
}

void MTestWindowRig::cleanup()
{
    window.reset();
}
