#pragma once

#include "core/AppPaths.h"
#include "core/NativeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// The log lines written since it was made: reads "native.log" of the test's support folder.
class LogTail
{
public:
    LogTail()
        : m_start(size())
        , m_taken(m_start)
    {
    }

    // Every line since the start, without the time stamp.
    QStringList lines() const { return readFrom(m_start, nullptr); }

    // The lines written since the last call (or the start), without the time stamp.
    QStringList take() { return readFrom(m_taken, &m_taken); }

    // The lines that begin with `prefix`.
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        const QStringList all = lines();
        for (const QString& line : all) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }

    static QString path() { return QDir(AppPaths::supportDir()).filePath(QStringLiteral("native.log")); }

private:
    static QStringList readFrom(qint64 offset, qint64* end)
    {
        NativeLog::flush();
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(offset);
        const QByteArray added = file.readAll();
        if (end)
            *end = offset + added.size();
        QStringList out;
        const QStringList raw = QString::fromUtf8(added).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : raw) {
            const qsizetype stamp = line.indexOf(QStringLiteral("] "));
            out << (line.startsWith(u'[') && stamp > 0 ? line.mid(stamp + 2) : line);
        }
        return out;
    }

    static qint64 size()
    {
        NativeLog::flush();
        return QFileInfo(path()).size();
    }

    qint64 m_start = 0;
    qint64 m_taken = 0;
};
