// The shared instance, its published setters and the onboarding catalogue.
#include "training/Onboarding.h"

#include "core/NativeLog.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The connect looks for the engine's port, and waits for the account to load, once a second.
constexpr std::chrono::milliseconds portLookInterval = 1s;
constexpr std::chrono::milliseconds accountLookInterval = 1s;
// A failed resume or fresh start is tried again after this.
constexpr std::chrono::milliseconds retryInterval = 2s;
// The time lines of the tab are refreshed this often while it shows.
constexpr std::chrono::milliseconds clockInterval = 30s;
// An unforced guide read within this span of the last one is answered from the stored guide.
constexpr std::chrono::milliseconds guideFreshSpan = 30s;
// The written piece and the paste box are stored this long after their last change.
constexpr std::chrono::milliseconds draftPauseSpan = 300ms;

const QString accountLoading = u"onb_account_loading"_s;

} // namespace

Onboarding::Timings Onboarding::Timings::standard()
{
    return Timings{portLookInterval, accountLookInterval, retryInterval, clockInterval, guideFreshSpan, draftPauseSpan};
}

QString Onboarding::toText(Phase phase)
{
    switch (phase) {
    case Phase::Connecting: return u"connecting"_s;
    case Phase::Unreachable: return u"unreachable"_s;
    case Phase::Intro: return u"intro"_s;
    case Phase::Route: return u"route"_s;
    case Phase::Write: return u"write"_s;
    case Phase::Upload: return u"upload"_s;
    case Phase::Done: return u"done"_s;
    }
    return u"connecting"_s;
}

Onboarding& Onboarding::shared()
{
    static Onboarding* instance = new Onboarding(TrainingMonitor::shared());
    return *instance;
}

Onboarding::Onboarding(TrainingMonitor& monitor)
    : m_monitor(monitor)
    , m_copy(Strings::placeholder())
    , m_pieceStarted(QDateTime::currentDateTimeUtc())
{
    // Until the application installs its alert, nothing the user wrote is replaced unasked.
    const Question no = [](QString) -> QCoro::Task<bool> { co_return false; };
    confirmNewSession = no;
    confirmSwap = no;
}

Onboarding::~Onboarding()
{
    // Tasks still waiting end at their next look instead of touching a model that is gone.
    for (const auto& task : {m_draftTask, m_pasteTask, m_clockTask, m_connectTask}) {
        if (task)
            task->cancel();
    }
}

void Onboarding::setText(const QString& value)
{
    if (value == m_text)
        return;
    m_text = value;
    emit changed();
}

void Onboarding::setPasteText(const QString& value)
{
    if (value == m_pasteText)
        return;
    m_pasteText = value;
    emit changed();
}

void Onboarding::setRefusalKey(const std::optional<QString>& key)
{
    m_refusalKey = key == accountLoading ? std::optional<QString>(u"status_error_generic"_s) : key;
    emit changed();
}

void Onboarding::apply(const Strings& copy)
{
    m_copy = copy;
    emit changed();
    NativeLog::write(u"onb: copy loaded="_s + (copy.loaded() ? u"true"_s : u"false"_s) + u" lang="_s + copy.language()
                     + u" missing="_s + QString::number(copy.missing().size()) + u" borrowed="_s
                     + QString::number(copy.borrowed().size()) + u" origin="_s + copy.origin());
    if (!copy.missing().isEmpty())
        NativeLog::write(u"onb: missing copy keys: "_s + copy.missing().join(u", "_s));
    if (!copy.borrowed().isEmpty())
        NativeLog::write(u"onb: "_s + QString::number(copy.borrowed().size()) + u" key(s) fell back to ja: "_s
                         + copy.borrowed().join(u", "_s));
}

void Onboarding::setUseStored(bool value)
{
    if (value == m_useStored)
        return;
    m_useStored = value;
    emit changed();
}

void Onboarding::setMaskSheetOpen(bool value)
{
    if (value == m_maskSheetOpen)
        return;
    m_maskSheetOpen = value;
    emit changed();
}

int Onboarding::markBusy(Busy which)
{
    const int ticket = ++m_busySerial;
    switch (which) {
    case Busy::Sending:
        m_sending = true;
        m_sendingTicket = ticket;
        break;
    case Busy::Importing:
        m_importing = true;
        m_importingTicket = ticket;
        break;
    case Busy::Masking:
        m_maskBusy = true;
        m_maskTicket = ticket;
        break;
    }
    emit changed();
    return ticket;
}

void Onboarding::releaseBusy(Busy which, int ticket)
{
    bool& flag = which == Busy::Sending ? m_sending : which == Busy::Importing ? m_importing : m_maskBusy;
    const int holder = which == Busy::Sending ? m_sendingTicket
        : which == Busy::Importing           ? m_importingTicket
                                             : m_maskTicket;
    if (!flag || holder != ticket)
        return;
    flag = false;
    emit changed();
}
