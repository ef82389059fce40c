/*
 * Sets environment variables for a scope and restores each one's earlier state, whether it was set
 * or unset, on destruction.
 */
#include "mtestenvironment.h"

MTestEnvironment::MTestEnvironment(const std::map<QByteArray, QByteArray> &values)
{
    for (const auto &[name, value] : values) {
        // Whether the variable was set is stored apart from its value, so one that was set to an
        // empty value is restored as set.
        m_before[name] = {qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())};
        // An empty value means unset, not set to empty.
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

MTestEnvironment::~MTestEnvironment()
{
    for (const auto &[name, before] : m_before) {
        if (before.first)
            qputenv(name.constData(), before.second);
        else
            qunsetenv(name.constData());
    }
}
