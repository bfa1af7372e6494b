#pragma once

#include <QList>
#include <QWidget>

class AppModel;
class HistoryRow;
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
    // The bar's height, or more where the UI language's letters need it for the title and five
    // whole rows (Hangul's and Devanagari's fonts stand taller than Latin ones).
    static constexpr int barHeight = 132;

    explicit HistoryBar(AppModel& model, QWidget* parent = nullptr);

    // A row's input on one line: the pieces between line breaks joined with one space. A longer
    // text is cut after a word, with an ellipsis, to `previewLimit` characters in all.
    static QString preview(const QString& text);

private:
    void refresh();
    // Shows the first rows of the history in the rows there are, making or dropping only the
    // difference in number.
    void showRows();
    // As tall as the title and five rows need in the fonts they are drawn in: rows in the UI
    // language's letters, rows of every writing language with the tag of one that stopped
    // part-way, and any taller row shown. The bar keeps its height as rows come and go, and the
    // panes above it their places.
    void fitHeight();
    // The height of the tallest row there may be, measured again only when the UI language, its
    // letters or the font changed.
    int tallestRow();

    AppModel& m_model;
    QLabel* m_title = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_clearError = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<HistoryRow*> m_rows;
    // A row's text in the UI language's letters, never shown: the height every row is given room for.
    QLabel* m_measure = nullptr;
    // The tallest row there may be, never shown and made anew at each measure, and what it was
    // last measured in and gave.
    HistoryRow* m_tallest = nullptr;
    QString m_tallestKey;
    int m_tallestHeight = 0;
};
