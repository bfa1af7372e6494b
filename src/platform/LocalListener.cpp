/*
 * Decides whether a loopback port is served by a given process, from the text of the kernel's
 * socket tables and the processes' folder. The table lines are first reduced to the owner and
 * inode of each matching listener. The process and its direct children are then narrowed to those
 * running under the wanted user, and their descriptors are searched for each inode. Anything that
 * can't be read counts as not found, so failures lead to false.
 */
#include "platform/LocalListener.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView listenState = "0A";
// The tables hold a line per socket; more than this is not read.
constexpr qint64 tableReadLimit = 16 * 1024 * 1024;

// Local addresses, as the tables write them, of listeners that take a connection to
// 127.0.0.1: itself and any address, in IPv4 and (mapped) in IPv6.
bool takesLoopback(QByteArrayView address)
{
    const QByteArray upper = address.toByteArray().toUpper();
    return upper == "0100007F" || upper == "00000000" || upper == "0000000000000000FFFF00000100007F"
        || upper == "00000000000000000000000000000000";
}

QByteArray readAll(const QString& path, qint64 limit)
{
    // A file that can't be opened gives empty bytes, which the parsers here treat as no entries.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit);
}

// The fields of /proc/<pid>/stat after the process's name (the state first, then the parent).
QList<QByteArray> statFields(const QString& proc, qint64 pid)
{
    const QByteArray text = readAll(proc + u'/' + QString::number(pid) + u"/stat"_s, 4096);
    // The name in brackets may hold anything; the fields follow its last bracket.
    const qsizetype close = text.lastIndexOf(')');
    // For "12 (a) b) S 1 ..." the last bracket is the one after b, leaving "S" at index 0 and the
    // parent "1" at index 1.
    if (close < 0)
        return {};
    return text.mid(close + 1).simplified().split(' ');
}

bool runningOf(const QString& proc, qint64 pid, uid_t uid)
{
    struct stat info {};
    // The owner of the process's folder stands for the user it runs as; a process that has ended
    // has no folder and fails here.
    if (::stat(QFile::encodeName(proc + u'/' + QString::number(pid)).constData(), &info) != 0 || info.st_uid != uid)
        return false;
    const QList<QByteArray> fields = statFields(proc, pid);
    // Z is a zombie and X a dead process; neither can be serving the port.
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

QList<qint64> childrenOf(const QString& proc, qint64 pid)
{
    QList<qint64> found;
    const QDir all(proc);
    // Goes one level deep: grandchildren are not found.
    for (const QString& name : all.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 candidate = name.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(proc, candidate);
        // A process that ended since the folder was listed yields no fields, so the size check
        // skips it.
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            found.append(candidate);
    }
    return found;
}

bool holds(const QString& proc, qint64 pid, quint64 inode)
{
    // A socket's descriptor is a link whose target reads like "socket:[4242]".
    const QString wanted = u"socket:["_s + QString::number(inode) + u']';
    const QDir fds(proc + u'/' + QString::number(pid) + u"/fd"_s);
    for (const QString& name : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(name));
        char target[64] = {};
        // The longest wanted text is 29 characters, so a target cut off at 63 can't match by
        // mistake. Links of another user's process can't normally be read and count as no match.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && QString::fromLatin1(target, length) == wanted)
            return true;
    }
    return false;
}

} // namespace

namespace LocalListener {

QList<Socket> listeners(int port, const QList<QByteArray>& tables)
{
    QList<Socket> found;
    for (const QByteArray& table : tables) {
        const QList<QByteArray> lines = table.split('\n');
        for (qsizetype at = 1; at < lines.size(); ++at) {
            const QList<QByteArray> fields = lines.at(at).simplified().split(' ');
            // Index 1 is the local address, 3 the state, 7 the uid and 9 the inode; the empty
            // piece after the last newline is too short and drops out here.
            if (fields.size() < 10 || fields.at(3) != listenState)
                continue;
            const QList<QByteArray> local = fields.at(1).split(':');
            bool okPort = false;
            bool okUid = false;
            bool okInode = false;
            // The port is hexadecimal: "0100007F:1F90" matches port 8080. A failed conversion
            // gives 0, so okPort keeps it from matching a port of 0.
            if (local.size() != 2 || !takesLoopback(local.at(0)) || local.at(1).toInt(&okPort, 16) != port || !okPort)
                continue;
            const Socket socket{static_cast<uid_t>(fields.at(7).toUInt(&okUid)), fields.at(9).toULongLong(&okInode)};
            if (okUid && okInode)
                found.append(socket);
        }
    }
    return found;
}

bool heldBy(int port, qint64 pid, uid_t uid, const QList<QByteArray>& tables, const QString& proc)
{
    const QList<Socket> found = listeners(port, tables);
    if (found.isEmpty())
        return false;
    QList<qint64> holders;
    for (const qint64 candidate : QList<qint64>{pid} + childrenOf(proc, pid)) {
        if (runningOf(proc, candidate, uid))
            holders.append(candidate);
    }
    // One listener that fails is enough for false, since a connection to the port might reach that
    // one.
    for (const Socket& socket : found) {
        if (socket.uid != uid)
            return false;
        const bool held = std::any_of(holders.begin(), holders.end(),
                                      [&](qint64 holder) { return holds(proc, holder, socket.inode); });
        if (!held)
            return false;
    }
    return true;
}

bool heldBy(int port, qint64 pid)
{
    const QList<QByteArray> tables{readAll(u"/proc/net/tcp"_s, tableReadLimit), readAll(u"/proc/net/tcp6"_s, tableReadLimit)};
    return heldBy(port, pid, ::geteuid(), tables, u"/proc"_s);
}

} // namespace LocalListener
