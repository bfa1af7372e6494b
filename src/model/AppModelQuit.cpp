// The questions asked on quit while long work runs.
#include "model/AppModel.h"

#include "files/FilesFlow.h"
#include "model/Presenter.h"

using namespace Qt::StringLiterals;

AppModel::QuitQuestion AppModel::quitQuestion(const QString& titleKey, const QString& bodyKey) const
{
    return {m_strings.t(titleKey), m_strings.t(bodyKey), m_strings.t(u"split_quit_keep"_s),
            m_strings.t(u"split_quit_confirm"_s)};
}

AppModel::QuitQuestion AppModel::filesQuitQuestion() const
{
    return quitQuestion(u"files_quit_title"_s, u"files_quit_body"_s);
}

AppModel::QuitAsks AppModel::quitAsks() const
{
    if (m_files->runs())
        return QuitAsks::AboutFiles;
    if (isRunningSplit())
        return QuitAsks::AboutLongRewrite;
    return QuitAsks::Usual;
}

QCoro::Task<bool> AppModel::askSplitQuit()
{
    return askQuitQuestion(quitQuestion(u"split_quit_title"_s, u"split_quit_body"_s));
}

QCoro::Task<bool> AppModel::askFilesQuit()
{
    return askQuitQuestion(filesQuitQuestion());
}

QCoro::Task<bool> AppModel::askQuitQuestion(QuitQuestion question)
{
    // Nobody to ask: keeping the work is the default.
    if (!m_presenter)
        co_return false;
    co_return co_await m_presenter->askKeepOrQuit(question.title, question.body, question.keep, question.quit,
                                                  m_strings.language());
}
