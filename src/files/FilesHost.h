#pragma once

#include "core/Strings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class Backend;
class FilesPickFilter;
struct StatusSnapshot;

// What the file-rewriting flow asks of the application around it. The application model installs
// these right after it makes the flow; tests install their own. With `alive` unset or false the
// flow answers as if the model were gone: its predicates say no and nothing reaches the engine.
struct FilesHost
{
    std::function<bool()> alive;
    // The engine client; null until start-up made one.
    std::function<Backend*()> backend;
    // The latest status; null while none is known.
    std::function<const StatusSnapshot*()> status;
    // A rewrite job runs / a rewrite is being started.
    std::function<bool()> working;
    std::function<bool()> startPending;
    // "ja" or "en".
    std::function<QString()> writingLang;
    // The input form in effect, "draft" or "keypoints".
    std::function<QString()> inputForm;
    // The application catalogue.
    std::function<Strings()> appStrings;
    // Brings the rewrite tab and the main window forward before the open panel shows.
    std::function<void()> showRewriteTab;

    bool present() const { return alive && alive(); }
    Backend* client() const { return present() && backend ? backend() : nullptr; }
    const StatusSnapshot* snapshot() const { return present() && status ? status() : nullptr; }
    bool isWorking() const { return present() && working && working(); }
    bool isStartPending() const { return present() && startPending && startPending(); }
    QString writing() const { return present() && writingLang ? writingLang() : QStringLiteral("ja"); }
    Strings strings() const { return present() && appStrings ? appStrings() : Strings::placeholder(); }
};

// Shows the open panel for documents; the window layer installs it. It returns the panel (so a
// sign-out can put it away with its "reject" slot) and calls `done` once with the user's answer.
using FilesOpenPanelShow = std::function<QObject*(const FilesPickFilter& filter, const QString& title,
                                                  std::function<void(bool accepted, QList<QUrl> urls)> done)>;
