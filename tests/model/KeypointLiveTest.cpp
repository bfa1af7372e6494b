// Key points against the live reference engine in cloud mode, with the status poll feeding the
// model as in the application: the schema, the assembled draft in the input box, the values
// kept for the account and read back, and a rewrite of the assembled draft.
#include "engine/LiveEngine.h"
#include "model/AppModelAccess.h"
#include "model/KeypointFieldsModel.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Live;
using A = AppModelTestAccess;

namespace {

class KeypointLive : public LiveEngine
{
protected:
    void SetUp() override
    {
        LiveEngine::SetUp();
        model = A::onRunningEngine(*s_backend->port(), QDir(s_dir->path()).filePath(u"client"_s));
        model->setSelftestInputForm(u"keypoints"_s);
        A::startPolling(*model);
        ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
    }

    void TearDown() override { A::stop(*model); }

    std::unique_ptr<AppModel> model;
};

} // namespace

TEST_F(KeypointLive, FieldsAreAssembledKeptForTheAccountReadBackAndRewritten)
{
    KeypointFieldsModel& kp = model->kp();
    ASSERT_TRUE(model->isCloud());
    ASSERT_TRUE(waitUntil([&] { return kp.schema().has_value(); }));
    EXPECT_EQ(kp.schema()->use, u"work_mail"_s);
    QStringList ids;
    for (const KPField& field : kp.schema()->fields)
        ids << field.id;
    EXPECT_EQ(ids, (QStringList{u"party"_s, u"self"_s, u"subject"_s, u"points"_s, u"numbers"_s, u"request"_s}));

    if (!kp.storedLoaded())
        runTask(kp.readStored());
    ASSERT_TRUE(kp.storedLoaded());
    EXPECT_TRUE(kp.storedOwner().has_value());

    const QMap<QString, QString> typed{
        {u"party"_s, u"営業部の田中様"_s},
        {u"subject"_s, u"来週の定例会議の日程変更について"_s},
        {u"points"_s, u"定例会議を火曜日から金曜日の午後に移したい\n会議室は今までと同じ第二会議室を使う\n資料は前日までに共有する"_s},
        {u"request"_s, u"ご都合が悪い場合は水曜日までにお知らせください"_s},
    };
    for (auto it = typed.begin(); it != typed.end(); ++it)
        kp.typeForSelftest(it.key(), it.value());
    ASSERT_TRUE(waitUntil([&] { return !kp.assemblePending() && kp.assembled().has_value(); }));
    EXPECT_EQ(model->input(), kp.assembled()->text);
    EXPECT_TRUE(model->input().contains(u"金曜日の午後"_s)) << model->input().toStdString();
    EXPECT_EQ(kp.assembledError(), std::nullopt);

    // The values reach the account on the engine, and a new model reads them back.
    ASSERT_TRUE(waitUntil([&] {
        const auto page = runTask(s_backend->kpValuesPage());
        return page && *page && (*page)->values.value(u"work_mail"_s) == typed;
    }));
    KeypointFieldsModel fresh;
    fresh.backend = [] { return s_backend; };
    fresh.isCloud = [] { return true; };
    runTask(fresh.readStored());
    EXPECT_TRUE(fresh.storedLoaded());
    EXPECT_EQ(fresh.values(u"work_mail"_s), typed);

    // The rewrite button rewrites the assembled draft.
    ASSERT_TRUE(waitUntil([&] { return model->canRewrite(); }, 30s));
    model->rewriteFromWindow();
    ASSERT_TRUE(waitUntil([&] { return model->working(); }));
    EXPECT_EQ(model->runForm(), u"keypoints"_s);
    ASSERT_TRUE(waitUntil([&] { return !model->working(); }, 30s));
    ASSERT_NE(model->result().done(), nullptr);
    EXPECT_FALSE(model->result().done()->isError);
    EXPECT_FALSE(model->result().done()->output.isEmpty());
}
