#pragma once

#include "core/Strings.h"
#include "engine/Backend.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>


// What the style-training models ask of the application around them. The application installs
// these at start-up; tests and self-check runs install their own. An unset member answers as an
// application without an engine, a status or a catalogue would.
struct TrainingHost
{
    // The application's engine client; null until start-up made it.
    std::function<Backend*()> backend;
    // The latest status names the engine "cloud".
    std::function<bool()> isCloud;
    // The latest status's sign-in value; none without a status or without that value.
    std::function<std::optional<bool>()> signedIn;
    // The writing language, "ja" or "en".
    std::function<QString()> writingLang;
    // The application catalogue ("app_strings").
    std::function<Strings()> appStrings;
    // Asks the application to open the style-training tab again after the next sign-in.
    std::function<void()> reopenAfterSignIn;
    // One status read outside the poll.
    std::function<QCoro::Task<void>()> refreshStatus;
    // How many styles the latest status lists.
    std::function<int()> profileCount;

    QPointer<Backend> client() const { return backend ? QPointer<Backend>(backend()) : QPointer<Backend>(); }
    bool cloud() const { return isCloud && isCloud(); }
    std::optional<bool> signIn() const { return signedIn ? signedIn() : std::nullopt; }
    QString writing() const { return writingLang ? writingLang() : QStringLiteral("ja"); }
    Strings strings() const { return appStrings ? appStrings() : Strings::placeholder(); }
    int profiles() const { return profileCount ? profileCount() : 0; }
};
