#pragma once

#include <QWidget>

#include <functional>

class Onboarding;
class QLabel;
class QPushButton;
class QProgressBar;

// Shown when the account has not agreed to the service's terms: why, a button to the account's
// consent page and one that asks the guide again.
class ConsentStop : public QWidget
{
    Q_OBJECT
public:
    // `openPage` opens the account service's consent page.
    ConsentStop(Onboarding& model, std::function<void()> openPage, QWidget* parent = nullptr);

    void refresh();

    // Logs and opens the consent page in the default browser, in the UI language.
    static void openConsentPage();

private:
    Onboarding& m_model;
    std::function<void()> m_openPage;
    QLabel* m_message = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_recheck = nullptr;
    QProgressBar* m_spinner = nullptr;
};
