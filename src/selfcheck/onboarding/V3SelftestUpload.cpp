/*
 * Drives the upload way of onboarding, first by direct engine calls and then through the
 * Onboarding model, and gathers failures as lines of text. One session id runs through it all: it
 * gets a use, the upload route and a temporary text file, and is then asked for things it must
 * refuse, a new route and two training starts. Last, the same session is handed to the model
 * through OnbStore and the counted figures are compared. The order matters: the refusals rest on
 * the import, and the resume rests on the stored pointer.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "core/Strings.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Used both to start the session and to store its pointer, so the resume looks under the language
// the session was made with.
const QString walkLang = u"ja"_s;
constexpr double resumeSeconds = 30;
const QString missingCopy = u"〔copy:"_s;

// Three numbered report paragraphs, one empty line apart: 286 characters.
QString uploadText()
{
    // The index is part of the text, so no two paragraphs are equal: they end in 第0回, 第1回 and 第2回.
    QStringList paragraphs;
    for (int i = 0; i < 3; ++i)
        paragraphs.append(V3Selftest::reportParagraph + u"(第"_s + QString::number(i) + u"回)"_s);
    return paragraphs.join(u"\n\n"_s);
}

// The upload file, removed when the leg ends on any path; a failed removal is not the run's.
struct TempUpload
{
    // Fixed once per object, so write(), the import and the destructor all mean the same file; the
    // UUID keeps two runs apart in the shared temp directory.
    QString path = QDir(QDir::tempPath())
                       .filePath(u"v3selftest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                 + u".txt"_s);
    ~TempUpload() { QFile::remove(path); }

    // Gives nullopt on success and the error text otherwise. QSaveFile puts the content at the
    // path only on commit(), so a failed write leaves no half file there to import.
    std::optional<QString> write() const
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(uploadText().toUtf8()) < 0 || !file.commit())
            return file.errorString();
        return std::nullopt;
    }
};

QString rowsText(const OnbUpload& upload)
{
    // One entry per file the engine reported, for the failure text; an empty list gives an empty
    // string, which itself tells that no file came back.
    QStringList rows;
    for (const OnbFile& file : upload.files)
        rows.append(u"n="_s + QString::number(file.n) + u" name="_s + V3Text::orDash(file.name) + u" type="_s
                    + file.type + u" units="_s + QString::number(file.units) + u" chars="_s
                    + QString::number(file.chars) + u" error="_s + V3Text::orDash(file.error));
    return rows.join(u"; "_s);
}

// A refusal's line and failures for a training start that must be refused.
void refusedStart(QStringList& failures, const Strings& strings, const APIError& refusal, const QString& line,
                  const QString& key, const QString& wrong, const QString& wrongEnd)
{
    // The refusal's key doubles as the key of its on-screen text, so one refusal tests both the
    // engine's answer and the presence of the copy.
    const QString copy = strings.t(refusal.key);
    NativeLog::write(V3Selftest::prefix + line + u" -> "_s + QString::number(refusal.code) + u" "_s + refusal.key
                     + u" => \""_s + copy + u"\""_s);
    // Status and key must both match: a 400 with another key fails just as a 409 with the right
    // key does.
    if (refusal.code != 400 || refusal.key != key)
        failures.append(wrong + QString::number(refusal.code) + u" "_s + refusal.key + wrongEnd);
    if (copy.startsWith(missingCopy))
        failures.append(u"upload: no copy for "_s + refusal.key);
}

} // namespace

// An empty list means the leg passed. The references are used across suspensions, so client, model
// and strings must outlive the returned task; the use is taken by value.
QCoro::Task<QStringList> V3Selftest::uploadRoute(Backend& client, Onboarding& model, const Strings& strings, QString use)
{
    QStringList failures;
    const TempUpload file;
    if (const std::optional<QString> notWritten = file.write())
        co_return QStringList{u"upload: "_s + *notWritten};

    QString sid;
    qint64 expectedCounted = 0;
    try {
        QCoro::Task<QString> starting = client.onbStart(walkLang);
        sid = co_await std::move(starting);
        QCoro::Task<void> choosing = client.onbUse(sid, use);
        co_await std::move(choosing);
        const QString uploadRouteName = u"upload"_s;
        QCoro::Task<OnbSession> routing = client.onbRoute(sid, uploadRouteName);
        const OnbSession routed = co_await std::move(routing);
        if (routed.route != uploadRouteName)
            failures.append(u"upload: route did not stick ("_s + V3Text::orNil(routed.route) + u")"_s);

        const QStringList paths{file.path};
        QCoro::Task<OnbSession> importing = client.onbImport(sid, paths, std::nullopt);
        const OnbSession imported = co_await std::move(importing);
        // An answer without an upload becomes an empty one, which then fails the check below
        // through its file count instead of needing a branch of its own.
        const OnbUpload upload = imported.upload.value_or(OnbUpload());
        NativeLog::write(prefix + u"upload units="_s + QString::number(upload.units) + u" counted="_s
                         + QString::number(upload.counted) + u" min="_s + QString::number(upload.minAny) + u"/"_s
                         + QString::number(upload.minFull) + u" files="_s
                         + QString::number(qsizetype(upload.files.size())));
        // The size test comes first because front() may not be called on an empty list.
        const bool taken = upload.files.size() == 1 && !upload.files.front().error && upload.units >= 1;
        if (!taken)
            failures.append(u"upload: the file was not taken ("_s + rowsText(upload) + u")"_s);
        expectedCounted = upload.counted;
    } catch (...) {
        failures.append(u"upload: "_s + V3Text::error(std::current_exception()));
        co_return failures;
    }

    // Once material is in, the route stays.
    try {
        const QString writeRoute = u"write"_s;
        QCoro::Task<OnbSession> rerouting = client.onbRoute(sid, writeRoute);
        co_await std::move(rerouting);
        // Reached only if the engine accepted the change. That is recorded, and the leg goes on,
        // as the session can still be used.
        failures.append(u"upload: the route changed after content was added"_s);
    } catch (const APIError& refusal) {
        // 409 is the expected answer and adds nothing; any other status ends the leg, because the
        // later checks rest on this session.
        if (refusal.code != 409) {
            failures.append(u"upload: "_s + V3Text::error(std::current_exception()));
            co_return failures;
        }
    } catch (...) {
        failures.append(u"upload: "_s + V3Text::error(std::current_exception()));
        co_return failures;
    }

    try {
        // This start and the next differ only in the second argument: false here expects
        // upload_too_little, true there expects no_stored_texts.
        QCoro::Task<void> training = client.train(sid, false, false);
        co_await std::move(training);
        failures.append(u"upload: training started below the minimum"_s);
    } catch (const APIError& refusal) {
        refusedStart(failures, strings, refusal, u"upload below minimum"_s, u"upload_too_little"_s,
                     u"upload: below the minimum answered "_s, QString());
    } catch (...) {
        failures.append(u"upload: "_s + V3Text::error(std::current_exception()));
        co_return failures;
    }

    try {
        QCoro::Task<void> training = client.train(sid, true, false);
        co_await std::move(training);
        failures.append(u"upload: use_stored was accepted where nothing is stored"_s);
    } catch (const APIError& refusal) {
        refusedStart(failures, strings, refusal, u"upload use_stored without stored texts"_s, u"no_stored_texts"_s,
                     u"upload: use_stored answered "_s, u", not 400 no_stored_texts"_s);
    } catch (...) {
        failures.append(u"upload: "_s + V3Text::error(std::current_exception()));
        co_return failures;
    }

    failures += co_await maskLeg(client, sid);

    try {
        QCoro::Task<OnbSession> reading = client.onbSession(sid);
        const OnbSession again = co_await std::move(reading);
        // Read again after the mask leg, so a count that changed there is what the resumed model
        // is held against.
        if (again.upload)
            expectedCounted = again.upload->counted;
    } catch (...) {
        // The figure of the import answer stands.
    }

    // As after a relaunch: only the stored pointer and the engine's session are left.
    model.forgetForSelftest();
    // Stored after the model forgot its session and before open(), so that open() finds this
    // session. The early returns all lie above, so none of them leaves this pointer behind.
    OnbStore::setLastSid(sid, walkLang);
    model.open();
    // The sid is compared too, since the upload screen of some other session would satisfy the
    // phase alone.
    const std::function<bool()> resumed = [&model, sid] {
        return model.phase() == Onboarding::Phase::Upload && model.sid() == sid;
    };
    if (co_await waitFor(resumeSeconds, resumed)) {
        if (model.upload().counted != expectedCounted)
            failures.append(u"upload: resumed figures differ ("_s + QString::number(model.upload().counted)
                            + u" against "_s + QString::number(expectedCounted) + u")"_s);
        if (model.canStartUpload())
            failures.append(u"upload: start offered below the minimum"_s);
        co_await shot(u"v13-upload"_s, false);
    } else {
        failures.append(u"upload: a resumed upload session did not open on the upload screen (phase="_s
                        + Onboarding::toText(model.phase()) + u")"_s);
    }

    failures += co_await relaunchRetryLeg(client, model, sid);
    // Clears the pointer under the language it was stored with, so a later open does not find this
    // run's session.
    OnbStore::setLastSid(std::nullopt, walkLang);
    co_return failures;
}
