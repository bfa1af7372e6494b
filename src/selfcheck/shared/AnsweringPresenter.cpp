/*
 * Swaps itself in as the model's presenter for its lifetime and settles questions without a
 * person. Each ask method looks first at its own Kind: with an answer set it records the texts and
 * returns that answer, otherwise the question goes to the presenter found at construction. The
 * remaining calls are forwarded and never recorded. Both the answers and the records are public
 * fields, so a check sets the answer before it triggers the question and reads the record
 * afterwards.
 */
#include "selfcheck/shared/AnsweringPresenter.h"

#include "model/AppModel.h"

AnsweringPresenter::AnsweringPresenter(AppModel& model)
    : m_model(model)
    , m_behind(model.presenter())
{
    // The initializer list has read the earlier presenter by now; reading it after this call would
    // give this object itself.
    m_model.setPresenter(this);
}

AnsweringPresenter::~AnsweringPresenter()
{
    // Only the presenter still installed steps back. If another one has taken the place since,
    // restoring here would throw that one out.
    if (m_model.presenter() == this)
        m_model.setPresenter(m_behind);
}

QCoro::Task<bool> AnsweringPresenter::answered(bool answer)
{
    // The ask methods are ordinary functions that return a task, so this coroutine wraps their
    // plain bool in one.
    co_return answer;
}

QCoro::Task<void> AnsweringPresenter::showStartupAlert(QString message, QString problems)
{
    if (m_behind)
        co_await m_behind->showStartupAlert(message, problems);
}

QCoro::Task<bool> AnsweringPresenter::askKeepOrQuit(QString title, QString body, QString keep, QString quit,
                                                    QString uiLanguage)
{
    if (keepOrQuit.answer) {
        // The buttons are swapped against the parameter order: the third text is the one that
        // answers yes, here quit.
        keepOrQuit.asked.append(Question{title, body, quit, keep});
        return answered(*keepOrQuit.answer);
    }
    if (m_behind)
        return m_behind->askKeepOrQuit(title, body, keep, quit, uiLanguage);
    return answered(false);
}

QCoro::Task<bool> AnsweringPresenter::askStartOrCancel(QString title, QString body, QString start, QString cancel,
                                                       QString uiLanguage)
{
    if (startOrCancel.answer) {
        startOrCancel.asked.append(Question{title, body, start, cancel});
        return answered(*startOrCancel.answer);
    }
    if (m_behind)
        return m_behind->askStartOrCancel(title, body, start, cancel, uiLanguage);
    return answered(false);
}

QCoro::Task<bool> AnsweringPresenter::askOkOrCancel(QString message, QString uiLanguage)
{
    if (okOrCancel.answer) {
        okOrCancel.asked.append(Question{message, {}, {}, {}});
        return answered(*okOrCancel.answer);
    }
    if (m_behind)
        return m_behind->askOkOrCancel(message, uiLanguage);
    return answered(false);
}

QCoro::Task<bool> AnsweringPresenter::askConfirm(QString message, std::optional<QString> detail, QString uiLanguage)
{
    if (confirm.answer) {
        confirm.asked.append(Question{message, detail.value_or(QString()), {}, {}});
        // Grows in step with the asked list, so equal indexes belong to one question. The record
        // above turns a missing detail into an empty text; this list keeps the two apart.
        confirmDetails.append(detail);
        return answered(*confirm.answer);
    }
    if (m_behind)
        return m_behind->askConfirm(message, detail, uiLanguage);
    return answered(false);
}

void AnsweringPresenter::showMainWindow()
{
    if (m_behind)
        m_behind->showMainWindow();
}

bool AnsweringPresenter::mainWindowShowing() const
{
    return m_behind && m_behind->mainWindowShowing();
}

bool AnsweringPresenter::applicationActive() const
{
    return m_behind && m_behind->applicationActive();
}

bool AnsweringPresenter::inputComposing() const
{
    return m_behind && m_behind->inputComposing();
}

void AnsweringPresenter::installHotkeys(const std::optional<AppConfig>& settings)
{
    if (m_behind)
        m_behind->installHotkeys(settings);
}
