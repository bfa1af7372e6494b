/*
 * Ties each grabbed key to an action through a numeric id. Registration connects the press signal
 * on first use, grabs the key under a fresh id and stores the action; a press later brings the id
 * back, and the action is looked up by it.
 */
#include "desktop/HotkeyCenter.h"

#include "core/NativeLog.h"
#include "desktop/DesktopPlatform.h"
#include "platform/GlobalHotkeys.h"

using namespace Qt::StringLiterals;

HotkeyCenter& HotkeyCenter::shared()
{
    // Never deleted, so no destructor runs at exit.
    static HotkeyCenter* instance = new HotkeyCenter(DesktopPlatform::makeHotkeys());
    return *instance;
}

HotkeyCenter::HotkeyCenter(std::unique_ptr<GlobalHotkeys> keys, QObject* parent)
    : QObject(parent)
    , m_keys(std::move(keys))
{
}

// Defined here because unique_ptr needs the complete GlobalHotkeys, which the header only
// declares.
HotkeyCenter::~HotkeyCenter() = default;

void HotkeyCenter::installHandlerIfNeeded()
{
    if (m_handlerInstalled)
        return;
    // Set first, so a failed installation is not tried again.
    m_handlerInstalled = true;
    // Returning here leaves presses unconnected, but registerKey still tries the grab and records
    // its outcome.
    if (!m_keys->available()) {
        NativeLog::write(u"hotkey: InstallEventHandler -> FAILED "_s + m_keys->unavailableReason());
        return;
    }
    // Queued: the action runs after the press has been read off the connection.
    connect(m_keys.get(), &GlobalHotkeys::pressed, this, &HotkeyCenter::fire, Qt::QueuedConnection);
    NativeLog::write(u"hotkey: InstallEventHandler -> ok"_s);
}

bool HotkeyCenter::registerKey(const HotkeySpec& spec, const QString& name, std::function<void()> action)
{
    installHandlerIfNeeded();
    // A failed grab uses up its id too, so ids are not shared between attempts.
    const quint32 id = m_nextID++;
    const GlobalHotkeys::Grab grab = m_keys->grab(id, spec.letter.isEmpty() ? QChar() : spec.letter[0],
                                                  spec.keyModifiers());
    if (grab.ok)
        m_actions.insert(id, std::move(action));
    // Registering a name again replaces its outcome only; an earlier action stays under its own
    // id.
    m_registered.insert(name, grab.ok);
    NativeLog::write(u"hotkey: RegisterEventHotKey "_s + name + u'=' + spec.label + u" keyCode="_s
                     + QString::number(spec.keyCode) + u" modifiers="_s + QString::number(spec.modifiers) + u" -> "_s
                     + (grab.ok ? u"ok (id="_s + QString::number(id) + u')'
                                : u"FAILED status="_s + QString::number(grab.status)));
    return grab.ok;
}

void HotkeyCenter::fire(quint32 id)
{
    const auto found = m_actions.constFind(id);
    // Calling an empty std::function would throw.
    if (found != m_actions.cend() && found.value())
        found.value()();
}
