#pragma once

#include <QByteArray>

#include <map>

// Sets the process's variables while it lives, and puts back what they were;
// an empty value unsets one.
class MTestEnvironment
{
public:
    explicit MTestEnvironment(const std::map<QByteArray, QByteArray> &values);
    ~MTestEnvironment();
    MTestEnvironment(const MTestEnvironment &) = delete;
    MTestEnvironment &operator=(const MTestEnvironment &) = delete;

private:
    // The value before, where the variable was set.
    std::map<QByteArray, std::pair<bool, QByteArray>> m_before;
};
