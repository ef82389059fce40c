/*
 * Gives memory-shortage test cases a main window they own, short access to its view, canvas and
 * named commands, and a teardown. prepare is called before each case sets window; endCase must run
 * after each case, because it disarms every shortage site, destroys the window and empties the
 * clipboard. boxes and fileBytes turn what a case produced into values to compare.
 */
#include "mtestmemoryshortcase.h"

#include "mmainwindow.h"
#include "mmemoryshortage.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

MTestMemoryShortCase::MTestMemoryShortCase() = default;

MTestMemoryShortCase::~MTestMemoryShortCase() = default;

void MTestMemoryShortCase::initMain()
{
    MTestGLContext::prepareSharedContexts();
}

bool MTestMemoryShortCase::prepare()
{
    // The documents the cases paint on are 1100 by 700.
    return MTestMainWindow::prepare(QSize(1100, 700));
}

MWidget *MTestMemoryShortCase::view() const
{
    return window->view();
}

MCanvas *MTestMemoryShortCase::canvas() const
{
    return view()->canvas();
}

QAction *MTestMemoryShortCase::action(const char *name) const
{
    // Commands are found by object name; the result is null when the window has no action of that
    // name.
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

void MTestMemoryShortCase::click(const QPointF &at)
{
    MTestMainWindow::click(view(), at);
}

void MTestMemoryShortCase::endCase()
{
    // Every site from 0 up to SiteCount - 1 is given 0, so no shortage armed by one case carries
    // into the next.
    for (int site = 0; site < MMemoryShortage::SiteCount; ++site)
        MMemoryShortage::failAt(MMemoryShortage::Site(site), 0);
    window.reset();
    // An image left on the clipboard would be asked for by the next case's
    // other program while this one waits without serving it: each ask would
    // end only by the framework's time-out.
    QGuiApplication::clipboard()->clear();
}

// A box titled "Save" with text "Out of memory." and informative text "Try again." gives "Save:
// Out of memory. Try again.".
QStringList MTestMemoryShortCase::boxes(const MTestDialogScript &script)
{
    QStringList texts;
    for (const MWidgetUtility::DialogRequest &request : script.requests())
        texts << request.title + QLatin1String(": ") + request.text + QLatin1Char(' ') + request.informativeText;
    return texts;
}

QByteArray MTestMemoryShortCase::fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
