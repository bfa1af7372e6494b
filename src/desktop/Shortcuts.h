#pragma once

#include "core/AppConfig.h"
#include "desktop/HotkeySpec.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class MenuBarController;
struct SplitPlan;

// The one capture-and-paste controller: the global hot keys, and the requests of the hot keys,
// the status-bar menu and the Services entry. Every request names its source ("hotkey", "menu",
// "service"), which its log lines begin with, and every outcome shows in the floating notice.
class Shortcuts : public QObject
{
    Q_OBJECT

public:
    static Shortcuts& shared();
    // A controller of its own over a model (tests); the shared one serves the shared model.
    explicit Shortcuts(AppModel& model, QObject* parent = nullptr);
    ~Shortcuts() override;

    // Makes the status-bar menu, follows the model and takes the ends of hot-key jobs.
    void start();
    // Registers the capture and paste hot keys from the settings (none: the defaults).
    void installHotkeys(const std::optional<AppConfig>& config);

    // Reads the front application's selection and starts a rewrite of it.
    void capture(const QString& source, bool manualOnly);
    // Starts a hot-key rewrite of a given text.
    void ingest(const QString& text, const QString& source, bool manualOnly);
    // Puts the last finished result back over the selection, or on the clipboard.
    void pasteResult(const QString& source, bool manualOnly);
    // The model's call when a job started here ended: its output, or its error key.
    void jobFinished(const std::optional<QString>& output, const std::optional<QString>& errorKey);
    // Explains the desktop permission, once unless forced; true when the explanation was shown.
    bool explainAX(bool force);

    bool started() const { return m_started; }
    MenuBarController* menuBar() const { return m_menuBar; }
    // The copy key of the last notice shown by key.
    const std::optional<QString>& lastHudKey() const { return m_lastHudKey; }
    // A request still reading the selection or waiting for a plan (tests wait on it).
    bool requestRunning() const { return m_requestsRunning > 0; }

    // The keys registered by `installHotkeys` (the defaults until then).
    const HotkeySpec& captureKey() const { return m_capture; }
    const HotkeySpec& pasteKey() const { return m_paste; }
    static const HotkeySpec& defaultCapture();
    static const HotkeySpec& defaultPaste();
    // The paste hot key as the keyboard names it ("Alt+V"), for the notices that tell it.
    QString pasteKeyText() const;

    // The explanation alert: its texts, and the answer (true: open the settings) once given.
    using AXAlert = std::function<void(const QString& title, const QString& body, const QString& open,
                                       const QString& skip, std::function<void(bool)> answered)>;
    AXAlert showAXAlert;
    // Shows a notice; the floating notice unless a test replaces it.
    std::function<void(const QString& text, bool busy, double seconds)> showNotice;

private:
    QCoro::Task<void> runCapture(QString source, bool manualOnly);
    QCoro::Task<void> runPaste(QString source, bool manualOnly);
    QCoro::Task<void> startAfterPlan(QCoro::Task<std::optional<SplitPlan>> plan, QString text, qint64 units,
                                     QString source, bool manualOnly, int mark);
    void startRewrite(const QString& text, qint64 units, const QString& source, bool manualOnly, int mark);
    QCoro::Task<bool> synthesizePaste();
    // The busy test of capture and ingest; shows and logs the refusal.
    bool refuseWhenBusy(const QString& logLine);
    void hudKey(const QString& key, bool busy = false);
    // The same with placeholders filled in.
    void hudKey(const QString& key, const QHash<QString, QString>& vars);
    void notify(const QString& text, bool busy);
    void refreshMenuFromModel();

    AppModel& m_model;
    MenuBarController* m_menuBar = nullptr;   // owned
    bool m_started = false;
    bool m_lastCaptureForcedManual = false;
    std::optional<int> m_pasteboardMarkAtCapture;
    std::optional<QString> m_lastHudKey;
    // Ends of hot-key jobs so far: a start whose job ended before it returned shows no "started".
    quint64 m_jobsFinished = 0;
    int m_requestsRunning = 0;
    HotkeySpec m_capture;
    HotkeySpec m_paste;
};
