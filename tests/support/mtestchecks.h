#pragma once

#include <QString>

// Collects the first failure of a run that cannot stop at it (the body of a
// window's run): the run goes on, the test reports the failure after it.
class MTestChecks
{
public:
    void operator()(bool ok, const QString &what);
    QString failure;
};
