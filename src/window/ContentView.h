#pragma once

#include <QWidget>

#include <functional>

class AppModel;
class QStackedWidget;
class RewriteScreen;
class ScreenSwitch;
class SignInSheet;
class TopBar;

// The main window's content: the top bar and the screen switch above the current screen, and
// the sign-in sheet over all of it while the model says so.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int narrowest = 760;
    static constexpr int lowest = 660;

    explicit ContentView(AppModel& model, QWidget* parent = nullptr);

    SignInSheet* signInSheet() const { return m_signIn; }
    // How to make the style-training screen, which takes the stand-in's place; the screen comes
    // from a folder beside this one, so the application hands it over. It is made the first time
    // that tab comes to the front, which keeps it out of the start-up.
    void setOnboardingScreen(std::function<QWidget*()> make);

private:
    void refresh();
    void placeOnboardingScreen(QWidget* screen);

    AppModel& m_model;
    TopBar* m_topBar = nullptr;
    ScreenSwitch* m_switch = nullptr;
    QStackedWidget* m_screens = nullptr;
    RewriteScreen* m_rewrite = nullptr;
    QWidget* m_onboarding = nullptr;
    std::function<QWidget*()> m_makeOnboarding;
    SignInSheet* m_signIn = nullptr;
};
