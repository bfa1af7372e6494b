/*
 * Checks the addresses built for the account, support, consent and start pages. A table pairs
 * language codes with folders, and one parameterized test builds the three per-language addresses
 * from each row; the other tests cover the root, the uniqueness of the folders, the consent query
 * and the start page's anchor. No page is fetched.
 */
#include "account/AccountPage.h"
#include "account/ConsentPage.h"
#include "account/StartPage.h"
#include "account/SupportPage.h"

#include "core/AppLanguage.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Expected addresses grow from the same root the pages use, so the tests fix the paths below it
// and not the host.
QString root()
{
    return AccountPage::siteRoot();
}

TEST(AccountPages, RootIsASecureAddressEndingInASlash)
{
    const QUrl url(root());
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(root().endsWith(u'/'));
}

struct FolderCase {
    const char* code;
    const char* folder;
};

// gtest finds this by argument-dependent lookup and prints the code of a failing case instead of
// its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.code;
}

class PagesPerLanguage : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(PagesPerLanguage, LieUnderTheLanguageFolder)
{
    const QString code = QString::fromUtf8(GetParam().code);
    const QString base = root() + QString::fromLatin1(GetParam().folder);
    EXPECT_EQ(AccountPage::url(code).toString(), base + QStringLiteral("account/"));
    EXPECT_EQ(SupportPage::url(code).toString(), base + QStringLiteral("support/"));
    EXPECT_EQ(ConsentPage::url(code).toString(), base + QStringLiteral("account/?consent=1&from=app"));
    EXPECT_TRUE(AccountPage::url(code).isValid());
}

// Japanese lies directly at the root; the other UI languages get their code in lower case, so
// "pt-BR" gives "pt-br/account/" below the root.
INSTANTIATE_TEST_SUITE_P(
    Table, PagesPerLanguage,
    ::testing::Values(FolderCase{"ja", ""}, FolderCase{"en", "en/"}, FolderCase{"ko", "ko/"},
                      FolderCase{"zh-Hant", "zh-hant/"}, FolderCase{"zh-Hans", "zh-hans/"},
                      FolderCase{"yue-Hant", "yue-hant/"}, FolderCase{"pt-BR", "pt-br/"}, FolderCase{"hi", "hi/"},
                      // Not a UI language (codes compare exactly): served in English.
                      FolderCase{"xx", "en/"}, FolderCase{"EN", "en/"}, FolderCase{"JA", "en/"},
                      FolderCase{"zh-hant", "en/"}, FolderCase{"", "en/"}, FolderCase{"../ja", "en/"}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in a test name, so "../ja" becomes
        // "code____ja_13". The index keeps names unique and the prefix gives the empty code a
        // readable one.
        std::string name = info.param.code;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return "code_" + name + "_" + std::to_string(info.index);
    });

TEST(AccountPages, EveryUiLanguageHasItsOwnFolder)
{
    QStringList seen;
    // A UI language without a folder of its own would fall back to the English address and collide
    // with it here.
    for (const QString& code : AppLanguage::available()) {
        const QString url = AccountPage::url(code).toString();
        EXPECT_FALSE(seen.contains(url)) << qPrintable(code);
        seen << url;
    }
    EXPECT_EQ(seen.size(), 15);
}

TEST(AccountPages, ConsentCarriesExactlyItsTwoItemsInOrder)
{
    // The items are compared as a list, so a changed order fails as well as a changed value.
    const QUrlQuery query(ConsentPage::url(QStringLiteral("de")));
    const QList<std::pair<QString, QString>> expected = {{QStringLiteral("consent"), QStringLiteral("1")},
                                                         {QStringLiteral("from"), QStringLiteral("app")}};
    EXPECT_EQ(query.queryItems(), expected);
    EXPECT_EQ(ConsentPage::query(), expected);
}

TEST(AccountPages, StartPageHasNoLanguageAndTakesAnAnchor)
{
    EXPECT_EQ(StartPage::url().toString(), root() + QStringLiteral("vavad/start/"));
    EXPECT_EQ(StartPage::url(QStringLiteral("source-mail")).toString(), root() + QStringLiteral("vavad/start/#source-mail"));
    // An anchor that is passed but null still writes the "#"; only the call without an argument
    // leaves it out.
    EXPECT_EQ(StartPage::url(QString()).toString(), root() + QStringLiteral("vavad/start/#"));
}

} // namespace
