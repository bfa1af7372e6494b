#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// Who listens on a port of 127.0.0.1, found without connecting: the kernel's TCP socket tables
// name each listening socket's owner and inode, and a process's descriptors name the sockets it
// holds. A port named in a file may since have been taken by another program or another user.
namespace LocalListener {

struct Socket
{
    uid_t uid = 0;
    quint64 inode = 0;
};

// The listening sockets in the tables' text (as /proc/net/tcp and tcp6 give it) that take a
// connection to 127.0.0.1 on `port`: bound to it, or to any address, in IPv4 or IPv6.
QList<Socket> listeners(int port, const QList<QByteArray>& tables);

// Whether every such listener is a socket of the user `uid`, held by the running process `pid`
// of that user or by a child of it; false when nothing listens. `proc` is the processes' folder.
bool heldBy(int port, qint64 pid, uid_t uid, const QList<QByteArray>& tables, const QString& proc);

// The same for this user and the system's own tables and processes.
bool heldBy(int port, qint64 pid);

} // namespace LocalListener
