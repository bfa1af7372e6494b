/*
 * Reads a selection by asking its owner to write the converted contents into a property on a small
 * window of our own. The connection passes events to handle, which keeps the relevant ones as
 * notices; the coroutine in read looks through them between short sleeps until its answer or the
 * deadline comes, so the event loop keeps running. takeProperty then fetches and deletes the
 * property, and atomNames turns a list of targets into text. Window, property and notices are
 * shared, so m_busy lets one read through at a time.
 */
#include "platform/X11SelectionReader.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11Windows.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The property on our window that selection owners are asked to write their answer into.
constexpr const char* propertyName = "KIVO_VAVAD_SELECTION";
// Read a property in slices of this many 32-bit units; larger contents come in several reads.
constexpr long propertySlice = 1 << 20;
// How often a waiting read looks at what the connection brought in.
constexpr std::chrono::milliseconds lookInterval{5};

} // namespace

X11SelectionReader::X11SelectionReader(std::optional<QByteArray> displayName, QObject* parent)
    : QObject(parent)
{
    if (!displayName)
        displayName = X11Connection::applicationDisplay();
    if (!displayName)
        return;
    m_x = X11Connection::open(*displayName);
    if (!m_x)
        return;
    Display* d = m_x->display();
    // The window is never mapped; it exists to receive answers. PropertyChangeMask is needed for
    // PropertyNotify, whereas SelectionNotify arrives without being selected.
    m_window = XCreateSimpleWindow(d, m_x->root(), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, m_window, PropertyChangeMask);
    m_property = XInternAtom(d, propertyName, False);
    // Watching starts last because handle compares events with m_window and m_property.
    m_x->watch([this](_XEvent& event) { handle(event); });
}

X11SelectionReader::~X11SelectionReader()
{
    // The connection is still open here, since members are destroyed after this body.
    if (m_x && m_window)
        XDestroyWindow(m_x->display(), m_window);
}

bool X11SelectionReader::available() const
{
    return m_x != nullptr;
}

bool X11SelectionReader::ownedByFront(Selection selection) const
{
    if (!m_x)
        return false;
    Display* d = m_x->display();
    X11ErrorTrap trap(d);   // the windows may go away while we look
    const Atom selectionAtom = selection == Selection::Primary ? XA_PRIMARY : XInternAtom(d, "CLIPBOARD", False);
    const Window owner = XGetSelectionOwner(d, selectionAtom);
    const unsigned long front = X11Windows::active(d, m_x->root());
    // An error caught during the lookups turns a match into false, because the ids compared may
    // then be stale.
    return X11Windows::sameClient(d, owner, front) && trap.sync() == 0;
}

void X11SelectionReader::handle(_XEvent& event)
{
    if (event.type == SelectionNotify && event.xselection.requestor == m_window) {
        m_notices.append({SelectionNotify, event.xselection.property, false});
    } else if (event.type == PropertyNotify && event.xproperty.window == m_window
               && event.xproperty.atom == m_property) {
        m_notices.append({PropertyNotify, event.xproperty.atom, event.xproperty.state == PropertyNewValue});
    }
}

std::optional<X11SelectionReader::Notice> X11SelectionReader::takeNotice(int type)
{
    for (qsizetype i = 0; i < m_notices.size(); ++i) {
        // Deleting the property also raises PropertyNotify, and takeProperty does so itself; those
        // notices are passed over, as only a new value means there is something to read.
        if (m_notices[i].type == type && (type != PropertyNotify || m_notices[i].newValue))
            return m_notices.takeAt(i);
    }
    return std::nullopt;
}

// Returns the whole property as bytes and deletes it afterwards. A property that does not exist
// yields no bytes and type 0.
QByteArray X11SelectionReader::takeProperty(unsigned long property, unsigned long* typeOut)
{
    Display* d = m_x->display();
    QByteArray out;
    long offset = 0;
    for (;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, m_window, property, offset, propertySlice, False, AnyPropertyType, &type, &format,
                               &count, &after, &data)
            != Success)
            break;
        *typeOut = type;
        if (data) {
            if (format == 32) {
                // Xlib hands 32-bit items over as longs.
                const auto* items = reinterpret_cast<const long*>(data);
                // Where long has 64 bits, copying the buffer as it stands would put padding
                // between the items. Packing each into 4 bytes gives atomNames the layout it
                // expects.
                for (unsigned long i = 0; i < count; ++i) {
                    const quint32 v = quint32(items[i]);
                    out.append(reinterpret_cast<const char*>(&v), sizeof v);
                }
            } else {
                out.append(reinterpret_cast<const char*>(data), qsizetype(count * unsigned(format / 8)));
            }
            XFree(data);
        }
        if (after == 0 || count == 0)
            break;
        // Offsets count 32-bit units, whatever the format. A full slice of 8-bit data is 4194304
        // bytes, so the offset grows by 4194304 * 1 / 4 = 1048576 units.
        offset += long(count * unsigned(format / 8) / 4);
    }
    XDeleteProperty(d, m_window, property);
    XFlush(d);
    return out;
}

// Takes packed 4-byte atoms and returns their names, one per line: 12 bytes give up to three
// names. An atom the server does not know is left out, and trailing bytes short of a full atom are
// ignored.
QByteArray X11SelectionReader::atomNames(const QByteArray& raw)
{
    QByteArrayList names;
    for (qsizetype i = 0; i + 4 <= raw.size(); i += 4) {
        quint32 atom = 0;
        memcpy(&atom, raw.constData() + i, sizeof atom);
        X11ErrorTrap trap(m_x->display());
        char* name = XGetAtomName(m_x->display(), atom);
        if (trap.sync() == 0 && name)
            names << QByteArray(name);
        if (name)
            XFree(name);
    }
    return names.join('\n');
}

QCoro::Task<SelectionReader::Read> X11SelectionReader::read(Selection selection, QByteArray target,
                                                           std::chrono::milliseconds deadline)
{
    if (!m_x)
        co_return Read{std::nullopt, noDisplay};
    // One read at a time: the window and its property carry one answer.
    QPointer<X11SelectionReader> self(this);
    // The deadline covers the wait for an earlier read too, so a queued read can time out before
    // it has asked for anything.
    const QDeadlineTimer until(deadline);
    while (m_busy) {
        if (until.hasExpired())
            co_return Read{std::nullopt, timedOut};
        co_await QCoro::sleepFor(lookInterval);
        // The reader may be destroyed during any suspension, so self is checked before a member is
        // touched again.
        if (!self)
            co_return Read{std::nullopt, timedOut};
    }
    m_busy = true;
    // Notices left by an earlier read, such as one that timed out, must not be taken for this
    // answer.
    m_notices.clear();

    Display* d = m_x->display();
    const Atom selectionAtom = selection == Selection::Primary ? XA_PRIMARY : XInternAtom(d, "CLIPBOARD", False);
    const Atom targetAtom = XInternAtom(d, target.constData(), False);
    const Atom incr = XInternAtom(d, "INCR", False);
    // Whatever an earlier answer left in the property is removed before the owner is asked to
    // write a new one.
    XDeleteProperty(d, m_window, m_property);
    XConvertSelection(d, selectionAtom, targetAtom, m_property, m_window, CurrentTime);
    XFlush(d);
    // The atom requests above wait for replies and may have pulled events into Xlib's queue, where
    // the socket would not announce them.
    m_x->drainSoon();

    auto waitFor = [&](int type) -> QCoro::Task<std::optional<Notice>> {
        for (;;) {
            // Notices are checked before the deadline, so an answer that has already arrived is
            // still used when time has just run out.
            if (auto notice = takeNotice(type))
                co_return notice;
            if (until.hasExpired())
                co_return std::nullopt;
            co_await QCoro::sleepFor(lookInterval);
            if (!self)
                co_return std::nullopt;
        }
    };

    // Timing out is the default outcome; only a refusal or a completed read replaces it.
    Read result{std::nullopt, timedOut};
    const std::optional<Notice> answer = co_await waitFor(SelectionNotify);
    if (!self)
        co_return result;
    if (answer) {
        // A notice without a property means that the owner could not convert to this target, or
        // that nobody owns the selection.
        if (answer->property == 0) {
            result.code = refused;
        } else {
            unsigned long type = 0;
            QByteArray data = takeProperty(m_property, &type);
            if (type == incr) {
                // The owner now sends pieces, each announced by a new value; an empty one ends.
                data.clear();
                for (;;) {
                    const std::optional<Notice> piece = co_await waitFor(PropertyNotify);
                    if (!self || !piece)
                        break;
                    const QByteArray chunk = takeProperty(m_property, &type);
                    if (chunk.isEmpty()) {
                        result = Read{data, ok};
                        break;
                    }
                    data += chunk;
                }
            } else {
                result = Read{target == "TARGETS" ? atomNames(data) : data, ok};
            }
        }
    }
    // After destruction there is no busy flag left to release.
    if (self) {
        m_busy = false;
        m_notices.clear();
    }
    co_return result;
}
