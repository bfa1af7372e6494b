#pragma once

#include "model/Presenter.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class AppModel;

// Stands in front of the model's presenter while it lives and puts that one back when it goes:
// it answers the kinds of question it was given an answer for and records them; every other
// question and call goes on to the presenter behind (none: nothing shows, questions answer no).
class AnsweringPresenter final : public Presenter
{
public:
    // The texts of one question: title (or message), body (or detail), the button that answers
    // yes, the one that answers no. Empty where the question has none.
    using Question = std::array<QString, 4>;

    struct Kind
    {
        // None: asked of the presenter behind.
        std::optional<bool> answer;
        // The questions answered here, oldest first.
        QList<Question> asked;
    };

    explicit AnsweringPresenter(AppModel& model);
    ~AnsweringPresenter() override;
    AnsweringPresenter(const AnsweringPresenter&) = delete;
    AnsweringPresenter& operator=(const AnsweringPresenter&) = delete;

    // {title, body, start, cancel}: before a long rewrite.
    Kind startOrCancel;
    // {title, body, quit, keep}: a quit while work runs, and the revert of a hand correction
    // (its confirm button is the second one).
    Kind keepOrQuit;
    // {message, "", "", ""}: the history's clear, a new training session.
    Kind okOrCancel;
    // {message, detail, "", ""}: the sign-out; the details as given, none included.
    Kind confirm;
    QList<std::optional<QString>> confirmDetails;

    QCoro::Task<void> showStartupAlert(QString message, QString problems) override;
    QCoro::Task<bool> askKeepOrQuit(QString title, QString body, QString keep, QString quit,
                                    QString uiLanguage) override;
    QCoro::Task<bool> askStartOrCancel(QString title, QString body, QString start, QString cancel,
                                       QString uiLanguage) override;
    QCoro::Task<bool> askOkOrCancel(QString message, QString uiLanguage) override;
    QCoro::Task<bool> askConfirm(QString message, std::optional<QString> detail, QString uiLanguage) override;
    void showMainWindow() override;
    bool mainWindowShowing() const override;
    bool applicationActive() const override;
    bool inputComposing() const override;
    void installHotkeys(const std::optional<AppConfig>& settings) override;

private:
    static QCoro::Task<bool> answered(bool answer);

    AppModel& m_model;
    Presenter* const m_behind;
};
