#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The copy-and-language self-check run ("--i18n-selftest"). It replaces the normal start: no
// engine, no window. The checks run one after another on a worker thread and drive the
// application's own language resolution, catalogues, plural blocks, date formats, counting and
// answer readers; only the toolkit's button titles are read on the GUI thread. Every check
// returns its failures in the order found and logs its own summary lines.
class I18nSelftest
{
public:
    I18nSelftest() = delete;

    static inline const QString prefix = QStringLiteral("i18nselftest: ");

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();

    // One row of the resolution table.
    struct Row
    {
        QStringList preferred;
        QString code;
        QString rule;
        std::optional<QStringList> available; // none: every UI language
    };
    static const QList<Row>& rows();

    // One case of the counting fixture.
    struct UnitCase
    {
        QString lang;
        QString text;
        qint64 want = 0;
        QString why;
    };
    // A JSON file whose top level is an object; none when it cannot be read or is no object.
    static std::optional<QJsonObject> readObject(const QString& path);

    // The fixture's cases; none when the file cannot be read or a case is malformed.
    static std::optional<QList<UnitCase>> readUnitCases(const QString& path);
    // tests/fixtures/count_units_cases.json of the source tree this run was built from.
    static QString unitCasesPath();

    // Every check, in the run's order.
    static QStringList checkRules();
    static QStringList checkFallback();
    static QStringList checkDates();
    static QStringList checkBundle();
    static QStringList checkThisRun();
    static QStringList checkPlural();
    static QStringList checkQuotedNames();
    static QStringList checkKoreanWords();
    static QStringList checkFloorCopy();
    static QStringList checkUnits();
    static QStringList checkInputForm();
    static QStringList checkWarnForm();
    static QStringList checkWritingLanguageWire();

    // All thirteen checks in order; safe off the GUI thread.
    static QStringList runChecks();

    // GUI thread: the toolkit's own "OK" and "Cancel" titles as the quit question shows them,
    // each in double quotes, joined by " / ".
    static QString confirmButtonTitles();

private:
    static QCoro::Task<void> run();
};
