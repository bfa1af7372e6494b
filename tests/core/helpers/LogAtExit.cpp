// A program that ends the way the application does, right after its last lines: threads write
// lines "exit: thread T line I" (argv[1] threads, argv[2] lines each), main returns at once with
// their appends still queued, the log stops as its owner goes, then main writes "exit: after the
// stop" and a static made before the log's first line writes "exit: in the teardown" as it goes.
#include "core/NativeLog.h"

#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct LineInTheTeardown
{
    ~LineInTheTeardown() { NativeLog::write(QStringLiteral("exit: in the teardown")); }
};

} // namespace

int main(int argc, char** argv)
{
    // Made first, so it goes after every static the log made.
    static const LineInTheTeardown teardown;
    if (argc != 3)
        return 2;
    const int threads = std::atoi(argv[1]);
    const int lines = std::atoi(argv[2]);
    {
        QCoreApplication app(argc, argv);
        const NativeLog::Owner log;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([t, lines] {
                for (int i = 0; i < lines; ++i)
                    NativeLog::write(QStringLiteral("exit: thread %1 line %2").arg(t).arg(i));
            });
        }
        for (std::thread& writer : writers)
            writer.join();
    }
    NativeLog::write(QStringLiteral("exit: after the stop"));
    return 0;
}
