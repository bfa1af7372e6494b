#pragma once

#include <QDialog>

#include <memory>

class AppModel;
class Pasteboard;
class QFrame;
class QLabel;
class ReservedNote;
class QKeyEvent;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QToolButton;
class QWidget;

// The sheet that explains the AI-app connection and offers it: either a note on why it cannot
// be offered, or the connect button with the last outcome, the steps for connecting by hand
// with the configuration text to copy, and two notes. Made anew for each presentation; it reads
// the model at every change, and its "OK" (or Escape, where the connection is offered) turns the
// model's flag off.
class AIConnectSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;
    // How long the copy button says the text was copied.
    static constexpr int copiedShownMs = 2'500;

    AIConnectSheet(AppModel& model, std::shared_ptr<Pasteboard> board, QWidget* parent = nullptr);

    // Puts the text on the clipboard and says so on the copy button for a while.
    void copy(const QString& text);
    bool copied() const { return m_copied; }

    void refresh();
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildOffered(QWidget* parent);
    void buildManual(QWidget* parent);
    void refreshOffered();
    void fitHeight();

    AppModel& m_model;
    std::shared_ptr<Pasteboard> m_board;
    bool m_copied = false;
    bool m_heightStale = false;

    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    QFrame* m_reasonBox = nullptr;
    QLabel* m_reasonNote = nullptr;
    QWidget* m_offered = nullptr;
    QPushButton* m_connect = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_hint = nullptr;
    QFrame* m_outcome = nullptr;
    QLabel* m_outcomeSymbol = nullptr;
    ReservedNote* m_outcomeText = nullptr;
    QToolButton* m_disclosure = nullptr;
    QWidget* m_manual = nullptr;
    QList<QLabel*> m_steps;
    QLabel* m_snippet = nullptr;
    QScrollArea* m_snippetScroll = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_noteRecords = nullptr;
    QPushButton* m_ok = nullptr;
};
