#pragma once

#include "model/AppModel.h"

#include <QWidget>

class CanceledView;
class FilesResultView;
class GrowingText;
class LineOrLinesLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StoppedView;

// The right pane of the rewrite screen: nothing yet, the running job with its text so far, or
// the finished result with its meta line, warnings and actions.
class ResultPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int narrowest = 320;
    static constexpr int idealWidth = 460;
    // The marker under the running text that the view keeps in sight.
    static constexpr auto tailAnchor = "result-tail";

    explicit ResultPane(AppModel& model, QWidget* parent = nullptr);

    // The time the job took and its regenerations; empty when neither is there.
    static QString metaLine(const AppModel::Done& done, const Strings& strings, const QString& uiLanguage);
    // The copy keys of the known warnings, the key-point variant where the catalogue has it.
    static QStringList warnKeys(const QStringList& warns, const QString& form, const Strings& strings);

    void refresh();
    QSize sizeHint() const override;
    // The way out of a refusal that sends the user to the style guide; none for other keys.
    QWidget* refusalExit(const QString& key);

private:
    QWidget* buildEmpty();
    QWidget* buildRunning();
    QWidget* buildDone();
    // Shows the page, and so gives it its size, before it is filled.
    void turnTo(QWidget* page);
    void showRunning(const AppModel::Running& running);
    void showDone(const AppModel::Done& done);
    void setWarnings(const QStringList& texts);
    static void showNote(QLabel* line, const std::optional<QString>& text);

    AppModel& m_model;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_runningPage = nullptr;
    QWidget* m_donePage = nullptr;
    QWidget* m_editingPage = nullptr;
    CanceledView* m_canceledPage = nullptr;
    StoppedView* m_stoppedPage = nullptr;
    FilesResultView* m_filesPage = nullptr;

    QLabel* m_emptyHint = nullptr;

    QWidget* m_busyRow = nullptr;
    QLabel* m_busyText = nullptr;
    QWidget* m_partialScroll = nullptr;
    GrowingText* m_partial = nullptr;
    QWidget* m_cancelSpinner = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_followTail = false;

    GrowingText* m_output = nullptr;
    QWidget* m_diffBody = nullptr;
    QWidget* m_refusalExit = nullptr;
    QPushButton* m_openGuide = nullptr;
    QWidget* m_notes = nullptr;
    QLabel* m_meta = nullptr;
    QWidget* m_warnings = nullptr;
    QVBoxLayout* m_warningLines = nullptr;
    QLabel* m_editedNote = nullptr;
    QLabel* m_proseNote = nullptr;
    QLabel* m_profileChangedNote = nullptr;
    QLabel* m_redoLeft = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_again = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_edit = nullptr;
};
