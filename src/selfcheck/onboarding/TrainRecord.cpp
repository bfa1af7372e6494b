/*
 * Checks a session id and, if it fits, writes a failed training record named after it; an id that
 * does not fit is turned away before any path is built.
 */
#include "selfcheck/onboarding/TrainRecord.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

bool TrainRecord::validSid(const QString& sid)
{
    // "onb-a1" fits, while "onb-" and "onb-a/b" do not: at least one character must follow the
    // prefix, and slashes and dots are excluded.
    static const QRegularExpression pattern(u"^onb-[A-Za-z0-9_-]{1,64}$"_s);
    return pattern.match(sid).hasMatch();
}

std::optional<QString> TrainRecord::writeFailed(const QString& stateDir, const QString& sid, const QString& note,
                                                bool useStored, double now)
{
    // The id comes from the engine and becomes a file name: anything else could point outside
    // the folder.
    if (!validSid(sid))
        return u"the session id \""_s + sid + u"\" is not one the engine makes"_s;
    QJsonObject record{
        {u"state"_s, u"failed"_s}, {u"stage"_s, u"learn"_s}, {u"started"_s, now - 60}, {u"updated"_s, now},
        {u"note"_s, note},         {u"pid"_s, 0},            {u"sid"_s, sid},
    };
    if (useStored)
        record.insert(u"use_stored"_s, true);
    QSaveFile file(QDir(stateDir).filePath(u"train/"_s + sid + u".json"_s));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Until commit() succeeds, an earlier record stays as it was.
    if (file.write(QJsonDocument(record).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}
