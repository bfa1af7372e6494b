#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The onboarding sessions remembered per writing language and the input the user typed but did
// not send, kept across launches in the user defaults under "rariz.kivo.vavad.onb.". The engine
// keeps the sessions themselves. Every operation is synchronous and never fails; a missing or
// mistyped value reads as absent. The defaults file is kept readable by its owner only, since it
// then holds the user's own writing.
class OnbStore
{
public:
    OnbStore() = delete;

    // An empty text removes the draft; any other text is stored unchanged.
    static void setDraft(const QString& text, const QString& sid, qint64 idx);
    static std::optional<QString> draft(const QString& sid, qint64 idx);

    // A text that is blank once trimmed removes the paste draft; otherwise it is stored as given.
    static void setPasteDraft(const QString& text, const QString& sid);
    static std::optional<QString> pasteDraft(const QString& sid);

    // The language's newest session ("rariz.kivo.vavad.onb.sid" for "ja").
    static std::optional<QString> lastSid(const QString& lang);
    // The pointer, then the recent list, without empty ids or repeats.
    static QStringList sidsFor(const QString& lang);
    // A sid becomes the pointer and heads the recent list (at most eight); none forgets the
    // language's pointer and list.
    static void setLastSid(const std::optional<QString>& sid, const QString& lang);
    // Takes the sid out of every pointer and recent list; its drafts stay.
    static void dropSid(const QString& sid);
    // Removes the drafts of pieces 0 to `upTo`, the variants and the paste draft, then drops it.
    static void forget(const QString& sid, qint64 upTo);

    // Piece index -> chosen topic variant; empty unless a map of text to integer is stored.
    static QMap<qint64, qint64> variants(const QString& sid);
    static void setVariants(const QMap<qint64, qint64>& variants, const QString& sid);

    static constexpr int recentLimit = 8;

    // The user-defaults key a piece's draft goes under.
    static QString draftKey(const QString& sid, qint64 idx);
    // Where a language's pointer and recent list are kept; a self-check run that clears them in
    // the user's own defaults puts the stored values back at its end.
    static QString pointerKey(const QString& lang);
    static QString recentKey(const QString& lang);

private:
    // A stored array of texts; none for anything else.
    static std::optional<QStringList> textList(const QString& key);
};
