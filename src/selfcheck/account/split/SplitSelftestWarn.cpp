// The engine's "lang_form" warning becomes one line under the result, the key-point variant in
// the key-point form, and the catalogue the user sees has a text for it.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "core/AppLanguage.h"
#include "core/Strings.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"
#include "window/WarnCopy.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using SplitQuestions::listText;

namespace {

// count() takes this text alone or followed by "?", so a call to /api/rewrite/resume is not
// mistaken for a start.
const QString rewriteCall = u"POST /api/rewrite"_s;

constexpr int waitMs = 5000;

// One case: the input form of the rewrite and the catalogue key its warning has to turn into.
struct FormRow
{
    QString form;
    QString key;
};

// Carries two warnings, but the check expects exactly one key, so "notes_copy_ja" must add no line
// of its own. The form is sent back in the answer because the choice of key is made from the
// finished result's form.
SplitStub::ResultAnswer warnedIn(const QString& form)
{
    return SplitQuestions::always(QJsonObject{{u"state"_s, u"done"_s},
                                              {u"output"_s, u"出力"_s},
                                              {u"partial"_s, u"出力"_s},
                                              {u"warns"_s, QJsonArray{u"lang_form"_s, u"notes_copy_ja"_s}},
                                              {u"regen"_s, 1},
                                              {u"took_sec"_s, 1.0},
                                              {u"pairs"_s, QJsonArray()},
                                              {u"form"_s, form}});
}

} // namespace

// Runs one whole rewrite per form and turns its warnings into keys with WarnCopy: "keypoints" has
// to give warn_lang_form_points, "draft" warn_lang_form.
QCoro::Task<void> SplitSelftest::warnTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    stub.setPlan(SplitQuestions::onePartPlan);
    // The catalogue the application shows, not the model's, which a self-check run never loads.
    const Strings catalogue = Strings::load(u"app_strings"_s, Strings::required(), AppLanguage::current());
    // Tells WarnCopy::keys which keys have a text. It refers to `catalogue`, which therefore has
    // to stay alive through the loop.
    const auto has = [&catalogue](const QString& key) { return catalogue.values().contains(key); };

    const QList<FormRow> forms{{u"keypoints"_s, u"warn_lang_form_points"_s}, {u"draft"_s, u"warn_lang_form"_s}};
    for (const FormRow& row : forms) {
        app.setSelftestInputForm(row.form);
        // Clears the previous form's result, so that done() below cannot find the old one if this
        // rewrite fails to start.
        app.showEmptyForSelftest();
        stub.clearCalls();
        stub.setResult(warnedIn(row.form));
        app.setInput(draft(120));
        app.rewriteFromWindow();
        // Wait for the request first, then for the end: before the rewrite is sent the app may not
        // be working yet, and the idle test alone could pass at once.
        const auto sent = [&stub] { return stub.count(rewriteCall) > 0; };
        co_await until(waitMs, sent);
        const auto idle = [&app] { return !app.working(); };
        co_await until(waitMs, idle);

        const AppModel::Done* done = app.result().done();
        if (!done) {
            check(false, u"warn: the "_s + row.form + u" rewrite came back done (sent="_s
                             + QString::number(stub.count(rewriteCall)) + u")"_s);
            // The missing result is already reported as a failure; going on lets the other form
            // still be tried.
            continue;
        }
        const QStringList keys = WarnCopy::keys(done->warns, done->form, has);
        // Having the key is not enough: a text that begins with the 〔copy: mark fails too.
        check(!done->isError && done->form == row.form && done->warns.contains(u"lang_form"_s)
                  && keys == QStringList{row.key} && has(row.key)
                  && !catalogue.t(row.key).startsWith(u"〔copy:"_s),
              u"warn: lang_form from the server shows "_s + row.key + u" in the "_s + row.form + u" form (form="_s
                  + done->form + u" warns="_s + listText(done->warns) + u" keys="_s + listText(keys) + u")"_s);
    }

    // Takes back the form set for the rows, so it does not carry over into later checks.
    app.setSelftestInputForm(std::nullopt);
    app.showEmptyForSelftest();
    app.setInput(QString());
}
