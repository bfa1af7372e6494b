#include "window/Confirm.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>

using namespace Qt::StringLiterals;

QString Confirm::typesettingLanguage(const QString& uiLanguage)
{
    return uiLanguage == u"yue-Hant"_s ? u"zh-Hant-HK"_s : uiLanguage;
}

void Confirm::typeset(QMessageBox& alert, const QString& uiLanguage)
{
    const QString code = typesettingLanguage(uiLanguage);
    if (code == uiLanguage)
        return;
    // The labels exist once the box has laid itself out.
    alert.ensurePolished();
    QStringList marked;
    if (!alert.text().isEmpty())
        marked << alert.text();
    if (!alert.informativeText().isEmpty())
        marked << alert.informativeText();
    const QLocale locale(code);
    const QList<QLabel*> labels = alert.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (!label->text().isEmpty() && marked.contains(label->text()))
            label->setLocale(locale);
    }
    alert.adjustSize();
}

std::unique_ptr<QMessageBox> Confirm::makeAlert(const QString& message, const std::optional<QString>& detail,
                                                const QString& uiLanguage)
{
    auto alert = std::make_unique<QMessageBox>(QMessageBox::Warning, QString(), message);
    if (detail)
        alert->setInformativeText(*detail);
    // Standard buttons take the toolkit's own translations, English where it has none.
    alert->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    alert->setDefaultButton(QMessageBox::Ok);
    typeset(*alert, uiLanguage);
    return alert;
}
