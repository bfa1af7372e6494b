#pragma once

#include "model/Presenter.h"

#include <QStringList>

// A presenter that asks nobody: each question answers what the test set, and is recorded.
class FakePresenter final : public Presenter
{
public:
    void showStartupAlert(const QString& message, const QString&) override { asked.append(message); }
    bool askKeepOrQuit(const QString& title, const QString&, const QString&, const QString&, const QString&) override
    {
        asked.append(title);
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
    bool applicationActive() const override { return active; }
    void showMainWindow() override {}
    bool mainWindowShowing() const override { return true; }
    void installHotkeys(const std::optional<AppConfig>&) override {}

    bool answer = true;
    bool active = true;
    QStringList asked;
};
