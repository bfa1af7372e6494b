// Every line of text the style-training screens take from the model.
#include "training/Onboarding.h"

#include "core/Fmt.h"
#include "core/JsonRead.h"
#include "core/Units.h"
#include "training/OnbRules.h"

using namespace Qt::StringLiterals;

namespace {

// Counted in accepted pieces, so the line comes after 4, 8, 12 and so on.
constexpr qint64 milestoneEvery = 4;

} // namespace

QString Onboarding::grouped(qint64 n)
{
    const QString text = Fmt::integer(n);
    // An empty result from the formatter falls back to plain digits, so a figure does not vanish
    // from its sentence.
    return text.isEmpty() ? QString::number(n) : text;
}

QString Onboarding::unitKey(const QString& key) const
{
    // For a language counted in words, count_pattern becomes count_pattern_words. A text looked up
    // through here therefore needs both keys.
    return units().unit == u"words"_s ? key + u"_words"_s : key;
}

QString Onboarding::copyOr(const QString& key, const QString& fallback) const
{
    // The test is for the key, not for its content: a key that is present wins over the fallback
    // even if its text is empty.
    return m_copy.values().contains(key) ? m_copy.t(key) : fallback;
}

std::optional<QString> Onboarding::useLine() const
{
    const std::optional<OnbUse> record = useRecord();
    if (!record)
        return std::nullopt;
    // The use's id picks the wording, so work_mail looks for use_label_work_mail. The label that
    // came with the tasks is used when that key is absent.
    return m_copy.fill(u"onb_use_line_pattern"_s, {{u"use"_s, copyOr(u"use_label_"_s + record->id, record->label)}});
}

// The loaded tasks decide whether there is a title at all, and the app's own wording then takes
// precedence over the one sent. swapNote follows the same rule.
std::optional<QString> Onboarding::swapButtonTitle() const
{
    const std::optional<QString> sent = JsonRead::text(m_data, "button"_L1);
    return sent ? std::optional<QString>(copyOr(u"swap_button"_s, *sent)) : std::nullopt;
}

std::optional<QString> Onboarding::swapNote() const
{
    const std::optional<QString> sent = JsonRead::text(m_data, "note"_L1);
    return sent ? std::optional<QString>(copyOr(u"swap_note"_s, *sent)) : std::nullopt;
}

QString Onboarding::headingText() const
{
    switch (m_phase) {
    case Phase::Write:
        // The warm-up is recognised by the count of pieces here, whereas leadText asks the task
        // itself through warm.
        if (m_pieces == 0)
            return m_copy.t(u"warmup_h1"_s);
        // The task number is plain digits, unlike every other figure.
        return m_copy.fill(u"task_h1_pattern"_s, {{u"idx"_s, QString::number(m_pieces)}});
    case Phase::Upload:
        return m_copy.t(u"upload_h1"_s);
    case Phase::Done:
        return trainingStopped() ? m_copy.t(u"training_failed_h1"_s) : m_copy.t(u"done_h1"_s);
    case Phase::Connecting:
    case Phase::Unreachable:
    case Phase::Intro:
    case Phase::Route:
        break;
    }
    return m_copy.t(u"intro_h1"_s);
}

QString Onboarding::leadText() const
{
    switch (m_phase) {
    case Phase::Connecting:
    case Phase::Unreachable:
    case Phase::Intro: {
        const Strings appStrings = host.strings();
        // The upload-only lead needs both a language without the write route and a host text for
        // it. If either is lacking, the general lead is shown.
        if (!units().writeRoute && appStrings.values().contains(u"intro_lead_app_upload_only"_s))
            return appStrings.t(u"intro_lead_app_upload_only"_s);
        return m_copy.t(u"intro_lead_app"_s);
    }
    case Phase::Route:
        return QString();
    case Phase::Write: {
        const OnbTask current = currentTask();
        if (current.warm)
            return QString();
        // The goal is the length wanted for the chosen use, and the minimum is the amount that
        // lets a piece through, so the two figures can differ.
        return m_copy.fill(unitKey(u"task_lead_pattern"_s),
                           {{u"goal"_s, grouped(goal(current))}, {u"min"_s, grouped(units().onbTaskMin)}});
    }
    case Phase::Upload:
        return m_copy.t(u"upload_lead"_s);
    case Phase::Done:
        // The figures below describe written pieces, which say nothing about an upload, and a
        // stopped training has its own heading.
        if (m_route == u"upload"_s || trainingStopped())
            return QString();
        return m_copy.fill(unitKey(u"done_lead_pattern"_s), {{u"chars"_s, grouped(m_chars)},
                                                             {u"pieces"_s, grouped(m_pieces)},
                                                             {u"minutes"_s, grouped(minutes())}});
    }
    return QString();
}

QString Onboarding::hintLine() const
{
    return currentTask().material ? m_copy.t(u"hint_material_order"_s) : QString();
}

std::optional<QString> Onboarding::sceneChip() const
{
    const std::optional<int> scene = currentTask().scene;
    const QStringList names = scenes();
    // The scene number comes with the task and may not fit the loaded list. It has to be checked
    // before at(), which requires a valid index: with three scenes, 0 to 2 pass.
    if (!scene || *scene < 0 || *scene >= names.size())
        return std::nullopt;
    return m_copy.fill(u"scene_pattern"_s, {{u"scene"_s, names.at(*scene)}});
}

QString Onboarding::countLine() const
{
    const qint64 counted = Units::count(m_text, m_lang);
    const qint64 least = minimum(currentTask());
    const QString first = m_copy.fill(unitKey(u"count_pattern"_s), {{u"chars"_s, grouped(counted)}});
    // At 350 counted of 400 the line names 50 remaining. At exactly 400 it changes to the suffix,
    // so a remainder of zero is never shown.
    const QString second = counted < least
        ? m_copy.fill(unitKey(u"count_remaining_pattern"_s), {{u"remaining"_s, grouped(least - counted)}})
        : m_copy.t(u"count_ok_suffix"_s);
    return first + u' ' + second;
}

std::optional<QString> Onboarding::milestoneLine() const
{
    // Zero pieces must be excluded explicitly, because 0 % 4 is also 0.
    if (m_phase != Phase::Write || m_pieces < 1 || m_pieces % milestoneEvery != 0)
        return std::nullopt;
    // The remainder stops at zero should the written amount pass the target.
    return m_copy.fill(unitKey(u"milestone_pattern"_s),
                       {{u"chars"_s, grouped(m_chars)}, {u"remaining"_s, grouped(std::max<qint64>(m_target - m_chars, 0))}});
}

QString Onboarding::statusPieces() const
{
    return m_copy.fill(u"status_pieces_pattern"_s, {{u"pieces"_s, grouped(m_pieces)}});
}

QString Onboarding::statusMinutes() const
{
    return m_copy.fill(u"status_minutes_pattern"_s, {{u"minutes"_s, grouped(minutes())}});
}

QString Onboarding::elapsedLine(double seconds) const
{
    return m_copy.fill(u"status_minutes_pattern"_s, {{u"minutes"_s, grouped(OnbRules::wholeMinutes(seconds))}});
}

qint64 Onboarding::minutes() const
{
    // Written as a negation so that NaN also gives zero, not just an unset or negative start.
    if (!(m_started > 0))
        return 0;
    // m_started is in seconds since the epoch, so the clock's milliseconds are divided by 1000
    // first.
    return OnbRules::wholeMinutes(static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0 - m_started);
}

QString Onboarding::floorLine(const QString& key, const QHash<QString, QString>& values) const
{
    // The upload's floor, the one the start and the remaining amount are judged by.
    QHash<QString, QString> vars{{u"min_any"_s, grouped(m_upload.minAny)}};
    // insert replaces an existing entry, so a caller can override min_any by passing its own.
    for (auto it = values.begin(); it != values.end(); ++it)
        vars.insert(it.key(), it.value());
    return host.strings().fill(unitKey(key), vars);
}

QString Onboarding::errorLine(const QString& key) const
{
    const QString tooLittle = u"upload_too_little"_s;
    if (key != tooLittle)
        return host.strings().t(key);
    // The usual sentence names the minimum. While the upload carries none, a version without a
    // figure is used instead.
    if (m_upload.minAny >= 1)
        return floorLine(tooLittle, {});
    return host.strings().t(unitKey(u"upload_too_little_plain"_s));
}
