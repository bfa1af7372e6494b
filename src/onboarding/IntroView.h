#pragma once

#include "training/OnbTasks.h"

#include <QList>
#include <QWidget>

#include <functional>

class Card;
class Onboarding;
class PanelButton;
class QLabel;
class QVBoxLayout;
class StartCardView;

// The intro phase: the start card of a blocked training, else the uses of the tasks answer with
// their lengths and what to gather for each; a click picks one.
class IntroView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 14;
    static constexpr int usesApart = 8;

    IntroView(Onboarding& model, std::function<void()> openConsentPage, QWidget* parent = nullptr);
    void refresh();

private:
    void rebuildRows(const QList<OnbUse>& uses);

    Onboarding& m_model;
    StartCardView* m_start = nullptr;
    Card* m_card = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_hint = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_note = nullptr;
    QList<OnbUse> m_shownUses;
    QString m_shownShape;
    QList<PanelButton*> m_buttons;
};
