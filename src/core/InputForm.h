#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How text is given to the engine: "keypoints" (assembled into a draft) or "draft". Forced by
// "--input-form", read afresh at every use. There is no default here: the application model
// decides the effective form.
class InputForm
{
public:
    InputForm() = delete;

    // "keypoints", "draft", in this order.
    static const QStringList& forms();

    static std::optional<QString> forced();
    static std::optional<QString> forced(const QStringList& arguments);

    // The form the application sends: a known forced form; else, where the screen offers the
    // switch, a known chosen form; else a known form from the engine's status; else "draft".
    // Unknown forms anywhere are passed over.
    static QString effective(const std::optional<QString>& forced, bool offered,
                             const std::optional<QString>& chosen, const std::optional<QString>& status);

    // The user's choice when it is a known form; the switch is not looked at.
    static std::optional<QString> stored();

    // Keeps the user's choice; ignored while forced or for an unknown form.
    static void store(const QString& form);
    static void store(const QString& form, const QStringList& arguments);
};
