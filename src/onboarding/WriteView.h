#pragma once

#include <QWidget>

class Capsule;
class OnbEditor;
class Onboarding;
class QLabel;
class QProgressBar;
class QPushButton;

// The write phase: the task of the piece (scene, material, prompt, hint), the topic swap, the
// editor, how far the piece has come and Next (Ctrl+Return).
class WriteView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 14;
    static constexpr int editorHeight = 200;

    explicit WriteView(Onboarding& model, QWidget* parent = nullptr);
    void refresh();

private:
    void next();

    Onboarding& m_model;
    QLabel* m_closedNote = nullptr;
    QLabel* m_useLine = nullptr;
    Capsule* m_scene = nullptr;
    QLabel* m_material = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_swapRow = nullptr;
    QPushButton* m_swap = nullptr;
    QLabel* m_swapNote = nullptr;
    OnbEditor* m_editor = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_next = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_milestone = nullptr;
};
