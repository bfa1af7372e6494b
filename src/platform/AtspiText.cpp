/*
 * Reads and replaces the selected text of the focused element over D-Bus, as a chain of awaited
 * calls. focusedElement() gets the accessibility bus from a11yBus(), which first asks enabled(),
 * and then walks from the registry through the applications and their active window down to the
 * focused element. selectedText() and replaceSelection() both start there and then talk to that
 * element. A failed call gives an empty optional or list, and a note for the log tells where the
 * chain stopped. Between calls the object keeps the address and name of its accessibility bus
 * connection for reuse.
 */
#include "platform/AtspiText.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString launcherService = u"org.a11y.Bus"_s;
const QString launcherPath = u"/org/a11y/bus"_s;
const QString registryService = u"org.a11y.atspi.Registry"_s;
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString textInterface = u"org.a11y.atspi.Text"_s;
const QString editableInterface = u"org.a11y.atspi.EditableText"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// One call of an application that hangs must not hold the capture up for long.
constexpr int callTimeoutMs = 500;
// The whole search for the focused element; a huge tree is given up on rather than walked.
constexpr auto searchLimit = 1500ms;
constexpr int searchNodeLimit = 3000;

// AT-SPI state bits.
constexpr uint stateActive = 1;
constexpr uint stateFocused = 12;
constexpr uint stateShowing = 25;

// States come packed in 32-bit words, lowest bit first: bit 12 is in word 0, while a bit 35 would
// be bit 3 of word 1. A bit beyond the words received counts as not set.
bool has(const QList<uint>& words, uint bit)
{
    const qsizetype word = qsizetype(bit / 32);
    return word < words.size() && (words.at(word) & (1u << (bit % 32))) != 0;
}

// Unpacks an array of pairs of service and object path. The fields have to be read in the order
// they were sent, each pair between its own beginStructure() and endStructure(). Entries with
// either part empty are dropped, as no call could be addressed to them, and a value of another
// type gives an empty list.
QList<AtspiText::Ref> readRefs(const QVariant& value)
{
    QList<AtspiText::Ref> refs;
    if (!value.canConvert<QDBusArgument>())
        return refs;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        AtspiText::Ref ref;
        arg.beginStructure();
        arg >> ref.service >> ref.path;
        arg.endStructure();
        if (!ref.service.isEmpty() && !ref.path.path().isEmpty())
            refs.append(ref);
    }
    arg.endArray();
    return refs;
}

QList<uint> readWords(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
    return value.value<QList<uint>>();
}

// Qt keeps connections by name for the whole process, so each one opened here needs a name of its
// own; the atomic counter keeps two objects apart even across threads.
QString connectionName()
{
    static std::atomic<int> next{0};
    return u"kivo-atspi-"_s + QString::number(++next);
}

} // namespace

std::shared_ptr<AccessibleText> AccessibleText::system()
{
    return std::make_shared<AtspiText>();
}

AtspiText::AtspiText(QDBusConnection session)
    : m_session(std::move(session))
{
}

AtspiText::~AtspiText()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

// The method calls of this class all go through here. An error reply and a timeout after
// callTimeoutMs both come back as none, so callers cannot tell them apart. The parameters are
// taken by value because they have to live in the coroutine's frame across the co_await.
QCoro::Task<std::optional<QDBusMessage>> AtspiText::call(QDBusConnection bus, Ref target, QString interface,
                                                         QString method, QVariantList args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(target.service, target.path.path(), interface, method);
    message.setArguments(args);
    const QDBusPendingCall pending = bus.asyncCall(message, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return std::nullopt;
    co_return reply;
}

QCoro::Task<bool> AtspiText::enabled()
{
    if (!m_session.isConnected())
        co_return false;
    // Asked without starting the service: a desktop that runs none has its reasons.
    // Arguments are named locals, never brace temporaries inside an awaiting statement (GCC 12).
    const Ref bus{u"org.freedesktop.DBus"_s, QDBusObjectPath(u"/org/freedesktop/DBus"_s)};
    const QVariantList name{launcherService};
    const std::optional<QDBusMessage> owned =
        co_await call(m_session, bus, u"org.freedesktop.DBus"_s, u"NameHasOwner"_s, name);
    if (!owned || owned->arguments().isEmpty() || !owned->arguments().constFirst().toBool())
        co_return false;
    const Ref status{launcherService, QDBusObjectPath(launcherPath)};
    const QVariantList property{u"org.a11y.Status"_s, u"IsEnabled"_s};
    const std::optional<QDBusMessage> reply = co_await call(m_session, status, propertiesInterface, u"Get"_s, property);
    if (!reply || reply->arguments().isEmpty())
        co_return false;
    // Get wraps the property in a variant, which has to be opened before toBool().
    co_return reply->arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// The address is asked for on each call, and the connection is kept while the address stays the
// same. A different address, say after the service was restarted, drops the old connection and
// opens one under a new name.
QCoro::Task<std::optional<QDBusConnection>> AtspiText::a11yBus()
{
    if (!co_await enabled())
        co_return std::nullopt;
    const Ref launcher{launcherService, QDBusObjectPath(launcherPath)};
    const QVariantList none;
    const std::optional<QDBusMessage> reply = co_await call(m_session, launcher, launcherService, u"GetAddress"_s, none);
    if (!reply || reply->arguments().isEmpty())
        co_return std::nullopt;
    const QString address = reply->arguments().constFirst().toString();
    if (address.isEmpty())
        co_return std::nullopt;
    if (address != m_address || m_connectionName.isEmpty()) {
        if (!m_connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(m_connectionName);
        m_address = address;
        m_connectionName = connectionName();
        QDBusConnection::connectToBus(address, m_connectionName);
    }
    QDBusConnection bus(m_connectionName);
    if (!bus.isConnected())
        co_return std::nullopt;
    co_return bus;
}

// A failed call gives an empty list, so the walk treats an element that does not answer like one
// without children.
QCoro::Task<QList<AtspiText::Ref>> AtspiText::children(QDBusConnection bus, Ref of)
{
    const QVariantList none;
    const std::optional<QDBusMessage> reply = co_await call(bus, of, accessibleInterface, u"GetChildren"_s, none);
    if (!reply || reply->arguments().isEmpty())
        co_return {};
    co_return readRefs(reply->arguments().constFirst());
}

QCoro::Task<std::optional<QList<uint>>> AtspiText::state(QDBusConnection bus, Ref of)
{
    const QVariantList none;
    const std::optional<QDBusMessage> reply = co_await call(bus, of, accessibleInterface, u"GetState"_s, none);
    if (!reply || reply->arguments().isEmpty())
        co_return std::nullopt;
    co_return readWords(reply->arguments().constFirst());
}

// Only the first active window found is searched: if nothing in it has the focus, the search ends
// there instead of going on to other applications. One deadline, set at the start, serves both the
// loop here and focusedBelow(), so the limit is not granted anew for each window. On each way out
// without a result, note says why.
QCoro::Task<std::optional<AtspiText::Ref>> AtspiText::focused(QDBusConnection bus, QString* note)
{
    const auto deadline = std::chrono::steady_clock::now() + searchLimit;
    const Ref registry{registryService, QDBusObjectPath(rootPath)};
    const QList<Ref> apps = co_await children(bus, registry);
    if (apps.isEmpty()) {
        *note = u"no application is registered on the accessibility bus"_s;
        co_return std::nullopt;
    }
    for (const Ref& app : apps) {
        const QList<Ref> windows = co_await children(bus, app);
        for (const Ref& window : windows) {
            const std::optional<QList<uint>> words = co_await state(bus, window);
            if (!words || !has(*words, stateActive))
                continue;
            const std::optional<Ref> found = co_await focusedBelow(bus, window, deadline);
            if (found)
                co_return found;
            *note = u"nothing has the focus in the active window"_s;
            co_return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    *note = u"no active window on the accessibility bus"_s;
    co_return std::nullopt;
}

QCoro::Task<std::optional<AtspiText::Ref>> AtspiText::focusedBelow(QDBusConnection bus, Ref frame,
                                                                   std::chrono::steady_clock::time_point deadline)
{
    // Depth first, in the order of the children; what is not on screen cannot have the focus.
    QList<Ref> pending{frame};
    int visited = 0;
    while (!pending.isEmpty() && visited < searchNodeLimit && std::chrono::steady_clock::now() < deadline) {
        const Ref node = pending.takeLast();
        ++visited;
        const std::optional<QList<uint>> words = co_await state(bus, node);
        if (!words)
            continue;
        if (has(*words, stateFocused))
            co_return node;
        // The frame itself, visited first, is searched even when it is not marked as showing. For
        // any other node that is not showing, the whole branch below it is left out, which spares
        // the calls for hidden pages.
        if (visited > 1 && !has(*words, stateShowing))
            continue;
        const QList<Ref> below = co_await children(bus, node);
        // pending works as a stack, since takeLast() takes the newest entry. The children are
        // therefore appended in reverse: A, B, C go in as C, B, A, so that A comes out next, then
        // what lies below A, and only then B.
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            pending.append(*it);
    }
    co_return std::nullopt;
}

// Looks at selection 0 alone. The ends are put in order, so 9 and 4 become 4 and 9, and an empty
// range counts as no selection; a range that is returned therefore has its start before its end.
QCoro::Task<std::optional<AtspiText::Range>> AtspiText::selection(QDBusConnection bus, Ref element)
{
    const QVariantList none;
    const std::optional<QDBusMessage> count = co_await call(bus, element, textInterface, u"GetNSelections"_s, none);
    if (!count || count->arguments().isEmpty() || count->arguments().constFirst().toInt() < 1)
        co_return std::nullopt;
    const QVariantList first{0};
    const std::optional<QDBusMessage> range = co_await call(bus, element, textInterface, u"GetSelection"_s, first);
    if (!range || range->arguments().size() < 2)
        co_return std::nullopt;
    Range out{range->arguments().at(0).toInt(), range->arguments().at(1).toInt()};
    if (out.end < out.start)
        std::swap(out.start, out.end);
    if (out.start == out.end)
        co_return std::nullopt;
    co_return out;
}

// A caret comes back as a range with equal ends, such as 7 and 7, which replaceSelection() reads
// as nothing to delete.
QCoro::Task<std::optional<AtspiText::Range>> AtspiText::selectionOrCaret(QDBusConnection bus, Ref element)
{
    const std::optional<Range> selected = co_await selection(bus, element);
    if (selected)
        co_return selected;
    const QVariantList property{textInterface, u"CaretOffset"_s};
    const std::optional<QDBusMessage> caret = co_await call(bus, element, propertiesInterface, u"Get"_s, property);
    if (!caret || caret->arguments().isEmpty())
        co_return std::nullopt;
    const int at = caret->arguments().constFirst().value<QDBusVariant>().variant().toInt();
    co_return Range{at, at};
}

// note must stay valid until the task is done; the callers pass a field of the result they hold in
// their own frame while awaiting. It is written when there is no focus to return and left alone
// otherwise.
QCoro::Task<std::optional<AtspiText::Focus>> AtspiText::focusedElement(QString* note)
{
    const std::optional<QDBusConnection> bus = co_await a11yBus();
    if (!bus) {
        *note = u"the accessibility bus is not there or not switched on"_s;
        co_return std::nullopt;
    }
    const std::optional<Ref> element = co_await focused(*bus, note);
    if (!element)
        co_return std::nullopt;
    co_return Focus{*bus, *element};
}

QCoro::Task<AccessibleText::Read> AtspiText::selectedText()
{
    Read read;
    const std::optional<Focus> focus = co_await focusedElement(&read.note);
    if (!focus)
        co_return read;
    const QDBusConnection& bus = focus->bus;
    const Ref& element = focus->element;
    const std::optional<Range> range = co_await selection(bus, element);
    if (!range) {
        read.note = u"the focused element has no selected text"_s;
        co_return read;
    }
    const QVariantList span{range->start, range->end};
    const std::optional<QDBusMessage> text = co_await call(bus, element, textInterface, u"GetText"_s, span);
    if (!text || text->arguments().isEmpty()) {
        read.note = u"the focused element did not give its text"_s;
        co_return read;
    }
    read.text = text->arguments().constFirst().toString();
    read.note = u"read through the accessibility bus"_s;
    co_return read;
}

QCoro::Task<AccessibleText::Write> AtspiText::replaceSelection(QString text)
{
    Write write;
    const std::optional<Focus> focus = co_await focusedElement(&write.note);
    if (!focus)
        co_return write;
    const QDBusConnection& bus = focus->bus;
    const Ref& element = focus->element;
    const QVariantList none;
    // Whether the element can be edited is asked before anything is changed, so a read-only one is
    // turned down with its text untouched.
    const std::optional<QDBusMessage> interfaces =
        co_await call(bus, element, accessibleInterface, u"GetInterfaces"_s, none);
    if (!interfaces || interfaces->arguments().isEmpty()
        || !interfaces->arguments().constFirst().toStringList().contains(editableInterface)) {
        write.note = u"the focused element cannot be edited"_s;
        co_return write;
    }
    const std::optional<Range> before = co_await selectionOrCaret(bus, element);
    if (!before) {
        write.note = u"the focused element has no selection or caret"_s;
        co_return write;
    }
    // The selection has to go first, because InsertText only adds. The start of the range is where
    // the new text goes, as it is the end that the deletion leaves in place.
    if (before->end > before->start) {
        const QVariantList span{before->start, before->end};
        const std::optional<QDBusMessage> deleted =
            co_await call(bus, element, editableInterface, u"DeleteText"_s, span);
        if (!deleted || deleted->arguments().isEmpty() || !deleted->arguments().constFirst().toBool()) {
            write.note = u"the focused element refused to delete the selection"_s;
            co_return write;
        }
    }
    // The length is counted in characters by some toolkits and in bytes by others; the UTF-8
    // byte count is never short for either.
    const int length = int(text.toUtf8().size());
    const QVariantList insertion{before->start, text, length};
    const std::optional<QDBusMessage> inserted =
        co_await call(bus, element, editableInterface, u"InsertText"_s, insertion);
    if (!inserted || inserted->arguments().isEmpty() || !inserted->arguments().constFirst().toBool()) {
        write.note = u"the focused element refused the text"_s;
        co_return write;
    }
    const std::optional<Range> after = co_await selectionOrCaret(bus, element);
    // The outcome is judged by position: three characters put in at caret 7 would leave it at 10,
    // and 10 to 10 differs from 7 to 7. If the position cannot be read afterwards, moved is false
    // although the text was accepted.
    write.moved = after && *after != *before;
    write.note = write.moved ? u"written through the accessibility bus"_s
                             : u"the text was taken but the selection did not move"_s;
    co_return write;
}
