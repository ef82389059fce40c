#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A copy of the fixture help root (tests/data/help/root) in a folder the
// test owns, since building the site writes beside the sources.
namespace MTestHelpRoot {
// Copies the fixture into the folder; false when a file could not be copied.
bool copyTo(const QString &folder);
// The expected output files of the fixture, in tests/data/help/golden.
QString goldenPath(const QString &name);
// Every file under the folder (a published site) with its bytes, by path
// relative to it.
QMap<QString, QByteArray> contentsUnder(const QString &folder);
// What stands in the export folder of the help root, hidden entries
// included: once a build has ended, the published site's folder alone.
QStringList exportEntries(const QString &root);
} // namespace MTestHelpRoot
