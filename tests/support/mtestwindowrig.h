#pragma once

#include "mtestwindowinturn.h"

#include <QObject>

// What tests of the main window's own ways share, whose tests make, close
// and make again windows on settings they set: the shared OpenGL contexts,
// fresh settings before each test and the window of the moment, gone after
// it. The test class derives from it.
class MTestWindowRig : public QObject
{
    Q_OBJECT
public:
    static void initMain();

protected:
    MTestWindowInTurn window;

private slots:
    void initTestCase();
    void init();
    void cleanup();
};
