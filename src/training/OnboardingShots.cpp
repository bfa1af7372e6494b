// The screenshot run's screens: fixed, repeatable states of the style-training tab written
// straight into the model, with no engine session behind them (only the task loader asks the
// engine).
#include "training/Onboarding.h"

#include "core/NativeLog.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Session id shared by the screens below. It fills m_sid so that conditions testing it hold
// without an engine session. The unreachable screen clears m_sid instead.
const QString shotsSid = u"shots"_s;
const QString shotsUse = u"work_mail"_s;

// Found names of the masked-words fixture: word, kind, places found, kept unmasked.
struct FoundName
{
    QString w;
    QString kind;
    qint64 n;
    bool kept;
};

QJsonObject maskedItem(const QString& w, const QString& kind, qint64 n, bool kept)
{
    return QJsonObject{{u"w"_s, w}, {u"k"_s, kind}, {u"n"_s, n}, {u"kept"_s, kept}};
}

// The "masked" object of an import: four names found in the material, then `many` numbered
// ones found once each.
QJsonObject maskedObject(int many)
{
    // The numbers here feed the totals below. The three unkept names have 9 + 6 + 4 = 19 places,
    // and the kept one has 2. Changing a row means changing those totals by hand.
    const QList<FoundName> found{
        {u"山田 太郎"_s, u"name"_s, 9, false},
        {u"株式会社青葉商事"_s, u"company"_s, 6, false},
        {u"佐藤"_s, u"name"_s, 4, false},
        {u"鈴木"_s, u"name"_s, 2, true},
    };
    QJsonArray items;
    for (const FoundName& name : found)
        items.append(maskedItem(name.w, name.kind, name.n, name.kept));
    for (int i = 1; i <= many; ++i)
        items.append(maskedItem(u"サンプル"_s + QString::number(i), u"name"_s, 1, false));
    // Each numbered sample adds one masked place to the fixed 19, so many = 40 gives n = 59 while
    // kept stays 2.
    return QJsonObject{
        {u"n"_s, many + 19},
        {u"kept"_s, 2},
        {u"more"_s, many > 0 ? 30 : 0},
        {u"items"_s, items},
    };
}

// An upload answer in the engine's own shape.
QJsonObject uploadAnswer(bool stored, bool masked, int maskedMany)
{
    // The counted 9100 lies above both minimums of 8000 and far below the cap. The 46 units and
    // 9400 chars return in the single file row, so the list and the totals agree.
    QJsonObject import{
        {u"units"_s, 46},         {u"chars"_s, 9400},  {u"counted_chars"_s, 9100},
        {u"min_any"_s, 8000},     {u"min_full"_s, 8000}, {u"cap"_s, 200000},
    };
    // Without masking the key is absent rather than an empty object, while mask_words below is
    // sent as an empty array.
    if (masked)
        import.insert(u"masked"_s, maskedObject(maskedMany));
    const QJsonObject file{
        {u"n"_s, 1}, {u"name"_s, u"sample.txt"_s}, {u"type"_s, u"txt"_s}, {u"units"_s, 46}, {u"chars"_s, 9400},
    };
    QJsonArray words;
    if (masked) {
        words.append(QJsonObject{{u"w"_s, u"さくら"_s}, {u"k"_s, u"name"_s}});
        words.append(QJsonObject{{u"w"_s, u"花月商店"_s}, {u"k"_s, u"company"_s}});
    }
    return QJsonObject{
        {u"stored_texts"_s, stored},
        {u"import"_s, import},
        {u"files"_s, QJsonArray{file}},
        {u"mask_words"_s, words},
    };
}

} // namespace

// Raising the epoch after the cancel makes work begun under the old one recognisable as late. The
// guide callbacks of the re-checks, for one, compare their saved epoch with m_epoch and leave on a
// difference, so they cannot alter a fixed screen.
void Onboarding::stopConnectingForSelftest()
{
    cancelConnect();
    ++m_epoch;
}

void Onboarding::showUploadForSelftest(bool stored, bool checked, bool masked, int maskedMany,
                                       const std::optional<QString>& source)
{
    stopConnectingForSelftest();
    m_sid = shotsSid;
    m_use = shotsUse;
    m_route = u"upload"_s;
    m_shotsSource = source;
    // A negative count is raised to zero, since -5 would otherwise turn the total of 19 into 14.
    m_upload = OnbUpload::fromJson(uploadAnswer(stored, masked, std::max(maskedMany, 0)));
    m_useStored = checked;
    // The three busy flags are cleared by hand because any one of them closes canStartUpload,
    // whatever the amounts say.
    m_importing = false;
    m_sending = false;
    m_maskBusy = false;
    m_maskSheetOpen = false;
    m_phase = Phase::Upload;
    // Announced last, when the phase and its data already fit together.
    emit changed();
}

QCoro::Task<void> Onboarding::loadTasksForSelftest(std::optional<QString> lang)
{
    const QPointer<Backend> client = host.client();
    if (!client)
        co_return;
    // Without a language of its own the call uses the host's writing language.
    const QString code = lang.value_or(host.writing());
    // A failed load ends in a log line and not in an exception to the awaiting caller, so the run
    // can go on with its other screens.
    try {
        co_await loadTasks(client, code);
    } catch (const std::exception& error) {
        NativeLog::write(u"shots: the uses could not be loaded ("_s + QString::fromUtf8(error.what()) + u')');
    }
}

void Onboarding::showIntroForSelftest(const std::optional<GuideInfo>& guide)
{
    stopConnectingForSelftest();
    m_sid = shotsSid;
    m_use.clear();
    m_route.reset();
    m_pieces = 0;
    m_chars = 0;
    m_guide = guide;
    m_guideReadAt = now();
    // With a guide, reading and answer carry the same moment. Without one the guide counts as read
    // but unanswered.
    m_guideAnsweredAt = guide ? m_guideReadAt : std::nullopt;
    m_guideChecking = false;
    m_phase = Phase::Intro;
    emit changed();
}

void Onboarding::showRouteForSelftest(const QString& use)
{
    stopConnectingForSelftest();
    m_sid = shotsSid;
    m_use = use;
    m_route.reset();
    m_pieces = 0;
    m_chars = 0;
    m_phase = Phase::Route;
    emit changed();
}

void Onboarding::showDoneForSelftest(const std::optional<QString>& route, const std::optional<GuideInfo>& guide,
                                     bool answered)
{
    stopConnectingForSelftest();
    m_sid = shotsSid;
    m_use = shotsUse;
    m_route = route;
    m_guide = guide;
    m_guideReadAt = guide ? std::optional<QDateTime>(now()) : std::nullopt;
    // This copies the reading time, so answered = true without a guide still leaves both times
    // empty. A guide with answered = false is read but unanswered.
    m_guideAnsweredAt = answered ? m_guideReadAt : std::nullopt;
    m_guideChecking = false;
    m_phase = Phase::Done;
    emit changed();
}

void Onboarding::showUnreachableForSelftest()
{
    stopConnectingForSelftest();
    // With no session id, actions that ask for m_sid first, such as submit or addPaste, return at
    // once.
    m_sid.reset();
    m_phase = Phase::Unreachable;
    emit changed();
}
