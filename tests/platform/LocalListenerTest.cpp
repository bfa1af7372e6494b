#include "platform/LocalListener.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int port = 0x1F90;   // 8080, as the tables write it: "1F90"
constexpr QByteArrayView header = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// Lays out one line as /proc/net/tcp does; just the local address, state, owner and inode vary.
// The same shape serves IPv6, as a longer local address changes no column order.
QByteArray row(QByteArrayView local, QByteArrayView state, int uid, int inode)
{
    return "   0: " + local.toByteArray() + " 00000000:0000 " + state.toByteArray()
        + " 00000000:00000000 00:00000000 00000000 " + QByteArray::number(uid) + "        0 " + QByteArray::number(inode)
        + " 1 0000000000000000 100 0 0 10 0\n";
}

// A listening socket on a free port of 127.0.0.1 in this process.
struct OwnListener
{
    // Close-on-exec keeps the socket out of the sleep process started later; otherwise that
    // process would hold it too and the stranger case would fail.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    OwnListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port was left at 0, so bind() picks a free one and getsockname() reads it back. If
        // any of the three calls fails, `port` stays 0, which the test checks before going on.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 1) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~OwnListener() { ::close(fd); }
};

QByteArray readTable(const QString& path)
{
    QFile file(path);
    // A table that cannot be opened, such as tcp6 on a system without IPv6, counts as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LocalListener, OnlyListenersThatTakeAConnectionTo127001OnThePortAreFound)
{
    struct Case { const char* name; QByteArray table; bool v6; bool found; };
    const Case cases[] = {
        {"127.0.0.1", row("0100007F:1F90", "0A", 1000, 11), false, true},
        {"any IPv4 address", row("00000000:1F90", "0A", 1000, 11), false, true},
        {"127.0.0.1 mapped into IPv6", row("0000000000000000FFFF00000100007F:1F90", "0A", 1000, 11), true, true},
        {"any IPv6 address", row("00000000000000000000000000000000:1F90", "0A", 1000, 11), true, true},
        {"127.0.0.2", row("0200007F:1F90", "0A", 1000, 11), false, false},
        {"::1", row("00000000000000000000000001000000:1F90", "0A", 1000, 11), true, false},
        {"a connection, not a listener", row("0100007F:1F90", "01", 1000, 11), false, false},
        {"another port", row("0100007F:1F91", "0A", 1000, 11), false, false},
    };
    for (const Case& c : cases) {
        const QByteArray table = header.toByteArray() + c.table;
        // The IPv4 table comes first and the IPv6 one second; the table not under test holds only
        // its header.
        const QList<QByteArray> tables = c.v6 ? QList<QByteArray>{QByteArray(header.toByteArray()), table}
                                              : QList<QByteArray>{table, QByteArray(header.toByteArray())};
        const QList<LocalListener::Socket> found = LocalListener::listeners(port, tables);
        EXPECT_EQ(found.size(), c.found ? 1 : 0) << c.name;
        // A failed EXPECT does not stop the test, so the list is checked again before first() is
        // called.
        if (c.found && !found.isEmpty()) {
            EXPECT_EQ(found.first().uid, 1000u) << c.name;
            EXPECT_EQ(found.first().inode, 11u) << c.name;
        }
    }
}

// The owner rule is given tables in which the listener is another user's, so that it is tried
// whoever runs the tests.
TEST(LocalListener, APortIsHeldOnlyByARunningProcessOfThisUserOrItsChildAndOnlyItsOwnSocket)
{
    OwnListener listener;
    ASSERT_GT(listener.port, 0);
    QProcess stranger;
    stranger.start(u"/bin/sleep"_s, {u"30"_s});
    ASSERT_TRUE(stranger.waitForStarted());
    // Read after the listener is open, or its row would not be in the tables.
    const QList<QByteArray> tables{readTable(u"/proc/net/tcp"_s), readTable(u"/proc/net/tcp6"_s)};
    const uid_t me = ::geteuid();
    struct Case { const char* name; qint64 pid; uid_t uid; bool held; };
    // Each refused case breaks one condition: the stranger runs as this user but has no such
    // socket, and the last names the right process with an owner the row does not have. The parent
    // passes because the socket belongs to its child, this process.
    const Case cases[] = {
        {"this process's own socket", ::getpid(), me, true},
        {"a socket of its parent's child", ::getppid(), me, true},
        {"named after a process that holds none of it", stranger.processId(), me, false},
        {"another user's socket", ::getpid(), me + 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalListener::heldBy(listener.port, c.pid, c.uid, tables, u"/proc"_s), c.held) << c.name;
    // The uid given is the socket's owner that is asked for: a table naming another owner fails.
    QList<QByteArray> others;
    // Each table is copied, since replace() edits in place. The owner is matched together with the
    // timeout column after it, so for user 1000 " 1000        0 " becomes " 1001        0 " and a
    // 1000 elsewhere in the row is left alone.
    for (QByteArray table : tables)
        others.append(table.replace(" " + QByteArray::number(me) + "        0 ", " " + QByteArray::number(me + 1) + "        0 "));
    EXPECT_FALSE(LocalListener::heldBy(listener.port, ::getpid(), me, others, u"/proc"_s));
    // Asks about the next port up, going to 1 after 65535, the highest there is. The owner and
    // tables are left to their defaults here.
    EXPECT_FALSE(LocalListener::heldBy(listener.port + 1 == 65536 ? 1 : listener.port + 1, ::getpid()));
    stranger.kill();
    stranger.waitForFinished();
}
