/*
 * Keeps only the first failed check's text and ignores later ones.
 */
#include "mtestchecks.h"

void MTestChecks::operator()(bool ok, const QString &what)
{
    if (!ok && failure.isEmpty())
        failure = what;
}
