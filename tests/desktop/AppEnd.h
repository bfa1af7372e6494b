#pragma once

// How the application of a desktop walk must end: as a quit does (status 0), and with no
// sanitizer's report on its standard error. Its standard error is read and passed on to the
// test's own as it comes, so that a report fails the walk whatever status it ended with.
#include <QObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Desktop {

// The first line of a report of the address, leak or undefined-behaviour sanitizer, as the
// self-check wrappers read them too (tests/support/app_sandbox.py).
inline QByteArray sanitizerReport(const QByteArray& said)
{
    static const QRegularExpression first(
        QStringLiteral("^(?:==\\d+==ERROR: \\w+Sanitizer|.*: runtime error: |SUMMARY: \\w+Sanitizer)"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(said);
    const QRegularExpressionMatch found = first.match(text);
    return found.hasMatch() ? text.mid(found.capturedStart()).toUtf8() : QByteArray();
}

// Call before the process starts: it then reads the standard error and passes it on (standard
// output is forwarded as it is), and the test fails when the process ends on a report or
// otherwise than a quit does. What the process has written on its standard error since it
// started, while it runs.
inline std::shared_ptr<const QByteArray> watchTheEnd(QProcess& app)
{
    app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    auto said = std::make_shared<QByteArray>();
    const auto passOn = [&app, said] {
        const QByteArray bytes = app.readAllStandardError();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        said->append(bytes);
    };
    QObject::connect(&app, &QProcess::readyReadStandardError, &app, passOn);
    QObject::connect(&app, &QProcess::finished, &app, [passOn, said](int code, QProcess::ExitStatus how) {
        passOn();
        const std::string ended = how == QProcess::NormalExit ? "with exit status " + std::to_string(code)
                                                              : std::string("by a signal or a crash");
        if (const QByteArray report = sanitizerReport(*said); !report.isEmpty())
            ADD_FAILURE() << "the application ended " << ended << " on a sanitizer's report:\n"
                          << report.toStdString();
        else if (how != QProcess::NormalExit || code != 0)
            ADD_FAILURE() << "the application ended " << ended
                          << " instead of as a quit does; its standard error above says why";
        said->clear();
    });
    return said;
}

} // namespace Desktop
