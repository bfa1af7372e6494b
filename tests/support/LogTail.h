#pragma once

#include "app/AppPaths.h"
#include "app/NativeLog.h"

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
    {
    }

    // Every line since the start, without the time stamp.
    QStringList lines() const
    {
        NativeLog::flush();
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(m_start);
        QStringList out;
        const QStringList raw = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : raw) {
            const qsizetype end = line.indexOf(QStringLiteral("] "));
            out << (line.startsWith(u'[') && end > 0 ? line.mid(end + 2) : line);
        }
        return out;
    }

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
    static qint64 size()
    {
        NativeLog::flush();
        return QFileInfo(path()).size();
    }

    qint64 m_start = 0;
};
