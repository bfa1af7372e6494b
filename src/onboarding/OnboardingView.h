#pragma once

#include "training/Onboarding.h"

#include <QWidget>

#include <functional>
#include <optional>

class Card;
class ConsentStop;
class GuideBand;
class IntroView;
class MaskedSheet;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class RouteView;
class ScrollHold;
class StatusBar;
class TrainingMonitor;
class TrainingView;
class UploadView;
class WayBackRow;
class WriteView;

// The whole style-training tab: the guide band, the phase's heading and lead, the notices, the
// body of the phase, the way back and the fine print in a scrolling column; the session's
// counts under it; and the masked-words sheet over it while the model asks for it.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnInset = 26;
    static constexpr int columnSpacing = 16;

    // `openConsentPage` opens the account's consent page; the application's by default.
    OnboardingView(Onboarding& model, TrainingMonitor& training, std::function<void()> openConsentPage = {},
                   QWidget* parent = nullptr);

    void refresh();
    // What the sign-in button asks for while the tab waits for a sign-in: the application brings
    // its sign-in sheet back, as the status line's link does.
    void setOpenSignIn(std::function<void()> openSignIn) { m_openSignIn = std::move(openSignIn); }
    // The reconnect button's press: acts only while unreachable, without a session, and with no
    // connect running.
    void reconnect();

    MaskedSheet* maskedSheet() const { return m_sheet; }

private:
    Onboarding& m_model;
    TrainingMonitor& m_training;
    std::optional<Onboarding::Phase> m_shownPhase;
    std::function<void()> m_openSignIn;

    QScrollArea* m_scroll = nullptr;
    ScrollHold* m_hold = nullptr;
    GuideBand* m_band = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_lead = nullptr;
    QWidget* m_notice = nullptr;
    QLabel* m_resumeNotice = nullptr;
    QLabel* m_refusal = nullptr;
    Card* m_consentCard = nullptr;
    ConsentStop* m_consent = nullptr;
    QProgressBar* m_connecting = nullptr;
    QWidget* m_unreachable = nullptr;
    QLabel* m_unreachableLine = nullptr;
    QPushButton* m_reconnect = nullptr;
    QWidget* m_signIn = nullptr;
    QLabel* m_signInLine = nullptr;
    QPushButton* m_signInButton = nullptr;
    IntroView* m_intro = nullptr;
    RouteView* m_route = nullptr;
    WriteView* m_write = nullptr;
    UploadView* m_upload = nullptr;
    TrainingView* m_trainingView = nullptr;
    WayBackRow* m_wayBack = nullptr;
    QLabel* m_finePrint = nullptr;
    QFrame* m_statusDivider = nullptr;
    StatusBar* m_status = nullptr;
    MaskedSheet* m_sheet = nullptr;
};
