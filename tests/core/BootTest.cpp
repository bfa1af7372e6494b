/*
 * Checks how the command line becomes a set of switches. Most tests go through a local helper that
 * puts a program path in front and calls Boot::parse, then read the resulting members: flags, the
 * port, the account code and the expectation pairs. Two more cover the steps before parsing:
 * splitting a NUL-separated byte block into arguments, and fetching the arguments of the running
 * process.
 */
#include "core/Boot.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A literal with its embedded NULs, without the terminating one.
template <std::size_t N>
QByteArray bytes(const char (&raw)[N])
{
    // N counts the terminating NUL: "app\0" is an array of five bytes, of which four are kept. The
    // length has to be passed, since a QByteArray made from the pointer alone would end at the
    // first NUL.
    return QByteArray(raw, N - 1);
}

// Takes the list by value, so adding the program path leaves the caller's list as it was; the
// tables print that list in their failure messages.
Boot::Switches parse(QStringList args)
{
    args.prepend(u"/opt/KIVO Vavad/bin/kivo-vavad"_s);
    return Boot::parse(args);
}

TEST(BootSwitches, NoArgumentsSelectNothing)
{
    const Boot::Switches s = parse({});
    EXPECT_FALSE(s.mock);
    EXPECT_FALSE(s.selftest());
    EXPECT_TRUE(s.i18nExpectations.isEmpty());
    EXPECT_FALSE(s.accountCode);
    EXPECT_FALSE(s.portOverride);
}

TEST(BootSwitches, StandaloneImpliesMockAndMockAloneIsNoSelftest)
{
    const Boot::Switches standalone = parse({u"--standalone-selftest"_s});
    EXPECT_TRUE(standalone.mock);
    EXPECT_TRUE(standalone.standaloneSelftest);
    EXPECT_TRUE(standalone.selftest());

    const Boot::Switches mock = parse({u"--mock"_s});
    EXPECT_TRUE(mock.mock);
    EXPECT_FALSE(mock.standaloneSelftest);
    EXPECT_FALSE(mock.selftest());
}

TEST(BootSwitches, EachSelftestSwitchSetsItsMemberAndSelftest)
{
    // Pairs each switch with a pointer to its member, so one loop can check that a switch sets its
    // own flag and leaves the others in the table alone. A new self-check switch needs a row here.
    // The mock flag is not in the table, as "--standalone-selftest" sets it too.
    const struct {
        const char16_t* arg;
        bool Boot::Switches::*member;
    } cases[] = {
        {u"--hotkey-selftest", &Boot::Switches::hotkeySelftest},
        {u"--v2-selftest", &Boot::Switches::v2Selftest},
        {u"--v3-selftest", &Boot::Switches::v3Selftest},
        {u"--ax-probe", &Boot::Switches::axProbe},
        {u"--i18n-selftest", &Boot::Switches::i18nSelftest},
        {u"--account-selftest", &Boot::Switches::accountSelftest},
        {u"--standalone-selftest", &Boot::Switches::standaloneSelftest},
        {u"--shots", &Boot::Switches::shotsSelftest},
        {u"--compose-selftest", &Boot::Switches::composeSelftest},
    };
    for (const auto& c : cases) {
        const QString arg = QString::fromUtf16(c.arg);
        // Anywhere in the list, among other arguments.
        const Boot::Switches s = parse({u"--port"_s, u"9000"_s, arg, u"extra"_s});
        EXPECT_TRUE(s.*(c.member)) << arg.toStdString();
        EXPECT_TRUE(s.selftest()) << arg.toStdString();
        for (const auto& other : cases) {
            if (other.member != c.member) {
                EXPECT_FALSE(s.*(other.member)) << arg.toStdString() << " set another switch";
            }
        }
    }
}

TEST(BootSwitches, ValueSwitchesAreNoSelftest)
{
    const Boot::Switches s = parse({u"--mock"_s, u"--i18n-expect"_s, u"a=b"_s, u"--account-code"_s, u"x"_s,
                                    u"--port"_s, u"9000"_s, u"--input-form"_s, u"draft"_s,
                                    u"--writing-lang"_s, u"en"_s});
    EXPECT_FALSE(s.selftest());
}

TEST(BootSwitches, OnlyTheWholeExactArgumentCounts)
{
    // Near misses: a value attached with "=", other case, the wrong number of dashes and stray
    // spaces. None may be trimmed or folded into a known switch.
    for (const QString& arg : {u"--mock=1"_s, u"--mock="_s, u"--MOCK"_s, u"-mock"_s, u"---mock"_s, u"mock"_s,
                               u" --mock"_s, u"--mock "_s, u"--shots=yes"_s, u"--Ax-Probe"_s}) {
        const Boot::Switches s = parse({arg});
        EXPECT_FALSE(s.mock) << arg.toStdString();
        EXPECT_FALSE(s.selftest()) << arg.toStdString();
    }
}

TEST(BootSwitches, PortOverride)
{
    // The whole argument must be ASCII decimal digits with at most one sign in front, and must fit
    // 64 signed bits. One past either limit gives no value instead of wrapping round. Parsing does
    // not check for a usable port, so -5 comes through, and "007" is decimal 7.
    const struct {
        QStringList args;
        std::optional<qint64> port;
    } cases[] = {
        {{u"--port"_s}, std::nullopt},
        {{u"--port"_s, u"abc"_s}, std::nullopt},
        {{u"--port"_s, u""_s}, std::nullopt},
        {{u"--port"_s, u"+"_s}, std::nullopt},
        {{u"--port"_s, u"-"_s}, std::nullopt},
        {{u"--port"_s, u" 9000"_s}, std::nullopt},
        {{u"--port"_s, u"9000 "_s}, std::nullopt},
        {{u"--port"_s, u"90 00"_s}, std::nullopt},
        {{u"--port"_s, u"0x10"_s}, std::nullopt},
        {{u"--port"_s, u"1e3"_s}, std::nullopt},
        {{u"--port"_s, u"9000.0"_s}, std::nullopt},
        {{u"--port"_s, u"+-5"_s}, std::nullopt},
        {{u"--port"_s, u"\u0669\u0660"_s}, std::nullopt},  // Arabic-Indic digits
        {{u"--port"_s, u"\uFF19\uFF10"_s}, std::nullopt},  // full-width digits
        {{u"--port"_s, u"9223372036854775808"_s}, std::nullopt},
        {{u"--port"_s, u"-9223372036854775809"_s}, std::nullopt},
        {{u"--port"_s, u"9000"_s}, 9000},
        {{u"--port"_s, u"+9000"_s}, 9000},
        {{u"--port"_s, u"-5"_s}, -5},
        {{u"--port"_s, u"007"_s}, 7},
        {{u"--port"_s, u"9223372036854775807"_s}, std::numeric_limits<qint64>::max()},
        {{u"--port"_s, u"-9223372036854775808"_s}, std::numeric_limits<qint64>::min()},
        {{u"--port"_s, u"8910"_s, u"--port"_s, u"9000"_s}, 8910},
        // The first "--port" decides even when its value is no number.
        {{u"--port"_s, u"x"_s, u"--port"_s, u"9000"_s}, std::nullopt},
        {{u"--port=9000"_s}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.args).portOverride, c.port) << c.args.join(u' ').toStdString();
    }
}

TEST(BootSwitches, AccountCodeIsTheArgumentAfterTheFirstSwitch)
{
    // The next argument is taken as it stands, even if it is empty or looks like a switch. An
    // empty code is therefore present but empty, which differs from no code when the switch comes
    // last.
    const struct {
        QStringList args;
        std::optional<QString> code;
    } cases[] = {
        {{}, std::nullopt},
        {{u"--account-code"_s}, std::nullopt},
        {{u"--account-code"_s, u"ABC-123"_s}, u"ABC-123"_s},
        {{u"--account-code"_s, u"first"_s, u"--account-code"_s, u"second"_s}, u"first"_s},
        {{u"--account-code"_s, u"--mock"_s}, u"--mock"_s},
        {{u"--account-code"_s, u""_s}, u""_s},
        {{u"--account-code"_s, u" spaced "_s}, u" spaced "_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.args).accountCode, c.code) << c.args.join(u' ').toStdString();
    }
    // The value is still an argument of its own.
    EXPECT_TRUE(parse({u"--account-code"_s, u"--mock"_s}).mock);
}

TEST(BootSwitches, I18nExpectations)
{
    using Pairs = QList<QPair<QString, QString>>;
    // Each "--i18n-expect" looks at the argument after it and splits that at the first "=", so
    // "a=b=c" gives "a" and "b=c"; without a "=" it adds nothing. In the doubled-switch row the
    // first takes the second as its value and drops it, yet the second still reads "k=v". Repeated
    // keys are all kept, in order.
    const struct {
        QStringList args;
        Pairs pairs;
    } cases[] = {
        {{u"--i18n-expect"_s, u"a=b=c"_s}, {{u"a"_s, u"b=c"_s}}},
        {{u"--i18n-expect"_s, u"=x"_s}, {{u""_s, u"x"_s}}},
        {{u"--i18n-expect"_s, u"k="_s}, {{u"k"_s, u""_s}}},
        {{u"--i18n-expect"_s, u"="_s}, {{u""_s, u""_s}}},
        {{u"--i18n-expect"_s, u"word"_s}, {}},
        {{u"--i18n-expect"_s}, {}},
        {{u"--i18n-expect"_s, u"--i18n-expect"_s, u"k=v"_s}, {{u"k"_s, u"v"_s}}},
        {{u"--i18n-expect"_s, u"k=1"_s, u"--mock"_s, u"--i18n-expect"_s, u"k=2"_s, u"--i18n-expect"_s, u"j=3"_s},
         {{u"k"_s, u"1"_s}, {u"k"_s, u"2"_s}, {u"j"_s, u"3"_s}}},
        {{u"--i18n-expect=a=b"_s}, {}},
        {{u"a=b"_s}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.args).i18nExpectations, c.pairs) << c.args.join(u' ').toStdString();
    }
}

TEST(BootSwitches, CommandLineKeepsEmptyArguments)
{
    // A NUL ends an argument rather than separating two, so "app\0" is one argument and "app\0\0"
    // is two, the second empty. Dropping empty ones would shift the rest: here "--mock" would
    // become the account code.
    EXPECT_EQ(Boot::fromCommandLine(bytes("app\0--account-code\0\0--mock\0")),
              (QStringList{u"app"_s, u"--account-code"_s, u""_s, u"--mock"_s}));
    EXPECT_EQ(Boot::fromCommandLine(bytes("app\0")), QStringList{u"app"_s});
    EXPECT_EQ(Boot::fromCommandLine(bytes("app\0\0")), (QStringList{u"app"_s, u""_s}));
    EXPECT_TRUE(Boot::fromCommandLine({}).isEmpty());
    // The bytes are decoded as UTF-8: E3 81 82 is the single character U+3042.
    EXPECT_EQ(Boot::fromCommandLine(bytes("x\0--i18n-expect\0k=\xE3\x81\x82\0")),
              (QStringList{u"x"_s, u"--i18n-expect"_s, u"k=\u3042"_s}));
}

TEST(BootSwitches, ProcessArgumentsStartWithThisExecutable)
{
    const QStringList args = Boot::processArguments();
    // Must be fatal, because first() may not be called on an empty list.
    ASSERT_FALSE(args.isEmpty());
    // Ties the test to the name of its executable; renaming the test target means changing it here
    // too.
    EXPECT_EQ(QFileInfo(args.first()).fileName(), u"test_core"_s);
    // The test runner passes no switch of ours.
    EXPECT_FALSE(Boot::mock());
    EXPECT_FALSE(Boot::selftest());
    EXPECT_FALSE(Boot::portOverride());
}

} // namespace
