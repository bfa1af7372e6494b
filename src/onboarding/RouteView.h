#pragma once

#include <QWidget>

class Capsule;
class Onboarding;
class PanelButton;
class QLabel;

// The route phase: write pieces against tasks, or hand over existing writing; the guide rules'
// recommended route is tagged and its reason given.
class RouteView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 14;

    explicit RouteView(Onboarding& model, QWidget* parent = nullptr);
    void refresh();

    // The write option's description: the target and the pieces the write route will take.
    static QString writeDescription(const Onboarding& model);

private:
    struct Option
    {
        PanelButton* button = nullptr;
        QLabel* title = nullptr;
        Capsule* recommended = nullptr;
        QLabel* description = nullptr;
    };
    Option makeOption(const QString& way, QWidget* parent);

    Onboarding& m_model;
    QLabel* m_useLine = nullptr;
    QLabel* m_prompt = nullptr;
    Option m_write;
    Option m_upload;
    QLabel* m_reason = nullptr;
    QLabel* m_note = nullptr;
};
