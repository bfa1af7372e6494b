/*
 * Checks the record written for a training run that failed, as a JSON file named after the session
 * in the state folder's train subfolder. The writer returns nothing on success and a reason on
 * failure, so the tests look at both the result and the disk. They cover replacing an older
 * record, refusing ids that could lead out of the folder, and the case where the folder is not
 * there.
 */
#include "selfcheck/onboarding/TrainRecord.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TrainRecord, WritesTheFailedRunOverTheEnginesRecord)
{
    QTemporaryDir state;
    ASSERT_TRUE(QDir(state.path()).mkdir(u"train"_s));
    const QString path = state.filePath(u"train/onb-a1_b2.json"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(R"({"state": "done"})");
    old.close();

    EXPECT_EQ(TrainRecord::writeFailed(state.path(), u"onb-a1_b2"_s, u"lost"_s, false, 1000.5), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    // The start is set 60 seconds before the given time: 1000.5 - 60 = 940.5. The comparison is of
    // the whole object, so with the flag false there must be no use_stored key.
    const QJsonObject expected{{u"state"_s, u"failed"_s}, {u"stage"_s, u"learn"_s}, {u"started"_s, 940.5},
                               {u"updated"_s, 1000.5},    {u"note"_s, u"lost"_s},   {u"pid"_s, 0},
                               {u"sid"_s, u"onb-a1_b2"_s}};
    EXPECT_EQ(record, expected);

    EXPECT_EQ(TrainRecord::writeFailed(state.path(), u"onb-a1_b2"_s, u"relaunch"_s, true, 1000.5), std::nullopt);
    // Opened again so the read starts at the beginning of the newly written record.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(u"use_stored"_s), QJsonValue(true));
}

TEST(TrainRecord, OnlyTheEnginesSessionIdsNameAFile)
{
    QTemporaryDir state;
    // The folder onb-x exists so that "onb-x/../../outside" would really resolve to a file beside
    // train.
    ASSERT_TRUE(QDir(state.path()).mkpath(u"train/onb-x"_s));
    const QStringList refused = {u"../outside"_s, u"onb-../../outside"_s, u"onb-x/../../outside"_s, u"onb-"_s,
                                 u"session"_s,    u""_s,                   u"onb-a b"_s,             u"onb-\n"_s,
                                 u"onb-"_s + QString(65, u'a')};
    for (const QString& sid : refused) {
        EXPECT_FALSE(TrainRecord::validSid(sid)) << sid.toStdString();
        // The writer has to refuse by itself, whether or not its caller asked validSid first.
        EXPECT_TRUE(TrainRecord::writeFailed(state.path(), sid, u"lost"_s, false, 1).has_value()) << sid.toStdString();
    }
    EXPECT_FALSE(QFile::exists(state.filePath(u"outside.json"_s)));
    EXPECT_EQ(QDir(state.filePath(u"train"_s)).entryList(QDir::Files), QStringList());
    // 64 characters after the prefix are the most allowed; the list above has 65.
    EXPECT_TRUE(TrainRecord::validSid(u"onb-"_s + QString(64, u'a')));
}

TEST(TrainRecord, MakesNoFolder)
{
    QTemporaryDir state;
    const std::optional<QString> why = TrainRecord::writeFailed(state.path(), u"onb-1"_s, u"lost"_s, false, 1);
    EXPECT_TRUE(why.has_value());
    EXPECT_FALSE(QDir(state.filePath(u"train"_s)).exists());
}
