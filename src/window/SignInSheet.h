#pragma once

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class SignInFlow;
class Strings;

// The sheet over the main window while the sign-in presenter says so: offers the browser
// sign-in, shows the wait for the browser and any refusal. It keeps no state of its own; it reads
// the flow and the copy table each time the flow changes.
class SignInSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 460;

    // `strings` gives the current copy table; `cancelAction` puts the sheet away (the app model's
    // cancelSignIn), and whoever shows the sheet also hides it.
    SignInSheet(SignInFlow& flow, std::function<const Strings&()> strings, std::function<void()> cancelAction,
                QWidget* parent = nullptr);

    // Reads the flow and the copy table again.
    void refresh();

    // Escape and the Cancel button put the request away instead of closing the sheet directly.
    void reject() override;
    // Fits the height to what shows and places the sheet over the main window each time it is
    // shown.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void fitHeight();
    void placeOverTheWindow();

    SignInFlow& m_flow;
    std::function<const Strings&()> m_strings;
    std::function<void()> m_cancelAction;

    QLabel* m_title = nullptr;
    QLabel* m_lead = nullptr;
    QWidget* m_waitingBlock = nullptr;
    QLabel* m_waitingText = nullptr;
    QPushButton* m_reopen = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_error = nullptr;
    QProgressBar* m_sendingSpinner = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_signIn = nullptr;
};
