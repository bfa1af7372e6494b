#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class Card;
class ConsentStop;
class Onboarding;
class QLabel;
class QPushButton;
class QProgressBar;

// First on the intro screen: why no training can start now, by the account's guide, or that the
// guide never answered, with a way to ask it again; the consent card when the terms are not
// agreed to; nothing otherwise.
class StartCardView : public QWidget
{
    Q_OBJECT
public:
    StartCardView(Onboarding& model, std::function<void()> openConsentPage, QWidget* parent = nullptr);

    void refresh();
    // The guide's reason no training can start; none when it can, or without a guide.
    static std::optional<QString> blockedReason(const Onboarding& model);

private:
    Onboarding& m_model;
    Card* m_consentCard = nullptr;
    ConsentStop* m_consent = nullptr;
    Card* m_blockedCard = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_recheck = nullptr;
    QProgressBar* m_spinner = nullptr;
};
