#pragma once
// Reads the lines the log writer appended since this object was made.

#include "app/AppPaths.h"
#include "app/NativeLog.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace SignInTesting {

class LogTail
{
public:
    LogTail() { m_offset = size(); }

    // The messages (without their time stamps) written since the last call.
    QStringList take()
    {
        NativeLog::flush();
        QFile file(path());
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        file.seek(m_offset);
        const QByteArray added = file.readAll();
        m_offset += added.size();
        for (const QString& line : QString::fromUtf8(added).split(u'\n', Qt::SkipEmptyParts)) {
            // "[yyyy-MM-dd HH:mm:ss] message"
            const qsizetype end = line.indexOf(QLatin1String("] "));
            lines << (line.startsWith(u'[') && end > 0 ? line.mid(end + 2) : line);
        }
        return lines;
    }

private:
    static QString path() { return QDir(AppPaths::supportDir()).filePath(QStringLiteral("native.log")); }
    static qint64 size()
    {
        NativeLog::flush();
        return QFileInfo(path()).size();
    }

    qint64 m_offset = 0;
};

} // namespace SignInTesting
