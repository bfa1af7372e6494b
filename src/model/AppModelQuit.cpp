// The questions asked on quit while long work runs.
#include "model/AppModel.h"

#include "model/Confirm.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

bool AppModel::askQuitQuestion(const QString& titleKey, const QString& bodyKey)
{
    if (m_selftest)
        return true;
    QMessageBox alert(QMessageBox::Warning, QString(), m_strings.t(titleKey));
    alert.setInformativeText(m_strings.t(bodyKey));
    // Keeping the work is the default; only the second button quits.
    QPushButton* keep = alert.addButton(m_strings.t(u"split_quit_keep"_s), QMessageBox::RejectRole);
    QPushButton* quit = alert.addButton(m_strings.t(u"split_quit_confirm"_s), QMessageBox::AcceptRole);
    alert.setDefaultButton(keep);
    alert.setEscapeButton(keep);
    Confirm::typeset(alert, m_strings.language());
    alert.exec();
    return alert.clickedButton() == quit;
}
