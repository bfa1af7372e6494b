// The tasks answer as the session reads it, and every text line, against fixture answers and
// fixture catalogues.
#include "core/Fmt.h"
#include "training/OnbCopy.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QTimeZone>

using namespace Qt::StringLiterals;
using Access = OnboardingTestAccess;
using Phase = Onboarding::Phase;

namespace {

QJsonObject tasksAnswer()
{
    return QJsonDocument::fromJson(R"({
        "uses": [{"id": "work_mail", "label": "Work mail"}, {"id": "blog", "label": "Blog", "len": 300},
                 {"id": 5, "label": "numbered"}, {"id": "nolabel"}, "text"],
        "tasks_work_mail": [],
        "tasks": [{"prompt": "T1", "scene": 1, "alts": [{"material": "M-alt"}, "x", {"prompt": "T1b"}]},
                  {"prompt": "T2", "material": "M2", "scene": 7}, 4],
        "tasks_blog": [{"prompt": "B1", "scene": -1}],
        "warmup": {"prompt": "W", "material": "WM", "scene": 0, "alts": [{"prompt": "no"}]},
        "warmup_blog": {"prompt": "WB"},
        "scenes": ["office", 3, "home"],
        "button": "Swap it", "note": 7
    })").object();
}

QJsonObject unitsObject(const QString& lang, const QString& unit, bool writeRoute)
{
    return QJsonObject{
        {u"lang"_s, lang}, {u"unit"_s, unit},
        {u"rewrite"_s, QJsonObject{{u"min"_s, 10}, {u"max"_s, 100}}},
        {u"onb"_s, QJsonObject{{u"target"_s, 1000}, {u"piece_min"_s, 5}, {u"warmup_min"_s, 40}, {u"task_min"_s, 60}}},
        {u"upload"_s, QJsonObject{{u"min_any"_s, 100}, {u"min_full"_s, 100}, {u"cap"_s, 1000},
                                  {u"write_route"_s, writeRoute}}},
    };
}

// Each key's text names the key, then its placeholders as "name={name}", so a line shows which
// key it took and what was filled in.
Strings catalogue(const QStringList& required, const QStringList& keys)
{
    static const QList<QPair<QString, QStringList>> placeholders{
        {u"task_h1_pattern"_s, {u"idx"_s}},
        {u"task_lead_pattern"_s, {u"goal"_s, u"min"_s}},
        {u"done_lead_pattern"_s, {u"chars"_s, u"pieces"_s, u"minutes"_s}},
        {u"onb_use_line_pattern"_s, {u"use"_s}},
        {u"scene_pattern"_s, {u"scene"_s}},
        {u"count_pattern"_s, {u"chars"_s}},
        {u"count_remaining_pattern"_s, {u"remaining"_s}},
        {u"milestone_pattern"_s, {u"chars"_s, u"remaining"_s}},
        {u"status_pieces_pattern"_s, {u"pieces"_s}},
        {u"status_minutes_pattern"_s, {u"minutes"_s}},
        {u"upload_floor_note"_s, {u"min_any"_s}},
        {u"route_upload_desc_floor"_s, {u"min_any"_s}},
        {u"upload_too_little"_s, {u"min_any"_s}},
        {u"onb_resume_notice"_s, {u"chars"_s}},
    };
    QHash<QString, QString> raw;
    for (const QString& key : keys) {
        QString text = key;
        for (const auto& [base, names] : placeholders) {
            if (key != base && key != base + u"_words"_s)
                continue;
            for (const QString& name : names)
                text += u" "_s + name + u"={"_s + name + u"}"_s;
        }
        raw.insert(key, text);
    }
    return Strings(raw, u"test"_s, u"en"_s, required, std::nullopt);
}

Strings onbCopy()
{
    return catalogue(OnbCopy::required(), OnbCopy::required());
}

Strings appCopy(bool uploadOnlyLead)
{
    QStringList keys = Strings::required();
    if (!uploadOnlyLead)
        keys.removeAll(u"intro_lead_app_upload_only"_s);
    return catalogue(Strings::required(), keys);
}

OnbSession session(const QString& use, qint64 pieces, qint64 chars, const QString& lang = u"ja"_s)
{
    OnbSession s;
    s.sid = u"s-1"_s;
    s.use = use;
    s.pieces = pieces;
    s.chars = chars;
    s.route = u"write"_s;
    s.lang = lang;
    s.unit = lang == u"en"_s ? u"words"_s : u"chars"_s;
    return s;
}

class OnbTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TrainingTest::clearStore();
        model = Access::make(*monitor);
        model->apply(onbCopy());
        model->host.appStrings = [this] { return appCopy(uploadOnlyLead); };
        Access::setData(*model, tasksAnswer(), u"ja"_s);
    }

    void TearDown() override { TrainingTest::finish(); }

    void show(const QString& use, qint64 pieces, qint64 chars, const QString& lang = u"ja"_s)
    {
        Access::adopt(*model, session(use, pieces, chars, lang));
    }

    static QString g(qint64 n) { return Fmt::integer(n); }

    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
    bool uploadOnlyLead = true;
};

TEST_F(OnbTexts, UsesKeepAnswerOrderAndDefaults)
{
    const QList<OnbUse> uses = model->uses();
    EXPECT_EQ(uses, (QList<OnbUse>{{u"work_mail"_s, u"Work mail"_s, 150}, {u"blog"_s, u"Blog"_s, 300}}));
    show(u"blog"_s, 1, 0);
    EXPECT_EQ(model->useRecord(), uses[1]);
    EXPECT_EQ(model->scenes(), (QStringList{u"office"_s, u"home"_s}));
    show(u"essay"_s, 1, 0);
    EXPECT_FALSE(model->useRecord());
    EXPECT_FALSE(model->useLine());
    // A task of a use the answer lacks names the warm-up minimum as its goal.
    EXPECT_EQ(model->goal(model->task(1)), 150);
}

TEST_F(OnbTexts, TheTaskOfEachPieceWithVariants)
{
    struct Row {
        QString use;
        qint64 index;
        QMap<qint64, qint64> variants;
        OnbTask task;
    };
    const OnbTask warm{u"W"_s, u"WM"_s, std::nullopt, true, false};
    const OnbTask t1{u"T1"_s, std::nullopt, 1, false, true};
    const OnbTask t1alt{u"T1"_s, u"M-alt"_s, 1, false, true};
    const OnbTask t1b{u"T1b"_s, std::nullopt, 1, false, true};
    const OnbTask t2{u"T2"_s, u"M2"_s, 7, false, false};
    const QList<Row> rows{
        {u"work_mail"_s, 0, {}, warm},
        {u"work_mail"_s, 0, {{0, 1}}, warm},
        {u"work_mail"_s, 1, {}, t1},
        {u"work_mail"_s, 2, {}, t2},
        {u"work_mail"_s, 3, {}, t1},
        {u"work_mail"_s, 4, {}, t2},
        {u"work_mail"_s, 1, {{1, 1}}, t1alt},
        {u"work_mail"_s, 1, {{1, 2}}, t1b},
        {u"work_mail"_s, 1, {{1, 3}}, t1},
        {u"work_mail"_s, 1, {{1, 4}}, t1alt},
        {u"work_mail"_s, 2, {{2, 1}}, t2},
        {u"blog"_s, 0, {}, OnbTask{u"WB"_s, std::nullopt, std::nullopt, true, false}},
        {u"blog"_s, 5, {}, OnbTask{u"B1"_s, std::nullopt, -1, false, false}},
    };
    for (const Row& row : rows) {
        OnbStore::setVariants(row.variants, u"s-1"_s);
        show(row.use, 1, 0);
        EXPECT_EQ(model->task(row.index), row.task) << row.use.toStdString() << " " << row.index;
    }

    // No tasks at all: an empty prompt, and no warm-up gives an empty warm-up.
    Access::setData(*model, QJsonObject{}, u"ja"_s);
    EXPECT_EQ(model->task(0), (OnbTask{QString(), std::nullopt, std::nullopt, true, false}));
    EXPECT_EQ(model->task(3), OnbTask{});
}

TEST_F(OnbTexts, ProgressInFivePercentSteps)
{
    show(u"work_mail"_s, 1, 0); // a task: 180 characters at least
    struct Row {
        qsizetype characters;
        double progress;
    };
    for (const Row row : {Row{0, 0}, Row{4, 0}, Row{5, 0.05}, Row{90, 0.5}, Row{180, 1}, Row{500, 1}}) {
        model->setText(QString(row.characters, u'字'));
        EXPECT_DOUBLE_EQ(model->progress(), row.progress) << row.characters;
    }
}

TEST_F(OnbTexts, TheUnitsTableIsTheAnswersOnlyForTheSessionsLanguage)
{
    show(u"work_mail"_s, 1, 0);
    EXPECT_EQ(model->units(), UnitsTable::builtIn(u"ja"_s));
    EXPECT_FALSE(model->units().writeRoute);
    EXPECT_EQ(model->leadText(), model->leadText()); // stable
    QJsonObject data = tasksAnswer();
    data.insert(u"units"_s, unitsObject(u"en"_s, u"words"_s, true));
    Access::setData(*model, data, u"ja"_s);
    EXPECT_EQ(model->units(), UnitsTable::builtIn(u"ja"_s));
    data.insert(u"units"_s, unitsObject(u"ja"_s, u"chars"_s, true));
    Access::setData(*model, data, u"ja"_s);
    EXPECT_TRUE(model->units().writeRoute);
    EXPECT_EQ(model->minimum(model->task(1)), 60);
    EXPECT_EQ(model->minimum(model->task(0)), 40);

    show(u"work_mail"_s, 1, 0, u"en"_s);
    EXPECT_EQ(model->units(), UnitsTable::builtIn(u"en"_s));
}

TEST_F(OnbTexts, LinesOfTheWritePhase)
{
    show(u"blog"_s, 1234, 500);
    // The task number is plain digits; every other figure is grouped.
    EXPECT_EQ(model->headingText(), u"task_h1_pattern idx=1234"_s);
    EXPECT_EQ(model->leadText(), u"task_lead_pattern goal="_s + g(300) + u" min="_s + g(180));
    EXPECT_EQ(*model->useLine(), u"onb_use_line_pattern use=use_label_blog"_s);
    EXPECT_EQ(model->hintLine(), QString());
    EXPECT_FALSE(model->sceneChip()); // scene -1
    EXPECT_EQ(model->swapButtonTitle(), u"swap_button"_s);
    EXPECT_FALSE(model->swapNote()); // "note" is no text

    show(u"work_mail"_s, 1, 0);
    EXPECT_EQ(model->sceneChip(), u"scene_pattern scene=home"_s);
    model->setText(QString(179, u'字'));
    EXPECT_EQ(model->countLine(), u"count_pattern chars="_s + g(179) + u" count_remaining_pattern remaining=1"_s);
    model->setText(QString(180, u'字'));
    EXPECT_EQ(model->countLine(), u"count_pattern chars="_s + g(180) + u" count_ok_suffix"_s);
    show(u"work_mail"_s, 2, 0);
    EXPECT_EQ(model->hintLine(), u"hint_material_order"_s);
    EXPECT_FALSE(model->sceneChip()); // 7 is past the scenes

    show(u"work_mail"_s, 0, 0);
    EXPECT_EQ(model->headingText(), u"warmup_h1"_s);
    EXPECT_EQ(model->leadText(), QString());

    // Milestones at every fourth piece, never a negative remainder.
    struct Milestone {
        qint64 pieces, chars;
        std::optional<QString> line;
    };
    const QList<Milestone> milestones{
        {3, 100, std::nullopt},
        {4, 100, u"milestone_pattern chars=100 remaining="_s + g(1900)},
        {8, 1990, u"milestone_pattern chars="_s + g(1990) + u" remaining=10"_s},
        {12, 1999, u"milestone_pattern chars="_s + g(1999) + u" remaining=1"_s},
    };
    for (const Milestone& m : milestones) {
        show(u"work_mail"_s, m.pieces, m.chars);
        EXPECT_EQ(model->milestoneLine(), m.line) << m.pieces;
    }
    show(u"work_mail"_s, 8, 2500); // done: no milestone
    EXPECT_EQ(model->phase(), Phase::Done);
    EXPECT_FALSE(model->milestoneLine());
}

TEST_F(OnbTexts, TheWordUnitSwitchesEveryKeyWithAWordsForm)
{
    show(u"blog"_s, 4, 100, u"en"_s);
    model->setText(u"three short words"_s);
    EXPECT_EQ(model->units().unit, u"words"_s);
    EXPECT_EQ(model->countLine(), u"count_pattern_words chars=3 count_remaining_pattern_words remaining="_s + g(87));
    EXPECT_TRUE(model->leadText().startsWith(u"task_lead_pattern_words "_s));
    EXPECT_TRUE(model->milestoneLine()->startsWith(u"milestone_pattern_words "_s));
    EXPECT_EQ(model->statusPieces(), u"status_pieces_pattern pieces=4"_s);
    EXPECT_EQ(model->floorLine(u"upload_floor_note"_s, {}), u"upload_floor_note_words min_any="_s + g(8000));
    model->setText(QString(90, u'w').split(QString()).join(u' '));
    EXPECT_TRUE(model->countLine().endsWith(u" count_ok_suffix"_s));
}

TEST_F(OnbTexts, TimesFloorsAndErrors)
{
    show(u"work_mail"_s, 1, 0);
    EXPECT_EQ(model->elapsedLine(29), u"status_minutes_pattern minutes=0"_s);
    EXPECT_EQ(model->elapsedLine(30), u"status_minutes_pattern minutes=1"_s);
    EXPECT_EQ(model->elapsedLine(std::nan("")), u"status_minutes_pattern minutes=0"_s);
    EXPECT_EQ(model->elapsedLine(std::numeric_limits<double>::infinity()), u"status_minutes_pattern minutes=0"_s);

    const QDateTime fixed = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    model->now = [fixed] { return fixed; };
    Access::setStarted(*model, 1'700'000'000 - 150);
    EXPECT_EQ(model->minutes(), 3); // 2.5 rounds away from zero
    EXPECT_EQ(model->statusMinutes(), u"status_minutes_pattern minutes=3"_s);
    Access::setStarted(*model, 0);
    EXPECT_EQ(model->minutes(), 0);
    Access::setStarted(*model, 1'700'000'000 + 600); // a start in the future
    EXPECT_EQ(model->minutes(), 0);

    Access::setMinAny(*model, 8000);
    EXPECT_EQ(model->errorLine(u"upload_too_little"_s), u"upload_too_little min_any="_s + g(8000));
    EXPECT_EQ(model->floorLine(u"route_upload_desc_floor"_s, {{u"min_any"_s, u"X"_s}}),
              u"route_upload_desc_floor min_any=X"_s);
    Access::setMinAny(*model, 0);
    EXPECT_TRUE(model->errorLine(u"upload_too_little"_s).startsWith(u"upload_too_little_plain"_s));
    EXPECT_EQ(model->errorLine(u"status_error_generic"_s), u"status_error_generic"_s);
}

TEST_F(OnbTexts, HeadingsAndLeadsOfTheOtherPhases)
{
    EXPECT_EQ(model->phase(), Phase::Connecting);
    EXPECT_EQ(model->headingText(), u"intro_h1"_s);
    // The write route is closed by the built-in table: the upload-only lead when it exists.
    EXPECT_EQ(model->leadText(), u"intro_lead_app_upload_only"_s);
    uploadOnlyLead = false;
    EXPECT_EQ(model->leadText(), u"intro_lead_app"_s);

    OnbSession upload = session(u"blog"_s, 0, 0);
    upload.route = u"upload"_s;
    Access::adopt(*model, upload);
    EXPECT_EQ(model->headingText(), u"upload_h1"_s);
    EXPECT_EQ(model->leadText(), u"upload_lead"_s);

    show(u"blog"_s, 6, 2000);
    EXPECT_EQ(model->headingText(), u"done_h1"_s);
    EXPECT_EQ(model->leadText(), u"done_lead_pattern chars="_s + g(2000) + u" pieces=6 minutes=0"_s);

    // A failed run of another session is not this session's stop.
    TrainStatus failed;
    failed.state = u"failed"_s;
    failed.sid = u"other"_s;
    monitor->ingestForSelftest(failed);
    EXPECT_FALSE(model->trainingStopped());
    failed.sid = u"s-1"_s;
    monitor->ingestForSelftest(failed);
    EXPECT_TRUE(model->trainingStopped());
    EXPECT_EQ(model->headingText(), u"training_failed_h1"_s);
    EXPECT_EQ(model->leadText(), QString());
    TrainStatus refused;
    refused.state = u"none"_s;
    refused.sid = u"s-1"_s;
    refused.errorKey = u"policy_consent_required"_s;
    monitor->ingestForSelftest(refused);
    EXPECT_TRUE(model->trainingStopped());
}

} // namespace
