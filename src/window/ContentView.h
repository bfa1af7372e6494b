#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class QDialog;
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

    // The sign-in sheet, made the first time it is asked for or shown.
    SignInSheet* signInSheet();
    // How to make the style-training screen, which takes the stand-in's place; the screen comes
    // from a folder beside this one, so the application hands it over. It is made the first time
    // that tab comes to the front, which keeps it out of the start-up.
    void setOnboardingScreen(std::function<QWidget*()> make);
    // How to make the AI-app connection sheet, from a folder beside this one too. A new one is
    // made each time the model asks for the sheet, and it goes when the model puts it away.
    void setAIConnectSheet(std::function<QDialog*(QWidget* parent)> make);
    QDialog* aiConnectSheet() const { return m_aiConnect; }

private:
    void refresh();
    void placeOnboardingScreen(QWidget* screen);
    void refreshAIConnect();

    AppModel& m_model;
    TopBar* m_topBar = nullptr;
    ScreenSwitch* m_switch = nullptr;
    QStackedWidget* m_screens = nullptr;
    RewriteScreen* m_rewrite = nullptr;
    QWidget* m_onboarding = nullptr;
    std::function<QWidget*()> m_makeOnboarding;
    SignInSheet* m_signIn = nullptr;
    std::function<QDialog*(QWidget* parent)> m_makeAIConnect;
    QPointer<QDialog> m_aiConnect;
};
