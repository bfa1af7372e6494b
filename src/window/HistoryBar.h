#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class AppModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The strip under the rewrite screen's panes: the latest rewrites of the account, one line
// each; a click puts a rewrite back into the panes, a link clears the history.
class HistoryBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowLimit = 5;
    static constexpr qsizetype previewLimit = 70;   // grapheme clusters
    static constexpr int barHeight = 132;

    explicit HistoryBar(AppModel& model, QWidget* parent = nullptr);

    // A row's input on one line: the pieces between line breaks joined with one space, cut to
    // `previewLimit` characters.
    static QString preview(const QString& text);

private:
    void refresh();
    void rebuildRows();

    AppModel& m_model;
    QPushButton* m_clear = nullptr;
    QLabel* m_clearError = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QPushButton*> m_rows;
    // The rows on screen, by the items' identities.
    QList<QUuid> m_shown;
};
