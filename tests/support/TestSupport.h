#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace TestSupport {

// The temporary folder that stands in for HOME in this test process.
QString tempRoot();

// Makes that folder, with home, XDG, runtime (0700) and support folders inside, points the
// environment at them (and at the offscreen platform unless one is set) and drops the caller's
// display and session buses; none when it could not be made.
std::unique_ptr<QTemporaryDir> makeSandbox();

// Writes a file of the test's own material in UTF-8; false when it could not be written.
inline bool writeFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// The bytes of the file at `path`; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a coroutine to its end on the event loop, at most for the given time. Returns nothing
// when the time ran out.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    std::optional<T> result;
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    QCoro::connect(std::move(task), &loop, [&](T value) {
        result = std::move(value);
        loop.quit();
    });
    if (!result)
        loop.exec();
    return result;
}

inline bool runTask(QCoro::Task<void> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    bool done = false;
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    QCoro::connect(std::move(task), &loop, [&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return done;
}

// Runs the event loop until `done` holds, at most for `limit`; answers whether it held. Unless
// told, the bound is one that only a hang reaches, even on a loaded machine; a wait that ends in
// time costs nothing of it.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

} // namespace TestSupport
