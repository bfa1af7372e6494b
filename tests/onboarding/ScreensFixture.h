/*
 * Shows an OnboardingView built on a model and monitor made for each test, and gives the test
 * canned answers to drive it with. SetUp builds the model, gives it its copy and then makes the
 * view. A test calls at() to put a session, a tasks answer and a phase into the model and redraw,
 * then reads the result by widget name. The free functions work without the fixture, so a test can
 * also use the catalogues, the tasks answer or the session alone.
 */
#pragma once
// A session model and training monitor of their own, with the real English catalogues, shown in
// the style-training tab offscreen; pictures go to <build>/test-output/onboarding/.
#include "onboarding/OnboardingView.h"
#include "training/OnbCopy.h"
#include "training/TrainingTestSupport.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ScreensTesting {

using namespace Qt::StringLiterals;
using Access = OnboardingTestAccess;
using Phase = Onboarding::Phase;

// The file is read from the source tree, not from an installed copy: "en" gives
// copy/app_strings.en.json.
inline Strings appCatalogue(const QString& lang = u"en"_s)
{
    return Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + lang + u".json"_s, u"test"_s, lang,
                   Strings::required());
}

inline Strings onbCatalogue(const QString& lang = u"en"_s)
{
    return Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/onboarding_page.") + lang + u".json"_s, u"test"_s, lang,
                   OnbCopy::required());
}

// Some views stand in more than one place (the consent card): any one on screen counts.
inline bool shows(const QWidget& root, const QString& name)
{
    // findChild() would stop at one match, which might be the hidden one, so all widgets of the
    // name are collected.
    const QList<QWidget*> widgets = root.findChildren<QWidget*>(name);
    // isVisibleTo() asks whether the widget would show if the root did: a hidden parent in between
    // counts against it, but the root's own state does not.
    return std::any_of(widgets.begin(), widgets.end(),
                       [&root](const QWidget* widget) { return widget->isVisibleTo(&root); });
}

// A picture of the tab in <build>/test-output/<folder>/<name>.png.
inline void savePicture(QWidget& view, const QString& folder, const QString& name)
{
    const QString path = QStringLiteral(KIVO_BINARY_DIR "/test-output/") + folder;
    // Saving a picture does not create missing folders.
    QDir().mkpath(path);
    view.grab().save(QDir(path).filePath(name + u".png"_s));
}

inline QJsonObject tasksAnswer(bool writeRoute = true)
{
    QJsonObject data = QJsonDocument::fromJson(R"({
        "uses": [{"id": "work_mail", "label": "Work mail", "len": 1200}, {"id": "sns", "label": "Social", "len": 150},
                 {"id": "custom", "label": "Engine's own", "len": 300}],
        "tasks": [{"prompt": "Tell a colleague about the move.", "material": "We move on May 2.", "scene": 0,
                   "alts": [{"prompt": "Ask for a day off."}]}],
        "warmup": {"prompt": "Describe your morning."},
        "scenes": ["office"],
        "button": "Another topic", "note": "Topics change the task only"
    })").object();
    // The units are added in code because write_route follows the argument. Keep min_any, lang and
    // unit in step with session(), which gives the model the same 4000, "en" and "words".
    data.insert(u"units"_s, QJsonObject{
        {u"lang"_s, u"en"_s}, {u"unit"_s, u"words"_s},
        {u"rewrite"_s, QJsonObject{{u"min"_s, 10}, {u"max"_s, 1000}}},
        {u"onb"_s, QJsonObject{{u"target"_s, 2000}, {u"piece_min"_s, 5}, {u"warmup_min"_s, 75}, {u"task_min"_s, 60}}},
        {u"upload"_s, QJsonObject{{u"min_any"_s, 4000}, {u"min_full"_s, 4000}, {u"cap"_s, 100000},
                                  {u"write_route"_s, writeRoute}}}});
    return data;
}

// Without a route the session stands as one whose route is not chosen yet, which differs from an
// empty string.
inline OnbSession session(const QString& use, std::optional<QString> route = std::nullopt, qint64 pieces = 0)
{
    OnbSession s;
    s.sid = u"s1"_s;
    s.use = use;
    s.pieces = pieces;
    s.route = std::move(route);
    s.lang = u"en"_s;
    s.unit = u"words"_s;
    s.minAny = 4000;
    return s;
}

class Screens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the model and view are made, so neither starts on what an earlier test
        // left.
        TrainingTest::clearStore();
        model = Access::make(*monitor);
        // Stands in for the host application; each call builds the catalogue anew.
        model->host.appStrings = [] { return appCatalogue(); };
        model->host.writingLang = [] { return u"en"_s; };
        model->apply(onbCatalogue());
        // The view is handed the model and the monitor themselves, so both must outlive it. The
        // callback just counts, so a test can check that the consent page was asked for without
        // opening one.
        view = std::make_unique<OnboardingView>(*model, *monitor, [this] { ++consentPagesOpened; });
        view->resize(900, 1400);
        view->show();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of making: the view uses the model, and the model was
        // made on the monitor.
        view.reset();
        model.reset();
        TrainingTest::finish();
    }

    // The session model at a phase, with the tasks answer and a session of the use.
    void at(Phase phase, const OnbSession& s, bool writeRoute = true)
    {
        // All three parts are set before the one redraw in settle(), so the view is not drawn with
        // a new phase over old tasks.
        Access::adopt(*model, s);
        Access::setData(*model, tasksAnswer(writeRoute), u"en"_s);
        Access::setPhase(*model, phase);
        settle();
    }

    // Redraws, and lets rows made afresh come into view as they do on the next turn of the loop.
    void settle()
    {
        view->refresh();
        QCoreApplication::processEvents();
    }

    // Gives null when no descendant has the name, and also when one has it but is not a T.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    // The member hides the free function of the same name, so the call has to be qualified.
    bool shows(const QString& name) const { return ScreensTesting::shows(*view, name); }

    // Tries a label, then a button. An empty answer can mean an empty text or no such widget, so
    // use find() where the difference matters.
    QString textOf(const QString& name) const
    {
        if (const auto* label = find<QLabel>(name))
            return label->text();
        if (const auto* button = find<QAbstractButton>(name))
            return button->text();
        return {};
    }

    void picture(const QString& name) { savePicture(*view, u"onboarding"_s, name); }

    // Declared first, so it is destroyed last, after the model and view that use it. It is made
    // with the fixture, before SetUp runs.
    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
    std::unique_ptr<OnboardingView> view;
    int consentPagesOpened = 0;
};

} // namespace ScreensTesting
