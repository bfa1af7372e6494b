#pragma once

#include "core/Strings.h"

#include <QObject>
#include <QString>

// The style-training session model, one shared instance. This build has no style training yet:
// it keeps the onboarding catalogue and takes the model's notices.
class Onboarding : public QObject
{
    Q_OBJECT
public:
    static Onboarding& shared()
    {
        static Onboarding instance;
        return instance;
    }

    void apply(const Strings& copy) { m_copy = copy; }
    const Strings& copy() const { return m_copy; }

    // The style-training tab was entered / left.
    void open() {}
    void leftTab() {}
    // The writing language changed; training of the other language is put away.
    void writingLanguageChanged(const QString& lang) { Q_UNUSED(lang); }

signals:
    void changed();

private:
    Onboarding() : m_copy(Strings::placeholder()) {}

    Strings m_copy;
};
