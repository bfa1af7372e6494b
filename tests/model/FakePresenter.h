#pragma once

#include "model/Presenter.h"
#include "support/HeldAnswer.h"

#include <QStringList>

// A presenter that asks nobody: each question is recorded and answers what the test set, at once,
// or, while `holding`, once the test gives `held` its answer (the question stays open meanwhile).
class FakePresenter final : public Presenter
{
public:
    QCoro::Task<void> showStartupAlert(QString message, QString problems) override
    {
        asked.append(message);
        alertProblems.append(problems);
        co_return;
    }
    QCoro::Task<bool> askKeepOrQuit(QString title, QString body, QString keep, QString quit, QString) override
    {
        asked.append(title);
        questions.append({title, body, quit, keep});
        keepOrQuitButtons = {keep, quit};
        return answerNowOrLater();
    }
    QCoro::Task<bool> askStartOrCancel(QString title, QString body, QString start, QString cancel, QString) override
    {
        asked.append(title);
        questions.append({title, body, start, cancel});
        return answerNowOrLater();
    }
    QCoro::Task<bool> askOkOrCancel(QString message, QString) override
    {
        asked.append(message);
        return answerNowOrLater();
    }
    QCoro::Task<bool> askConfirm(QString message, std::optional<QString> detail, QString) override
    {
        asked.append(message);
        details.append(detail);
        return answerNowOrLater();
    }
    bool inputComposing() const override { return composing; }
    bool applicationActive() const override { return active; }
    void showMainWindow() override { ++windowShown; }
    bool mainWindowShowing() const override { return showing; }
    void installHotkeys(const std::optional<AppConfig>&) override {}

    bool answer = true;
    bool holding = false;
    bool active = true;
    QStringList asked;
    // The two-button questions: title, body, the button that answers yes, the other one.
    QList<QStringList> questions;
    QStringList alertProblems;
    QStringList keepOrQuitButtons;
    QList<std::optional<QString>> details;
    bool composing = false;
    bool showing = true;
    int windowShown = 0;
    HeldAnswer held;

private:
    QCoro::Task<bool> answerNowOrLater()
    {
        if (holding)
            return held.wait();
        return answered(answer);
    }
    static QCoro::Task<bool> answered(bool value) { co_return value; }
};
