#pragma once

#include <QString>
#include <QStringList>

// The failure list of one check group: a broken rule adds the group's prefix and its sentence;
// no check ever stops the group.
class CheckList
{
public:
    explicit CheckList(QString prefix = {})
        : m_prefix(std::move(prefix))
    {
    }

    void check(bool holds, const QString& text)
    {
        if (!holds)
            m_failures.append(m_prefix + text);
    }
    // A failure found without a condition (a fixture that did not read, a lookup that failed).
    void fail(const QString& text) { m_failures.append(m_prefix + text); }

    const QStringList& failures() const { return m_failures; }
    qsizetype count() const { return m_failures.size(); }

private:
    QString m_prefix;
    QStringList m_failures;
};
