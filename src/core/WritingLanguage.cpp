/*
 * Settles the writing language in a fixed order: a code forced by the arguments, then the saved
 * choice if it is offered, then "ja". Reading and storing both ask forced() first, so a forced run
 * neither uses nor overwrites the saved choice.
 */
#include "core/WritingLanguage.h"

#include "core/Boot.h"
#include "core/ForcingSwitch.h"
#include "core/Units.h"
#include "core/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

QString defaultsKey()
{
    return u"rariz.kivo.vavad.writingLanguage"_s;
}

} // namespace

std::optional<QString> WritingLanguage::forced()
{
    return forced(Boot::processArguments());
}

std::optional<QString> WritingLanguage::forced(const QStringList& arguments)
{
    return ForcingSwitch::value(arguments, u"--writing-lang", Units::writingLanguages());
}

QString WritingLanguage::stored()
{
    return stored(Boot::processArguments());
}

QString WritingLanguage::stored(const QStringList& arguments)
{
    if (const std::optional<QString> code = forced(arguments))
        return *code;
    const std::optional<QString> kept = UserDefaults::string(defaultsKey());
    // A saved code that is not offered is passed over but left in the defaults, so it counts again
    // once it is offered.
    if (kept && Units::offeredWritingLanguages().contains(*kept))
        return *kept;
    return u"ja"_s;
}

void WritingLanguage::store(const QString& code)
{
    store(code, Boot::processArguments());
}

void WritingLanguage::store(const QString& code, const QStringList& arguments)
{
    if (forced(arguments) || !Units::offeredWritingLanguages().contains(code))
        return;
    UserDefaults::setString(defaultsKey(), code);
}

QStringList WritingLanguage::choices(const QString& current)
{
    QStringList out;
    for (const QString& code : Units::writingLanguages()) {
        // A forced code need not be an offered one; without the second test a picker would have no
        // entry for it.
        if (Units::offeredWritingLanguages().contains(code) || code == current)
            out.append(code);
    }
    return out;
}
