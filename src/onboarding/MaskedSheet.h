#pragma once

#include "engine/answers/OnbUpload.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

class Onboarding;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The names and companies the engine hid in the uploaded writing, each to let through or hide
// again, and the user's own words to hide, with the places a word being typed still occurs in.
class MaskedSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 540;
    static constexpr int inset = 24;
    static constexpr int rowsApart = 12;
    static constexpr int itemHeight = 58;
    static constexpr int itemsMaxHeight = 230;
    static constexpr int wordHeight = 40;
    static constexpr int wordsMaxHeight = 120;
    // The longest word the field keeps, in characters as the user sees them.
    static constexpr int wordLimit = 60;
    static constexpr std::chrono::milliseconds leftDelay{300};

    explicit MaskedSheet(Onboarding& model, QWidget* parent = nullptr);

    // A presentation starts with an empty field, the kind "name" and no count.
    void reset();
    void refresh();

    // The first `limit` grapheme clusters of a text.
    static QString cutToGraphemes(const QString& text, int limit);
    static int itemsHeight(size_t items) { return qMin(int(items) * itemHeight, itemsMaxHeight); }
    static int wordsHeight(size_t words) { return qMin(int(words) * wordHeight, wordsMaxHeight); }

    QString kind() const;

public slots:
    // Escape and the window's close: the model's flag closes the sheet.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add();
    void wordEdited();
    void askLeft();
    void rebuildItems();
    void rebuildWords();

    Onboarding& m_model;
    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_storedNote = nullptr;
    QScrollArea* m_itemsArea = nullptr;
    QVBoxLayout* m_items = nullptr;
    std::vector<OnbMaskedItem> m_shownItems;
    QList<QPushButton*> m_keepButtons;
    QLabel* m_more = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_wordsTitle = nullptr;
    QLabel* m_wordsHint = nullptr;
    QLineEdit* m_word = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QPushButton* m_kindName = nullptr;
    QPushButton* m_kindCompany = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_left = nullptr;
    std::optional<qint64> m_leftCount;
    QTimer m_leftWait;
    // Raised at every change of the typed word; an answer for an older word is dropped.
    int m_leftAsk = 0;
    QScrollArea* m_wordsArea = nullptr;
    QVBoxLayout* m_words = nullptr;
    std::vector<OnbMaskWord> m_shownWords;
    QList<QPushButton*> m_removeButtons;
    QLabel* m_noWords = nullptr;
    QLabel* m_refusal = nullptr;
    QPushButton* m_close = nullptr;
    QString m_shownShape;
};
