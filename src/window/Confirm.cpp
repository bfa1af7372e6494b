#include "window/Confirm.h"

#include "widgets/Typesetting.h"

#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

QString Confirm::typesettingLanguage(const QString& uiLanguage)
{
    return Typesetting::appTag(uiLanguage);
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
    // A locale alone changes no glyph: the labels take the regional font the views use.
    const QList<QLabel*> labels = alert.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (!label->text().isEmpty() && marked.contains(label->text()))
            Typesetting::apply(label, code);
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
