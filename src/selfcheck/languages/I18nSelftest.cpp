#include "selfcheck/languages/I18nSelftest.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/RunReport.h"
#include "widgets/SheetText.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

void I18nSelftest::start()
{
    DetachedTask::start(u"i18n self-check"_s, run());
}

QStringList I18nSelftest::runChecks()
{
    QStringList failures;
    failures += checkRules();
    failures += checkFallback();
    failures += checkDates();
    failures += checkBundle();
    failures += checkThisRun();
    failures += checkPlural();
    failures += checkQuotedNames();
    failures += checkKoreanWords();
    failures += checkFloorCopy();
    failures += checkUnits();
    failures += checkInputForm();
    failures += checkWarnForm();
    failures += checkWritingLanguageWire();
    return failures;
}

QCoro::Task<void> I18nSelftest::run()
{
    NativeLog::write(prefix + u"begin"_s);
    // The checks read files and build formatters: off the GUI thread, which they never touch.
    QFuture<QStringList> checks = QtConcurrent::run(&I18nSelftest::runChecks);
    QStringList failures = co_await checks;
    // Back on the GUI thread: the toolkit's buttons are widgets.
    NativeLog::write(prefix + u"AppKit's own confirm buttons read "_s + confirmButtonTitles());
    co_await RunReport::finish(prefix, std::move(failures));
}

QString I18nSelftest::confirmButtonTitles()
{
    const QString ok = SheetText::systemButtonText(QDialogButtonBox::Ok, u"OK"_s);
    const QString cancel = SheetText::systemButtonText(QDialogButtonBox::Cancel, u"Cancel"_s);
    return CheckText::quoted(ok) + u" / "_s + CheckText::quoted(cancel);
}

QString I18nSelftest::unitCasesPath()
{
    // This file is <root>/src/selfcheck/languages/I18nSelftest.cpp. The compiler may have been
    // handed the path relative to the folder it ran in (a compiler cache rewrites absolute paths
    // so builds of different checkouts share results), so a relative path is taken from there.
    QString source = QString::fromUtf8(__FILE__);
    if (QDir::isRelativePath(source))
        source = QDir(QString::fromUtf8(KIVO_COMPILE_DIR)).filePath(source);
    QDir root(QDir::cleanPath(source));
    for (int i = 0; i < 4; ++i)
        root.setPath(QDir::cleanPath(root.filePath(u".."_s)));
    return root.filePath(u"tests/fixtures/count_units_cases.json"_s);
}

std::optional<QJsonObject> I18nSelftest::readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}
