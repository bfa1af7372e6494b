#pragma once

#include <QWidget>

class AppModel;
class ComposingTextEdit;
class FilesButton;
class InputFormSwitch;
class KeypointFieldsPane;
class KeypointModeSwitch;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ReservedNote;
class VavadSwitch;
class WritingLangNoteLine;

// The left pane of the rewrite screen: the input form, the draft editor, the style switch, the
// count and the rewrite button (also Ctrl+Return), and the notes under them.
class DraftPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int narrowest = 320;
    static constexpr int idealWidth = 460;

    explicit DraftPane(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    QSize sizeHint() const override;

private:
    void startRewrite();
    void buildKeypoints();

    AppModel& m_model;
    QVBoxLayout* m_column = nullptr;
    InputFormSwitch* m_formSwitch = nullptr;
    KeypointModeSwitch* m_kpSwitch = nullptr;
    KeypointFieldsPane* m_kpFields = nullptr;
    QWidget* m_block = nullptr;
    ComposingTextEdit* m_editor = nullptr;
    QLabel* m_placeholder = nullptr;
    VavadSwitch* m_vavad = nullptr;
    FilesButton* m_files = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_rewrite = nullptr;
    ReservedNote* m_splitNote = nullptr;
    ReservedNote* m_lengthNote = nullptr;
    WritingLangNoteLine* m_langNote = nullptr;
};
