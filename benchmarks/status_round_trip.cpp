// Status reads through the application's engine client, alternating in blocks between servers
// that answer the same bytes, each on its one kept-alive connection. Prints every read's time in
// microseconds as JSON: {"<label>": {"micros": [...], "failures": n}, ...}.
//
// bench_status --reads 2000 --block 100 LABEL=PORT [LABEL=PORT ...]
#include "engine/Backend.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reads before the measured ones: the connection opens and the caches warm.
constexpr int warmUpReads = 20;

// One server under test. Failed reads stay in `micros` too, so its length is the number of
// measured reads whatever `failures` says.
struct Target
{
    QString label;
    std::unique_ptr<Backend> client;
    QJsonArray micros;
    int failures = 0;
};

// Turns a `std::exception` into false, so one failed read is counted and the run goes on instead
// of ending `measure`.
QCoro::Task<bool> readOnce(Backend& client)
{
    try {
        co_await client.status(QStringLiteral("ja"), false);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

// Holds `targets` by reference across every suspension, so the vector must outlive the task and
// must not be resized meanwhile.
QCoro::Task<void> measure(std::vector<Target>& targets, int reads, int block)
{
    for (Target& target : targets) {
        // The result is dropped: a failed warm-up read counts nowhere.
        for (int i = 0; i < warmUpReads; ++i)
            co_await readOnce(*target.client);
    }
    for (int done = 0; done < reads; done += block) {
        for (Target& target : targets) {
            // The second condition cuts the last block short: 250 reads in blocks of 100 run as
            // 100, 100 and 50 for each target.
            for (int i = 0; i < block && done + i < reads; ++i) {
                const auto start = std::chrono::steady_clock::now();
                const bool ok = co_await readOnce(*target.client);
                const auto spent = std::chrono::steady_clock::now() - start;
                // Dividing nanoseconds keeps the fraction: 1234567 ns becomes 1234.567, where a
                // cast to whole microseconds would give 1234.
                target.micros.append(double(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()) / 1000.0);
                target.failures += ok ? 0 : 1;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int reads = 2000;
    int block = 100;
    std::vector<Target> targets;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--reads") && i + 1 < args.size()) {
            reads = args[++i].toInt();
        } else if (args[i] == QLatin1String("--block") && i + 1 < args.size()) {
            block = args[++i].toInt();
        } else if (const qsizetype eq = args[i].indexOf(u'='); eq > 0) {
            // The first '=' splits the argument, and at least one character must stand before it,
            // so "=8080" adds no target.
            Target target;
            target.label = args[i].left(eq);
            target.client = std::make_unique<Backend>(AppConfig{}, false, ServerLayout{});
            target.client->adopt(args[i].mid(eq + 1).toInt());
            targets.push_back(std::move(target));
        }
    }
    // `toInt` gives 0 for text that is no number, so "--reads abc" ends here as well. A block of 0
    // would keep `measure` looping without progress.
    if (targets.empty() || reads < 1 || block < 1) {
        std::fprintf(stderr, "usage: bench_status [--reads n] [--block n] LABEL=PORT...\n");
        return 2;
    }

    // The reference to `targets` holds because `main` stays in `exec()` until the callback quits
    // it.
    QCoro::connect(measure(targets, reads, block), &app, [&targets] {
        QJsonObject out;
        for (const Target& target : targets)
            out.insert(target.label, QJsonObject{{QStringLiteral("micros"), target.micros},
                                                 {QStringLiteral("failures"), target.failures}});
        const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
