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

    // The user's choice when it is a known form; the switch is not looked at.
    static std::optional<QString> stored();

    // Keeps the user's choice; ignored while forced or for an unknown form.
    static void store(const QString& form);
    static void store(const QString& form, const QStringList& arguments);
};
