#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class QLineEdit;
class QWidget;

// The composition self-check run ("--compose-selftest"): in the real main window, types and
// composes (as an input method does) in every box the user writes in, and proves that the
// unfinished text survives the window's refreshes and that the model ends with what was
// committed. Ends the process with status 0 or 1.
class ComposeSelftest
{
public:
    ComposeSelftest() = delete;

    static inline const QString prefix = QStringLiteral("compose: ");

    // Begins the run on the event loop and returns at once.
    static void start();

    // --- The view-tree search (public for its tests) -------------------------------------------

    // `view` and every widget below it, depth-first, pre-order, children in their order.
    static void all(QWidget* view, QList<QWidget*>& into);
    // An editable, shown multi-line text view of the window's content: the one holding exactly
    // `holding` when given; else the first carrying `id` (the only one when none carries it);
    // else the first.
    static QWidget* textView(QWidget* window, const std::optional<QString>& id, const std::optional<QString>& holding);
    // The editable one-line field carrying `id`, else the topmost (ties in walk order).
    static QLineEdit* textField(QWidget* window, const QString& id);
    // "text views N, text fields M, ids a,b,…" of the window's content, for failure texts.
    static QString describe(QWidget* window);
    // The view or one of its ancestors has exactly that object name.
    static bool carries(const QWidget* view, const QString& id);

private:
    using Reader = std::function<QString()>;
    using FieldReader = std::function<QString(const QString& fieldID)>;

    static QCoro::Task<void> run();
    // Types and composes in one box; logs a line and records at most one failure.
    static QCoro::Task<void> check(QString name, QWidget* window, QWidget* box, QString typed, Reader model);
    // Sets the field "points" from outside around two compositions.
    static QCoro::Task<void> outsideChecks(AppModel& app, QWidget* points, FieldReader reader);
    // Records `fatal` when given, reports, ends a spawned engine and ends the process.
    static QCoro::Task<void> finish(std::optional<QString> fatal);

    static inline QStringList failures;
};
