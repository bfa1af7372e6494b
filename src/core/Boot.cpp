/*
 * Turns the process's command line into one fixed set of switches, and finds the settings the
 * application starts with. The raw bytes of /proc/self/cmdline are split into arguments, parsed
 * into Switches and kept in a static that the accessors read. loadConfig() takes the build kind
 * and the candidate paths from AppPaths and hands them to the overload that holds the rule of
 * which file wins. That overload reports through a log sink and returns either the settings or the
 * error of the file that decided the outcome.
 */
#include "core/Boot.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kMock = QStringLiteral("--mock");
const QString kStandalone = QStringLiteral("--standalone-selftest");
const QString kHotkey = QStringLiteral("--hotkey-selftest");
const QString kV2 = QStringLiteral("--v2-selftest");
const QString kV3 = QStringLiteral("--v3-selftest");
const QString kAxProbe = QStringLiteral("--ax-probe");
const QString kI18n = QStringLiteral("--i18n-selftest");
const QString kI18nExpect = QStringLiteral("--i18n-expect");
const QString kAccount = QStringLiteral("--account-selftest");
const QString kAccountCode = QStringLiteral("--account-code");
const QString kShots = QStringLiteral("--shots");
const QString kCompose = QStringLiteral("--compose-selftest");
const QString kPort = QStringLiteral("--port");

// The argument right after the first occurrence of the switch, unchanged.
std::optional<QString> valueAfterFirst(const QStringList& args, const QString& name)
{
    // Later occurrences are not tried when the first has no value. The next argument is taken even
    // if it is a switch itself: "--port --mock" yields "--mock", which decimal() then refuses.
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args.at(at + 1);
}

// An optional sign and ASCII digits, nothing else, within 64 bits.
std::optional<qint64> decimal(const QString& text)
{
    // Skipping the sign first makes a lone "-" fail the length test below, just as empty text
    // does.
    const qsizetype digitsFrom = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (text.size() <= digitsFrom)
        return std::nullopt;
    // Checked by hand because toLongLong() ignores surrounding whitespace and would accept " 80".
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow: "9223372036854775808" is one above the 64-bit maximum, so
    // ok is false and there is no value.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QList<QPair<QString, QString>> expectations(const QStringList& args)
{
    QList<QPair<QString, QString>> pairs;
    // Each argument is examined in turn, the values too: "--i18n-expect --i18n-expect k=v"
    // gives one pair.
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) != kI18nExpect)
            continue;
        const QString& value = args.at(i + 1);
        // Splits at the first "=", so "title=a=b" gives "title" and "a=b", and "title=" gives an
        // empty value. An argument without "=" is dropped, and repeated keys all stay, in order.
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        if (eq >= 0)
            pairs.append({value.left(eq), value.mid(eq + 1)});
    }
    return pairs;
}

// Empty on failure, which sends processArguments() to its fallback.
QByteArray readProcCommandLine()
{
    QFile file(u"/proc/self/cmdline"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// A new self-check switch has to be added here as well: AppPaths::isPersonsApp() relies on this
// answer, and a run left out could be taken for the user's own application.
bool Boot::Switches::selftest() const
{
    return hotkeySelftest || v2Selftest || v3Selftest || axProbe || i18nSelftest || accountSelftest
        || standaloneSelftest || shotsSelftest || composeSelftest;
}

Boot::Switches Boot::parse(const QStringList& args)
{
    // contains() looks at every position, values included: "--account-code --mock" stores "--mock"
    // as the code and also turns mock mode on.
    Switches s;
    s.standaloneSelftest = args.contains(kStandalone);
    // The standalone self-check implies mock mode, so its own flag has to be set first.
    s.mock = args.contains(kMock) || s.standaloneSelftest;
    s.hotkeySelftest = args.contains(kHotkey);
    s.v2Selftest = args.contains(kV2);
    s.v3Selftest = args.contains(kV3);
    s.axProbe = args.contains(kAxProbe);
    s.i18nSelftest = args.contains(kI18n);
    s.i18nExpectations = expectations(args);
    s.accountSelftest = args.contains(kAccount);
    s.accountCode = valueAfterFirst(args, kAccountCode);
    s.shotsSelftest = args.contains(kShots);
    s.composeSelftest = args.contains(kCompose);
    // A value that is not a whole number leaves the override unset, the same as no "--port" at
    // all.
    if (const auto port = valueAfterFirst(args, kPort))
        s.portOverride = decimal(*port);
    return s;
}

QStringList Boot::fromCommandLine(QByteArray raw)
{
    // Splitting an empty array would give one empty argument instead of none, and
    // processArguments() would then not fall back.
    if (raw.isEmpty())
        return {};
    // Every argument ends with a NUL; empty arguments in between are real arguments.
    if (raw.endsWith('\0'))
        raw.chop(1);
    QStringList args;
    // "kivo\0--port\0\0" has lost its last NUL by now and splits into "kivo", "--port" and an
    // empty argument. Without the chop a further empty one would follow.
    for (const QByteArray& part : raw.split('\0'))
        args.append(QFile::decodeName(part));
    return args;
}

QStringList Boot::processArguments()
{
    QStringList args = fromCommandLine(readProcCommandLine());
    if (args.isEmpty() && QCoreApplication::instance())
        args = QCoreApplication::arguments();
    return args;
}

const Boot::Switches& Boot::switches()
{
    // A function-local static is initialised once even when several threads arrive together.
    static const Switches once = parse(processArguments());
    return once;
}

bool Boot::mock() { return switches().mock; }
bool Boot::standaloneSelftest() { return switches().standaloneSelftest; }
bool Boot::hotkeySelftest() { return switches().hotkeySelftest; }
bool Boot::v2Selftest() { return switches().v2Selftest; }
bool Boot::v3Selftest() { return switches().v3Selftest; }
bool Boot::axProbe() { return switches().axProbe; }
bool Boot::i18nSelftest() { return switches().i18nSelftest; }
// Refers into the static switches, so the reference stays valid after the call.
const QList<QPair<QString, QString>>& Boot::i18nExpectations() { return switches().i18nExpectations; }
bool Boot::accountSelftest() { return switches().accountSelftest; }
std::optional<QString> Boot::accountCode() { return switches().accountCode; }
bool Boot::shotsSelftest() { return switches().shotsSelftest; }
bool Boot::composeSelftest() { return switches().composeSelftest; }
std::optional<qint64> Boot::portOverride() { return switches().portOverride; }
bool Boot::selftest() { return switches().selftest(); }

ConfigResult Boot::loadConfig()
{
    ConfigSources sources;
    sources.embeddedBuild = AppPaths::isEmbeddedBuild();
    // appDir() is the folder that holds the bundle, so this config.json lies beside the bundle and
    // not inside it.
    sources.appConfigPath = QDir(AppPaths::appDir()).filePath(QStringLiteral("config.json"));
    sources.bundledPath = AppPaths::bundledConfigPath();
    return loadConfig(sources, &NativeLog::write);
}

ConfigResult Boot::loadConfig(const ConfigSources& sources, const LogSink& log)
{
    // Dereferences sourcePath, so it may only be given settings that were loaded from a file.
    const auto portLine = [](const AppConfig& c) {
        return fileName(*c.sourcePath) + QLatin1String(" portStart=") + QString::number(c.portStart);
    };

    // An embedded build runs only with the settings it ships; a stray config.json is ignored.
    if (sources.embeddedBuild && sources.bundledPath) {
        // A failure is returned as it is, with no second try at config.json. An embedded build
        // whose bundle has no default file does not come here and takes the ordinary path below.
        ConfigResult bundled = AppConfig::load(*sources.bundledPath, true);
        if (const auto* c = std::get_if<AppConfig>(&bundled))
            log(QStringLiteral("config: embedded build — read bundled:") + portLine(*c));
        else
            log(QStringLiteral("config: embedded build — bundled config unreadable: ")
                + std::get<ConfigError>(bundled).description);
        return bundled;
    }

    ConfigResult own = AppConfig::load(sources.appConfigPath, false);
    if (std::holds_alternative<AppConfig>(own)) {
        log(QStringLiteral("config: read ") + sources.appConfigPath);
        return own;
    }
    // With no default to fall back on, the caller gets the error of config.json itself.
    if (!sources.bundledPath) {
        log(QStringLiteral("config: ") + sources.appConfigPath
            + QStringLiteral(" unreadable and NOTHING IS BUNDLED — this build is broken"));
        return own;
    }
    // std::get is sound here because the early return above has already dealt with the case where
    // own holds settings.
    log(QStringLiteral("config: ") + sources.appConfigPath + QStringLiteral(" unreadable (")
        + std::get<ConfigError>(own).description + QStringLiteral("); using the bundled default"));
    // A failure here is the default file's own: its error names that file, not config.json.
    ConfigResult bundled = AppConfig::load(*sources.bundledPath, true);
    if (const auto* c = std::get_if<AppConfig>(&bundled))
        log(QStringLiteral("config: read bundled:") + portLine(*c));
    return bundled;
}
