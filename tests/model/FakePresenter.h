#pragma once

#include "model/Presenter.h"

#include <QStringList>

// A presenter that asks nobody: each question answers what the test set, and is recorded.
class FakePresenter final : public Presenter
{
public:
    void showStartupAlert(const QString& message, const QString&) override { asked.append(message); }
    bool askKeepOrQuit(const QString& title, const QString&, const QString& keep, const QString& quit,
                       const QString&) override
    {
        asked.append(title);
        keepOrQuitButtons = {keep, quit};
        return answer;
    }
    bool askStartOrCancel(const QString& title, const QString&, const QString&, const QString&,
                          const QString&) override
    {
        asked.append(title);
        return answer;
    }
    bool askOkOrCancel(const QString& message, const QString&) override
    {
        asked.append(message);
        return answer;
    }
    bool askConfirm(const QString& message, const std::optional<QString>& detail, const QString&) override
    {
        asked.append(message);
        details.append(detail);
        return answer;
    }
    bool inputComposing() const override { return composing; }
    bool applicationActive() const override { return active; }
    void showMainWindow() override { ++windowShown; }
    bool mainWindowShowing() const override { return showing; }
    void installHotkeys(const std::optional<AppConfig>&) override {}

    bool answer = true;
    bool active = true;
    QStringList asked;
    QStringList keepOrQuitButtons;
    QList<std::optional<QString>> details;
    bool composing = false;
    bool showing = true;
    int windowShown = 0;
};
