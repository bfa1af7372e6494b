#pragma once

#include "platform/AccessibleText.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QStringList>

#include <chrono>

class QDBusMessage;

// AT-SPI behind `AccessibleText`: the accessibility bus that the session bus names
// ("org.a11y.Bus"), switched on when "org.a11y.Status" "IsEnabled" is true. The focused element
// is looked for in the active window of each registered application; its "Text" interface gives
// the selection and "EditableText" replaces it. The application's own windows answer on the same
// event loop, so nothing here ever blocks it.
class AtspiText : public AccessibleText
{
public:
    // The session bus to find the accessibility bus on.
    explicit AtspiText(QDBusConnection session = QDBusConnection::sessionBus());
    ~AtspiText() override;

    QCoro::Task<bool> enabled() override;
    QCoro::Task<Read> selectedText() override;
    QCoro::Task<Write> replaceSelection(QString text) override;

    // An accessible object: the bus name of its application and its path there.
    struct Ref
    {
        QString service;
        QDBusObjectPath path;
    };

private:
    struct Range
    {
        int start = 0;
        int end = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    struct Focus
    {
        QDBusConnection bus;
        Ref element;
    };

    // The connection to the accessibility bus, made once per address; none without the service.
    QCoro::Task<std::optional<QDBusConnection>> a11yBus();
    QCoro::Task<std::optional<QDBusMessage>> call(QDBusConnection bus, Ref target, QString interface, QString method,
                                                  QVariantList args);
    QCoro::Task<QList<Ref>> children(QDBusConnection bus, Ref of);
    QCoro::Task<std::optional<QList<uint>>> state(QDBusConnection bus, Ref of);
    // The focused element in the active window of any application; `note` says why none.
    QCoro::Task<std::optional<Ref>> focused(QDBusConnection bus, QString* note);
    // The bus and the focused element; `note` says why none.
    QCoro::Task<std::optional<Focus>> focusedElement(QString* note);
    QCoro::Task<std::optional<Ref>> focusedBelow(QDBusConnection bus, Ref frame,
                                                 std::chrono::steady_clock::time_point deadline);
    QCoro::Task<std::optional<Range>> selection(QDBusConnection bus, Ref element);
    // The selection, else the caret as an empty range.
    QCoro::Task<std::optional<Range>> selectionOrCaret(QDBusConnection bus, Ref element);

    QDBusConnection m_session;
    QString m_address;
    QString m_connectionName;
};
