#pragma once

#include <QLabel>
#include <QStringList>

// A wrapping note that keeps the room of the tallest text it may show, and of every text it has
// shown since, at whatever width it gets: the rows around it stay put while notes come and go
// (under the input as the user types, an outcome line on a sheet).
class ReservedNote : public QLabel
{
    Q_OBJECT

public:
    explicit ReservedNote(QWidget* parent = nullptr);

    // The texts the note may show; a different list gives up the room of texts shown before.
    void setRoomFor(const QStringList& texts);
    // Shows the text (empty: none) in the room kept, which grows to hold a text not foreseen.
    void setNote(const QString& text);

    // Its room depends on its width even while it shows nothing.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QStringList m_foreseen;
    // Texts shown that the list did not foresee (a refusal of the engine).
    QStringList m_shown;
    // Measures the texts not shown with this note's font and wrapping; never on screen.
    QLabel* m_measure;
};
