// The onboarding store in the user defaults, and the sentence-joining rule beside it.
#include "training/OnbRules.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class OnbStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { TrainingTest::clearStore(); }
    void TearDown() override { TrainingTest::finish(); }

    static void remember(std::initializer_list<const char16_t*> sids, const QString& lang)
    {
        for (const char16_t* sid : sids)
            OnbStore::setLastSid(QString::fromUtf16(sid), lang);
    }
};

TEST_F(OnbStoreTest, RememberedSessionsAreNewestFirstOncePerSessionAtMostEightPerLanguage)
{
    remember({u"onb-1", u"onb-2", u"onb-3"}, u"ja"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"onb-3"_s, u"onb-2"_s, u"onb-1"_s}));
    EXPECT_EQ(OnbStore::lastSid(u"ja"_s), u"onb-3"_s);
    EXPECT_EQ(UserDefaults::string(u"rariz.kivo.vavad.onb.sid"_s), u"onb-3"_s);

    remember({u"onb-1"}, u"ja"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"onb-1"_s, u"onb-3"_s, u"onb-2"_s}));

    // Another language lives under its own keys and leaves "ja" alone.
    remember({u"en-1"}, u"en"_s);
    EXPECT_EQ(UserDefaults::string(u"rariz.kivo.vavad.onb.sid.en"_s), u"en-1"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"en"_s), QStringList{u"en-1"_s});
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"onb-1"_s, u"onb-3"_s, u"onb-2"_s}));

    for (int i = 1; i <= 10; ++i)
        OnbStore::setLastSid(u"s"_s + QString::number(i), u"en"_s);
    const QStringList ten = OnbStore::sidsFor(u"en"_s);
    EXPECT_EQ(ten.size(), OnbStore::recentLimit);
    EXPECT_EQ(ten.first(), u"s10"_s);
    EXPECT_EQ(ten.last(), u"s3"_s);

    OnbStore::setLastSid(std::nullopt, u"ja"_s);
    EXPECT_TRUE(OnbStore::sidsFor(u"ja"_s).isEmpty());
    EXPECT_FALSE(UserDefaults::contains(u"rariz.kivo.vavad.onb.recent.ja"_s));
    EXPECT_EQ(OnbStore::sidsFor(u"en"_s).size(), OnbStore::recentLimit);
}

TEST_F(OnbStoreTest, AnOlderVersionsSinglePointerIsTheWholeListAndMovesSecond)
{
    UserDefaults::setString(u"rariz.kivo.vavad.onb.sid"_s, u"old"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"old"_s});
    OnbStore::setLastSid(u"new"_s, u"ja"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"new"_s, u"old"_s}));
}

TEST_F(OnbStoreTest, DroppingTakesTheSidOutOfEveryPointerAndListButKeepsItsDrafts)
{
    remember({u"a", u"b"}, u"ja"_s);
    remember({u"x", u"b"}, u"en"_s);
    OnbStore::setLastSid(u"a"_s, u"ja"_s); // ja: a, b
    OnbStore::setDraft(u"draft of b"_s, u"b"_s, 1);

    OnbStore::dropSid(u"b"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"a"_s});
    EXPECT_EQ(OnbStore::sidsFor(u"en"_s), QStringList{u"x"_s});
    EXPECT_FALSE(UserDefaults::contains(u"rariz.kivo.vavad.onb.sid.en"_s));
    EXPECT_EQ(OnbStore::draft(u"b"_s, 1), u"draft of b"_s);

    // A list left empty goes.
    OnbStore::dropSid(u"x"_s);
    EXPECT_FALSE(UserDefaults::contains(u"rariz.kivo.vavad.onb.recent.en"_s));
}

TEST_F(OnbStoreTest, ForgettingRemovesDraftsUpToTheIndexVariantsAndPasteThenDrops)
{
    remember({u"s1"}, u"ja"_s);
    for (int i = 0; i <= 4; ++i)
        OnbStore::setDraft(u"piece "_s + QString::number(i), u"s1"_s, i);
    OnbStore::setDraft(u"other session"_s, u"s1.2"_s, 0);
    OnbStore::setVariants({{1, 2}}, u"s1"_s);
    OnbStore::setPasteDraft(u"pasted"_s, u"s1"_s);

    OnbStore::forget(u"s1"_s, 3);
    for (int i = 0; i <= 3; ++i)
        EXPECT_FALSE(OnbStore::draft(u"s1"_s, i)) << i;
    EXPECT_EQ(OnbStore::draft(u"s1"_s, 4), u"piece 4"_s);
    EXPECT_EQ(OnbStore::draft(u"s1.2"_s, 0), u"other session"_s);
    EXPECT_TRUE(OnbStore::variants(u"s1"_s).isEmpty());
    EXPECT_FALSE(OnbStore::pasteDraft(u"s1"_s));
    EXPECT_TRUE(OnbStore::sidsFor(u"ja"_s).isEmpty());

    // A negative index still takes the warm-up draft.
    OnbStore::setDraft(u"warm"_s, u"s2"_s, 0);
    OnbStore::forget(u"s2"_s, -5);
    EXPECT_FALSE(OnbStore::draft(u"s2"_s, 0));
}

TEST_F(OnbStoreTest, EveryKindSurvivesTheRoundTrip)
{
    struct Row {
        QString text;
        bool stored;     // as a piece draft
        bool pasteKept;  // as a paste draft
    };
    const QList<Row> rows{
        {u"plain"_s, true, true},
        {u"   "_s, true, false},
        {QString(), false, false},
        {u"a, b; c = d \"quoted\" \\ back"_s, true, true},
        {u"@Variant(broken) and @@"_s, true, true},
        {u"  leading and trailing  \n"_s, true, true},
        {u"line one\r\nline two\n\ttab"_s, true, true},
        {u"日本語の下書き。😀"_s, true, true},
        {u"true"_s, true, true},
        {u"[1, 2]"_s, true, true},
    };
    for (const Row& row : rows) {
        OnbStore::setDraft(row.text, u"rt"_s, 2);
        EXPECT_EQ(OnbStore::draft(u"rt"_s, 2), row.stored ? std::optional<QString>(row.text) : std::nullopt)
            << row.text.toStdString();
        OnbStore::setPasteDraft(row.text, u"rt"_s);
        EXPECT_EQ(OnbStore::pasteDraft(u"rt"_s), row.pasteKept ? std::optional<QString>(row.text) : std::nullopt)
            << row.text.toStdString();
    }

    // Lists of one and numbers keep their kinds.
    OnbStore::setLastSid(u"only"_s, u"ja"_s);
    EXPECT_EQ(UserDefaults::json(u"rariz.kivo.vavad.onb.recent.ja"_s), QJsonValue(QJsonArray{u"only"_s}));
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"only"_s});
    const QMap<qint64, qint64> variants{{0, 1}, {3, 2}, {12, 0}};
    OnbStore::setVariants(variants, u"rt"_s);
    EXPECT_EQ(OnbStore::variants(u"rt"_s), variants);
    // An empty map is stored as such.
    OnbStore::setVariants({}, u"rt"_s);
    EXPECT_EQ(UserDefaults::json(u"rariz.kivo.vavad.onb.variants.rt"_s), QJsonValue(QJsonObject{}));
    EXPECT_TRUE(OnbStore::variants(u"rt"_s).isEmpty());
}

TEST_F(OnbStoreTest, ValuesOfTheWrongKindReadAsAbsent)
{
    const QString variantsKey = u"rariz.kivo.vavad.onb.variants.v"_s;
    struct Row {
        const char* stored;
        QMap<qint64, qint64> expected;
    };
    const QList<Row> rows{
        {R"({"0": 1, "2": 3, "x": 4})", {{0, 1}, {2, 3}}},
        {R"({"+1": 2, "-1": 5})", {{1, 2}, {-1, 5}}},
        {R"({"1": "2"})", {}},
        {R"({"1": 1.5})", {}},
        {R"([1, 2])", {}},
        {R"("text")", {}},
        {R"(not json)", {}},
    };
    for (const Row& row : rows) {
        UserDefaults::setString(variantsKey, QString::fromUtf8(row.stored));
        EXPECT_EQ(OnbStore::variants(u"v"_s), row.expected) << row.stored;
    }

    UserDefaults::setString(u"rariz.kivo.vavad.onb.recent.ja"_s, u"[\"a\", 3]"_s);
    EXPECT_TRUE(OnbStore::sidsFor(u"ja"_s).isEmpty());
    UserDefaults::setString(u"rariz.kivo.vavad.onb.recent.ja"_s, u"[\"a\", \"\", \"a\", \"b\"]"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(OnbStoreTest, ASidWithASlashMakesNoSettingsGroupAndTheFileIsTheOwnersAlone)
{
    const QString sid = u"team/2024\\a"_s;
    OnbStore::setLastSid(sid, u"ja"_s);
    OnbStore::setDraft(u"text"_s, sid, 0);
    OnbStore::setVariants({{1, 1}}, sid);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{sid});
    EXPECT_EQ(OnbStore::draft(sid, 0), u"text"_s);
    EXPECT_EQ(OnbStore::variants(sid), (QMap<qint64, qint64>{{1, 1}}));

    // Read back raw: no group was made of the sid's slash.
    QSettings raw(UserDefaults::filePath(), QSettings::IniFormat);
    EXPECT_TRUE(raw.childGroups().isEmpty()) << raw.childGroups().join(u", "_s).toStdString();

    const QFile::Permissions perms = QFile::permissions(UserDefaults::filePath());
    EXPECT_EQ(perms & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);

    // A file others could read is narrowed at the next write.
    QFile::setPermissions(UserDefaults::filePath(), perms | QFile::ReadGroup | QFile::ReadOther);
    OnbStore::setDraft(u"more"_s, sid, 1);
    EXPECT_FALSE(QFile::permissions(UserDefaults::filePath()) & (QFile::ReadGroup | QFile::ReadOther));

    OnbStore::forget(sid, 1);
    EXPECT_FALSE(OnbStore::draft(sid, 0));
    EXPECT_TRUE(OnbStore::sidsFor(u"ja"_s).isEmpty());
}

TEST(OnbRules, JoinSentences)
{
    struct Row {
        QString first, second, joined;
    };
    const QList<Row> rows{
        {u"直さなくて構いません。"_s, u"素材の順番は"_s, u"直さなくて構いません。素材の順番は"_s},
        {u"本当？"_s, u"はい"_s, u"本当？はい"_s},
        {u"「そう」"_s, u"と言った"_s, u"「そう」と言った"_s},
        {u"（注）"_s, u"次"_s, u"（注）次"_s},
        {u"It is fine."_s, u"Don't"_s, u"It is fine. Don't"_s},
        {u"ภาษาไทย"_s, u"ต่อ"_s, u"ภาษาไทย ต่อ"_s},
        {u"。\u0301"_s, u"b"_s, u"。\u0301 b"_s},
        {QString(), u"b"_s, u"b"_s},
        {u"a"_s, QString(), u"a"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OnbRules::joinSentences(row.first, row.second), row.joined) << row.first.toStdString();
}

TEST(OnbRules, MinutesAndSecondsOfAnyNumberAreDefined)
{
    struct Row {
        double seconds;
        qint64 minutes;
        qint64 wholeSeconds;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QList<Row> rows{
        {0, 0, 0},
        {29, 0, 29},
        {30, 1, 30},
        {89.9, 1, 89},
        {90, 2, 90},
        {-600, 0, -600},
        {std::nan(""), 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {1e300, 9007199254740992, 9007199254740992},
        {-1e300, 0, -9007199254740992},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OnbRules::wholeMinutes(row.seconds), row.minutes) << row.seconds;
        EXPECT_EQ(OnbRules::wholeSeconds(row.seconds), row.wholeSeconds) << row.seconds;
    }
}

} // namespace
