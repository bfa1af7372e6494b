#pragma once

#include <QByteArray>
#include <QtGlobal>

// A setting of the environment that programs started meanwhile take (an engine the test spawns,
// an application it starts); put back as it was when the scope ends.
class InEnvironment
{
public:
    InEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~InEnvironment()
    {
        if (m_before.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_before);
    }
    InEnvironment(const InEnvironment&) = delete;
    InEnvironment& operator=(const InEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_before;
};
