/*
 * Checks input forms against forms() wherever they enter, so an unknown string from the arguments,
 * the settings or a caller has no effect. stored and store share one settings key, and effective
 * only ranks the values handed to it: the caller must fetch the forced, chosen and reported forms
 * itself.
 */
#include "core/InputForm.h"

#include "core/Boot.h"
#include "core/ForcingSwitch.h"
#include "core/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

QString defaultsKey()
{
    return u"rariz.kivo.vavad.inputForm"_s;
}

bool known(const std::optional<QString>& form)
{
    return form && InputForm::forms().contains(*form);
}

} // namespace

const QStringList& InputForm::forms()
{
    static const QStringList all{u"keypoints"_s, u"draft"_s};
    return all;
}

QString InputForm::effective(const std::optional<QString>& forced, bool offered, const std::optional<QString>& chosen,
                             const std::optional<QString>& status)
{
    if (known(forced))
        return *forced;
    if (offered && known(chosen))
        return *chosen;
    if (known(status))
        return *status;
    return u"draft"_s;
}

std::optional<QString> InputForm::forced()
{
    return forced(Boot::processArguments());
}

std::optional<QString> InputForm::forced(const QStringList& arguments)
{
    return ForcingSwitch::value(arguments, u"--input-form", forms());
}

std::optional<QString> InputForm::stored()
{
    const std::optional<QString> kept = UserDefaults::string(defaultsKey());
    if (kept && forms().contains(*kept))
        return kept;
    return std::nullopt;
}

void InputForm::store(const QString& form)
{
    store(form, Boot::processArguments());
}

void InputForm::store(const QString& form, const QStringList& arguments)
{
    // A form forced for this run must not replace the choice kept for later runs, so nothing is
    // written while the switch is in effect.
    if (forced(arguments) || !forms().contains(form))
        return;
    UserDefaults::setString(defaultsKey(), form);
}
