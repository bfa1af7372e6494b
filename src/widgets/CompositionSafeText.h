#pragma once

#include "widgets/TextBinding.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QInputMethodEvent;

// Keeps an editor and its bound text in step without breaking an input-method composition:
// the editor's own changes are written back only when they differ and no composition is open,
// and a text changed from outside while the user composes is taken only once the composition
// has ended, and only when nothing was committed meanwhile (committed text wins).
class CompositionSafeText : public QObject
{
    Q_OBJECT
public:
    // How often a deferred take looks whether the composition has ended.
    static constexpr std::chrono::milliseconds compositionLook{100};

    // `shown` reads the editor's committed text, `show` replaces it.
    CompositionSafeText(TextBinding binding, std::function<QString()> shown,
                        std::function<void(const QString&)> show, QObject* parent);

    bool composing() const { return m_composing; }
    // The editor saw an input-method event; call after the editor handled it.
    void inputMethodSeen(const QInputMethodEvent& event);
    // The editor's text changed (typing, or a take).
    void editorChanged();
    // The bound text may have changed from outside.
    void outsideChanged();
    // The editor left the screen: a deferred take is dropped.
    void dropWaiting();
    bool waiting() const { return m_waiting.isActive(); }

private:
    void look();
    void take(const QString& value);

    TextBinding m_binding;
    std::function<QString()> m_shown;
    std::function<void(const QString&)> m_show;
    bool m_composing = false;
    bool m_taking = false;
    // The editor's text as last taken or written: what counts as unchanged.
    QString m_lastShown;
    QTimer m_waiting;
    std::optional<QString> m_shownAtWait;
};
